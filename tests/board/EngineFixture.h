#pragma once

// A process with the modules the engine works with (file service, a window
// standing in for the main window, change hub, run engine) and boards made in
// the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/TestWindow.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

using TBytes = std::vector<std::uint8_t>;

// Records the drawing and view reports and the undo clears of the change
// hub; registered as the part tree's change hub for its lifetime.
class TDrawingHub : public TCommToBLinkF {
 public:
  TDrawingHub() { SetChangeHub(this); }
  struct TReport {
    int Page;
    bool WholePage;
    TRect Rect;
  };
  void NotifyDrawingChange(int page, const TRect* rect, TObj* source, bool erase) override {
    Reports.push_back({page, rect == nullptr, rect ? *rect : TRect{}});
    TCommToBLinkF::NotifyDrawingChange(page, rect, source, erase);
  }
  void NotifyZoomChange(const TRect& view, int width, int height, TObj* source, const TRect&) override {
    if (FailViewReport) throw std::runtime_error("view report failed");
    Views.push_back({0, false, TRect{view.left, view.top, width, height}});
    ViewSources.push_back(source);
  }
  void ClearUndoHistory() override { ++UndoClears; }
  std::vector<TReport> Reports;
  std::vector<TReport> Views;
  // Who each view report names as its source: none for the user's own.
  std::vector<TObj*> ViewSources;
  int UndoClears = 0;
  bool FailViewReport = false;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    main.DataFolder = folder.Path;
    desktop.workArea = {0, 0, 1280, 800};
  }

  // A board root of width x height with that many pages.
  TObj* NewBoard(std::int32_t width, std::int32_t height, int pages = 1) {
    auto board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
    board->Width = width;
    board->Height = height;
    while (board->PageCount() < pages) board->Pages.push_back(TPageEntry{});
    boards.push_back(std::move(board));
    return boards.back().get();
  }
  // Attaches the board and presents it at its size, without high resolution,
  // as the start-up does.
  TObj* Attached(std::int32_t width, std::int32_t height, int pages = 1) {
    TObj* board = NewBoard(width, height, pages);
    dm.AttachBoard(board);
    dm.HighResolutionDrawing = 0;
    dm.ResizeBoard(nullptr, {0, 0, width, height}, width, height);
    return board;
  }
  // Attached, and the board the main window shows.
  TObj* Shown(std::int32_t width, std::int32_t height, int pages = 1) {
    TObj* board = Attached(width, height, pages);
    main.ShownBoard = board;
    return board;
  }
  // Shown centred in a client area of its own size: client (x, y) is board
  // (x - width / 2, height / 2 - y).
  TObj* ShownCentred(std::int32_t width, std::int32_t height) {
    TObj* board = Shown(width, height);
    main.Viewport.ClientW = width;
    main.Viewport.ClientH = height;
    main.Viewport.BoardOriginX = -width / 2;
    main.Viewport.BoardOriginY = -height / 2;
    return board;
  }

  static TBytes Stream(TObj* board, const std::string& name) {
    if (!board->GetPFile()->Exists(name)) return {};
    TVFile stream(board->GetPFile(), name);
    TBytes bytes(static_cast<std::size_t>(stream.Size()));
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }
  static void PutStream(TObj* board, const std::string& name, const TBytes& bytes) {
    TVFile stream(board->GetPFile(), name);
    stream.Clear();
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  // The colour plane of the current page.
  TBytes Drawing() const {
    return TBytes(dm.DrawBuffer, dm.DrawBuffer + static_cast<std::int64_t>(dm.DrawWidth) * dm.DrawHeight);
  }
  void Draw(std::int32_t x, std::int32_t y, std::uint8_t value) {
    const std::int64_t at = static_cast<std::int64_t>(y) * dm.DrawWidth + x;
    dm.DrawBuffer[at] = value;
    dm.DrawBuffer[at + dm.ChangedPlaneOffset] = 1;
    dm.Snapshot().SnapshotDirtyRect = UniteRects(dm.Snapshot().SnapshotDirtyRect, {x, y, x + 1, y + 1});
    dm.DrawingChanged = 1;
  }

  TTempDir folder;
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TTestWindow main;
  TTestEngineHost host{main};
  TDrawingHub hub;
  TSimMainF sim;
  TTmExeDM dm;
  std::vector<std::unique_ptr<TObj>> boards;
};

inline TBytes LayerStream(std::int32_t width, std::int32_t height, const TBytes& codes) {
  TBytes bytes;
  for (std::int32_t v : {width, height})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  bytes.insert(bytes.end(), codes.begin(), codes.end());
  return bytes;
}
