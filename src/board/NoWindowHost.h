/*
 * Answers every engine host query with a fixed, neutral value: no shown board or camera part, an
 * empty tool list, a default viewport, no hit part, no buttons down and empty paths. Every action,
 * repaint and posted command is dropped, so queued work never runs. The mode queries report editor
 * mode, with play-only, list, transparent, run-time, closing and borderless all off. The list and
 * viewport handed out by reference are the host's own members, so they stay valid for as long as
 * the host lives.
 */
#pragma once

// The hosts a process without that module answers with: registered until
// the program registers its own, and the neutral doubles tests derive from.

#include <cstdint>
#include <string>
#include <vector>

#include "board/EngineHost.h"

// The engine in a process without a window: a board in editor mode shown
// nowhere, at scale 1 with origin 0, where repaints, presentations and
// commands go nowhere.
class TNoWindowHost : public TEngineHost {
 public:
  TObj* ShownBoard() const override { return nullptr; }
  TObj* BoardCameraPart() const override { return nullptr; }
  // A reference to the member list, which is never filled, so callers can keep it while the host
  // lives.
  const std::vector<TShownPartItem>& ToolPartList() const override { return NoToolParts; }
  void SetPending() override {}
  void RepaintNow() override {}
  void PaintBoardImage(const TImg&, const TRect&) override {}
  TImg* BoardPictureFor(const TRect&) override { return nullptr; }
  void RebuildListPage() override {}
  void SetPartsChanged() override {}

  const TBoardViewport& Viewport() const override { return NoViewport; }
  TRect GetUsableClientRect() override { return {}; }
  // Client pixels come back unchanged as screen pixels, which is consistent with a window at
  // origin 0.
  TIntPoint ClientToScreen(std::int32_t x, std::int32_t y) const override { return {x, y}; }

  // The zone is still written, so callers that read it after a null part see None rather than
  // stale input.
  TObj* HitTestParts(double, double, THitZone& zone) override {
    zone = THitZone::None;
    return nullptr;
  }
  TObj* HitTestVisibleParts(double, double, bool) override { return nullptr; }

  void PostCommand(TCommandValue, TCommandValue, TCommandCode) override {}
  void RunPendingCommands() override {}

  bool EditorMode() const override { return true; }
  bool PlayOnly() const override { return false; }
  bool ListBoardMode() const override { return false; }
  bool TransparentBoard() const override { return false; }
  // -1 here, where the other mode queries answer with booleans.
  std::int32_t WindowMode() const override { return -1; }
  bool RunTimeExe() const override { return false; }
  bool Closing() const override { return false; }
  bool Borderless() const override { return false; }

  std::uint8_t ButtonsDown() const override { return 0; }
  int PressTime() const override { return 0; }
  int ReleaseTime() const override { return 0; }
  bool WindowDragging() const override { return false; }
  bool Dragged() const override { return false; }
  // Reports no pointer and leaves both outputs untouched, so callers must not read them on false.
  bool PointerOverWindow(std::int32_t&, std::int32_t&) const override { return false; }

  std::string DataFolder() const override { return {}; }
  std::string SettingsPath() const override { return {}; }
  void SetSettingsPath(const std::string&) override {}
  int HintLevel() const override { return 0; }
  void SetHintLevel(int) override {}
  void TakeBoardSwitches(bool, bool, bool, int) override {}
  void SetEditorFontSize(int) override {}

  void ShowHelp() override {}
  void FullScreenMItemClick() override {}
  void PrintMItemClick() override {}
  bool PartInfoVisible() const override { return false; }
  void TogglePartInfoWindow(TObj*) override {}
  bool FindWindowVisible() const override { return false; }
  void ToggleFindWindow(bool) override {}
  void RefreshPointer(std::uint16_t) override {}
  void ActivateWindow() override {}
  void SetCatchEmptyArea(bool) override {}
  void ClearTransparencyOptions() override {}
  void ApplyEditPanelAction(TObj*, int) override {}
  // No objects are inserted; callers receive nullptr.
  TObj* InsertObjects(TObj*, TObj*, int) override { return nullptr; }
  void EndAutoPageShow() override {}
  void ResetStylusMark() override {}

 private:
  // Both members are const and default-built, which is what keeps the returned references pointing
  // at empty, unchanging values.
  const std::vector<TShownPartItem> NoToolParts{};
  const TBoardViewport NoViewport{};
};
