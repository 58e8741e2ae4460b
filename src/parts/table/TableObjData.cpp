#include "parts/table/TableObjData.h"

#include <algorithm>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// The mouse mode of the older push-button tables.
constexpr int kPushButtonMouseMode = 2;

}  // namespace

TTableObjData::TTableObjData(TObj* part) : Part(part) {
  ReopenStreams();
  TPFile* file = Part->GetPFile();
  const std::string name = StreamName("!0");
  if (file && file->Exists(name)) {
    TVFile stream(file, name);
    const std::vector<std::uint8_t> bytes = stream.ReadAll();
    const TTableStreamRead read = ReadTableStream(bytes, TTableLayout::AnyVersion, *this);
    OldCardMark = read.OldCardMark;
    OldPushButtons = read.OldPushButtons;
  }
  if (OldPushButtons) Part->SetMouseMode(kPushButtonMouseMode, nullptr);
}

TTableObjData::~TTableObjData() = default;

std::string TTableObjData::StreamName(const char* suffix) const { return Part->GetPath() + suffix; }

void TTableObjData::ReopenStreams() {
  TPFile* file = Part->GetPFile();
  PixelStream = file ? std::make_unique<TVFile>(file, StreamName("!2")) : nullptr;
}

void TTableObjData::Save(bool report) {
  if (PressTime != 0) {
    PressTime = 0;
    NeedsRender = true;
  }
  if (NeedsRender) Render(nullptr);
  // A board save: the raw pixels do not go into the file. A pending cell
  // edit was committed before the writer started (StoreContent).
  if (!report && PixelStream) PixelStream->Clear();
  TPFile* file = Part->GetPFile();
  if (!file) return;
  const std::vector<std::uint8_t> bytes = WriteTableStream(*this);
  TVFile stored(file, StreamName("!0"));
  if (stored.Size() == static_cast<std::int64_t>(bytes.size()) && stored.EqualsBuffer(bytes)) return;
  stored.Clear();
  stored.Seek(0);
  stored.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (report) ChangeHub().NotifyPartStreamChange(Part, "!0", stored, nullptr);
}

void TTableObjData::Load() {
  TPFile* file = Part->GetPFile();
  std::vector<std::uint8_t> bytes;
  if (file && file->Exists(StreamName("!0"))) {
    TVFile stream(file, StreamName("!0"));
    bytes = stream.ReadAll();
  }
  ReadTableStream(bytes, TTableLayout::Current, *this);
  if (InputItem >= static_cast<std::int32_t>(DispItems.size())) InputItem = -1;
  if (PixelStream) PixelStream->Clear();
  NeedsRender = true;
  if (Part->Root->ShowsAtPage(Part, Part->Root->PagePos)) CardReloadHook();
}

void TTableObjData::StoreContent(int, std::vector<std::string>&) {
  const TObjRef self = Part;
  EndCellEdit(true);
  if (!self) return;
  if (PressTime != 0) {
    PressTime = 0;
    NeedsRender = true;
  }
  if (NeedsRender) Render(nullptr);
  if (PixelStream) PixelStream->Clear();
}

void TTableObjData::SetDefaults() {
  EndCellEdit(false);
  SetDefaultRecords(*this);
}

void TTableObjData::ResetOffsets() {
  WorkOffsets = {Settings.leftoff, Settings.rightoff, Settings.topoff, Settings.bottomoff};
}

bool TTableObjData::HasPushButton() const {
  return std::any_of(DispItems.begin(), DispItems.end(),
                     [](const TTableDispItem& item) { return item.Kind() == TDisplayKind::PushButton; });
}

TDisplayKind TTableObjData::GetDisplayKind() const {
  return DispItems.empty() ? TDisplayKind::Table : DispItems.front().Kind();
}

bool TTableObjData::IsInputEnabled() const {
  return std::any_of(DispItems.begin(), DispItems.end(),
                     [](const TTableDispItem& item) { return item.inputenablemode != 0; });
}

void TTableObjData::ConvertAfterTreeRead(bool statements) {
  // The part's settings, read after the table, hold the mode it was saved with.
  if (OldPushButtons) {
    OldPushButtons = false;
    Part->SetMouseMode(kPushButtonMouseMode, nullptr);
  }
  if (statements) ConvertCardTable();
}

void TTableObjData::DropRendering(TObj* source) {
  const TObjRef self = Part;
  OnDataChanged(source, 0);
  if (!self) return;
  TPFile* file = Part->GetPFile();
  const std::string name = StreamName("!1");
  if (file && file->Exists(name)) TVFile(file, name).Clear();
}
