#pragma once

// A board with one table part over a container, the change hub and the
// statements watched, and the bytes of the part's streams.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/PartStreams.h"
#include "parts/table/TableObjData.h"
#include "platform/LittleEndian.h"
#include "storage/FileM.h"

// The pixel x, y of the picture's buffer, from its top-left corner.
inline std::uint32_t Pixel(const TImg& image, int x, int y) { return image.Pixels[y * image.Width + x]; }

// The hub's reports, and the part streams it is told of as "part!suffix".
class TTableHub : public TRecordingHub {
 public:
  void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) override {
    TRecordingHub::NotifyChange(part, code, source, oldValue, page);
    if (const auto* cells = std::get_if<std::vector<std::string>>(&oldValue)) OldCells.push_back(*cells);
  }
  void NotifyPartStreamChange(TObj* part, const std::string& suffix, TVFile&, TObj*) override {
    Streams.push_back(part->Name + suffix);
  }
  std::vector<std::vector<std::string>> OldCells;
  std::vector<std::string> Streams;
};

class TableFixture : public ::testing::Test {
 protected:
  TableFixture() {
    root->Width = 640, root->Height = 480;
    part->Width = 200, part->Height = 100;
    // Event 14 of the table starts a statement, so that its firings show.
    part->EventTable.push_back({14, part, 0});
  }

  TTableObjData& Table() { return *part->GetTypeData<TTableObjData>(); }
  TPFile& File() { return *root->GetPFile(); }
  std::vector<std::uint8_t> Stream(const char* suffix) { return StreamBytes(File(), part->GetPath() + suffix); }
  void Put(const char* suffix, const std::vector<std::uint8_t>& bytes) { PutBytes(File(), part->GetPath() + suffix, bytes); }
  // The table made again from its streams, as when its board is opened.
  void Reopen() { part->CreateTypeData(); }
  // The statement runs that event 14 of the table started.
  int Event14Runs() const { return static_cast<int>(std::count(exec.Runs.begin(), exec.Runs.end(), "T:14")); }
  int Reports() const { return static_cast<int>(std::count(hub.Changes.begin(), hub.Changes.end(), "T:14")); }
  // The table a cell grid of that many columns, shown by one display item
  // of the kind.
  TTableDispItem& OneItem(TDisplayKind kind, std::int32_t columns, const std::vector<std::string>& cells) {
    TTableObjData& t = Table();
    t.SetTableSize(columns, static_cast<std::int32_t>(cells.size()) / columns, false);
    t.Cells = cells;
    t.DispItems.assign(1, TTableDispItem{});
    TTableDispItem& item = t.DispItems[0];
    item.disptype = static_cast<std::uint32_t>(kind);
    return item;
  }

  TFileM fileM{64};
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "T", kKindTable, 0);
  TTableHub hub;
  TRecordingExec exec;
};

// A "!0" stream written field by field, for the versions older writers wrote.
struct TStreamBuilder {
  std::vector<std::uint8_t> Bytes;

  TStreamBuilder& Int(std::uint32_t v) {
    AppendLe32(Bytes, v);
    return *this;
  }
  TStreamBuilder& Text(const std::string& text) {
    Int(static_cast<std::uint32_t>(text.size()));
    Bytes.insert(Bytes.end(), text.begin(), text.end());
    return *this;
  }
  TStreamBuilder& Settings(std::uint32_t version, const TTableSettings& settings = {}) {
    std::uint8_t record[kSettingsBytes];
    WriteSettingsBytes(settings, TWorkOffsets{}, record);
    PutLe32(record, version);
    Bytes.insert(Bytes.end(), record, record + kSettingsBytes);
    return *this;
  }
  TStreamBuilder& Item(const TTableDispItem& item) {
    std::uint8_t record[kDispItemBytes];
    WriteDispItemBytes(item, record);
    Bytes.insert(Bytes.end(), record, record + kDispItemBytes);
    return *this;
  }
  // The packed counts of a grid with its widths, heights and cells; mark is
  // the column word's top four bits.
  TStreamBuilder& Grid(std::uint32_t columns, std::uint32_t rows, const std::vector<std::string>& cells,
                       std::uint32_t mark = 9) {
    const auto n = static_cast<std::uint32_t>(cells.size());
    Int(0).Int(columns | ((n >> 12) & 0xFFF) << 16 | mark << 28).Int(rows | (n & 0xFFF) << 16 | 8u << 28);
    for (std::uint32_t c = 0; c < columns; ++c) Int(64);
    for (std::uint32_t r = 0; r < rows; ++r) Int(16);
    for (const std::string& cell : cells) Text(cell);
    return *this;
  }
};
