#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/WindowModes.h"
#include "board/TmExeDM.h"

// A window whose frame adds 16 x 39 pixels while it has a border. Every move
// or resize reaches the main window as the desktop's would.
class TFakeWindowView : public TMainWindowView {
 public:
  static constexpr int kFrameW = 16;
  static constexpr int kFrameH = 39;

  explicit TFakeWindowView(TMainForRunF& form) : Form(form) {}

  std::vector<TMonitor> Monitors() override { return Screens; }
  TRect Bounds() override { return Rect; }
  void SetBounds(const TRect& bounds) override {
    Rect = bounds;
    Form.WindowModes().OnWindowPosChanged();
  }
  // The frame's width shared by both sides, its caption on top.
  TIntPoint BoardScreenOrigin() override {
    const int side = Frameless ? 0 : kFrameW / 2;
    const int caption = Frameless ? 0 : kFrameH - side;
    return {Rect.left + side + BoardArea.left, Rect.top + caption + BoardArea.top};
  }
  int ClientWidth() override { return Rect.Width() - (Frameless ? 0 : kFrameW); }
  int ClientHeight() override { return Rect.Height() - (Frameless ? 0 : kFrameH); }
  bool Borderless() override { return Frameless; }
  void SetBorderless(bool on) override {
    Frameless = on;
    // A new border makes the desktop place the window again.
    if (TmExeDM) TmExeDM->WindowRect = {};
  }
  void SetStayOnTop(bool on) override { OnTop = on; }
  void SetOpacity(int alpha) override { Opacity = alpha; }
  void Raise() override { ++Raises; }
  bool Minimized() override { return IsMinimized; }
  void Minimize() override { IsMinimized = true; }
  bool Maximized() override { return IsMaximized; }
  void Maximize() override { IsMaximized = true; }
  void ShowNormal() override { IsMaximized = IsMinimized = false; }
  bool HasSizeBoxes() override { return SizeBoxes; }
  void SetSizeBoxes(bool on) override { SizeBoxes = on; }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void CloseWindow() override { Closed = true; }
  void CloseOtherWindows() override { ++OtherWindowsClosed; }
  void SetBoardArea(const TRect& area, std::uint32_t colour) override {
    BoardArea = area;
    BackdropColour = colour;
  }
  void UpdateRect(const TRect& rect) override { Updated.push_back(rect); }
  void SetCursor(int id) override { Cursor = id; }
  bool SetSeeThrough(bool on) override {
    SeeThrough = on && CanSeeThrough;
    return SeeThrough || !on;
  }
  void SetPointerArea(const TImg* picture) override {
    PointerArea = picture ? std::make_unique<TImg>(*picture) : nullptr;
    ++PointerAreasSet;
  }
  bool OwnWindowOver(int x, int y) override {
    for (const TRect& r : OwnWindows)
      if (x >= r.left && y >= r.top && x < r.right && y < r.bottom) return true;
    return false;
  }

  TMainForRunF& Form;
  // Screen 0: 1920 x 1080 with a 40-pixel panel at the bottom; screen 1:
  // 1280 x 1024 to its right, with a 30-pixel panel at the top.
  std::vector<TMonitor> Screens{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}}};
  TRect Rect{100, 100, 900, 700};
  bool Frameless = false;
  bool OnTop = false;
  int Opacity = 255;
  bool IsMaximized = false;
  bool IsMinimized = false;
  bool SizeBoxes = true;
  bool Closed = false;
  int Raises = 0;
  int OtherWindowsClosed = 0;
  TRect BoardArea;
  std::uint32_t BackdropColour = 0;
  // The areas the window was asked to show anew, and its cursor (0: none set).
  std::vector<TRect> Updated;
  int Cursor = 0;
  std::string Caption = "board";
  // The desktop runs a compositing manager; the window shows the board over
  // it; the pixels that take the pointer (none: all of them).
  bool CanSeeThrough = true;
  bool SeeThrough = false;
  std::unique_ptr<TImg> PointerArea;
  int PointerAreasSet = 0;
  // The program's other windows over the board, in client pixels.
  std::vector<TRect> OwnWindows;
};
