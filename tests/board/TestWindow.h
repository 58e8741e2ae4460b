#pragma once

// Stands in for the main window in the engine's tests: the window state a
// test sets, and what the engine asked of the window.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/Img.h"
#include "support/EveryCommandTable.h"
#include "support/NeutralEngineHost.h"

// One command the engine posted to the window's queue.
struct TPostedCommand {
  TCommandCode Code = TCommandCode{};
  TCommandValue Data;
  TCommandValue Argument;
};

struct TTestWindow {
  bool EditorMode = true;
  std::uint8_t ButtonsDown = 0;
  TObj* ShownBoard = nullptr;
  TBoardViewport Viewport;
  // Where the client pixel (0, 0) lies on the screen.
  TIntPoint ScreenOrigin;
  bool PlayOnly = false;
  bool TransparentBoard = false;
  std::string DataFolder;
  std::string SettingsPath;
  // Set by the engine's repaint requests.
  bool WorkPending = false;
  // The areas the engine presented, in order, and the picture it presented last.
  std::vector<TRect> Presented;
  const TImg* PresentedPicture = nullptr;
  // The window's own picture, offered for painting the whole of it in place.
  TImg* WindowPicture = nullptr;
  std::deque<TPostedCommand> CommandQueue;
  // The window's last press and release (milliseconds of day).
  int PressTime = 0;
  int ReleaseTime = 0;
  bool PointerOver = false;
  std::int32_t PointerX = 0;
  std::int32_t PointerY = 0;
  int HintLevel = 0;
  bool PartInfoVisible = false;
  int PartInfoToggles = 0;
  bool FindVisible = false;
  // The edit-panel actions asked for (part, action), and the insertions
  // (part, target, placement).
  std::vector<std::pair<TObj*, int>> EditPanelActions;
  struct TInsertion {
    TObj* Part;
    TObj* Target;
    int Placement;
  };
  std::vector<TInsertion> Insertions;
  int PointerRefreshes = 0;
  bool CatchEmptyArea = true;
  // The part the visible-part hit test answers.
  TObj* VisiblePartHit = nullptr;
  TObj* BoardCamera = nullptr;
};

// The test window as the engine's host, registered while it lives.
class TTestEngineHost final : public TNeutralEngineHost {
 public:
  explicit TTestEngineHost(TTestWindow& window) : Window(window) { SetEngineHost(this); }
  ~TTestEngineHost() override { SetEngineHost(nullptr); }
  TTestEngineHost(const TTestEngineHost&) = delete;
  TTestEngineHost& operator=(const TTestEngineHost&) = delete;

  bool EditorMode() const override { return Window.EditorMode; }
  std::uint8_t ButtonsDown() const override { return Window.ButtonsDown; }
  TObj* ShownBoard() const override { return Window.ShownBoard; }
  TObj* BoardCameraPart() const override { return Window.BoardCamera; }
  const TBoardViewport& Viewport() const override { return Window.Viewport; }
  TIntPoint ClientToScreen(std::int32_t x, std::int32_t y) const override {
    return {Window.ScreenOrigin.x + x, Window.ScreenOrigin.y + y};
  }
  bool PlayOnly() const override { return Window.PlayOnly; }
  bool TransparentBoard() const override { return Window.TransparentBoard; }
  std::string DataFolder() const override { return Window.DataFolder; }
  std::string SettingsPath() const override { return Window.SettingsPath; }
  void SetSettingsPath(const std::string& path) override { Window.SettingsPath = path; }
  void SetPending() override { Window.WorkPending = true; }
  void PaintBoardImage(const TImg& image, const TRect& rect) override {
    Window.Presented.push_back(rect);
    Window.PresentedPicture = &image;
  }
  TImg* BoardPictureFor(const TRect& area) override {
    return Window.WindowPicture && Window.WindowPicture->Bounds == area ? Window.WindowPicture : nullptr;
  }
  void PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) override {
    Window.CommandQueue.push_back({code, std::move(data), std::move(argument)});
  }
  TObj* HitTestVisibleParts(double, double, bool) override { return Window.VisiblePartHit; }
  int PressTime() const override { return Window.PressTime; }
  int ReleaseTime() const override { return Window.ReleaseTime; }
  bool PointerOverWindow(std::int32_t& x, std::int32_t& y) const override {
    x = Window.PointerX;
    y = Window.PointerY;
    return Window.PointerOver;
  }
  int HintLevel() const override { return Window.HintLevel; }
  void SetHintLevel(int level) override { Window.HintLevel = level; }
  bool PartInfoVisible() const override { return Window.PartInfoVisible; }
  void TogglePartInfoWindow(TObj*) override {
    Window.PartInfoVisible = !Window.PartInfoVisible;
    ++Window.PartInfoToggles;
  }
  bool FindWindowVisible() const override { return Window.FindVisible; }
  void ToggleFindWindow(bool fromMenu) override { Window.FindVisible = !(Window.FindVisible && fromMenu); }
  void RefreshPointer(std::uint16_t) override { ++Window.PointerRefreshes; }
  void SetCatchEmptyArea(bool on) override { Window.CatchEmptyArea = on; }
  void ApplyEditPanelAction(TObj* part, int action) override { Window.EditPanelActions.push_back({part, action}); }
  TObj* InsertObjects(TObj* part, TObj* target, int placement) override {
    Window.Insertions.push_back({part, target, placement});
    return nullptr;
  }

 private:
  TTestWindow& Window;
  // The test window takes every command posted.
  TEveryCommandTable Commands;
};
