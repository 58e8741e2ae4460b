#pragma once

// The main window over an edited board of 400 x 300 shown one board pixel per
// client pixel, its pens drawing thin red lines and no tool buttons, so that
// pointer events can be routed as the window would.

#include <cstdint>
#include <utility>
#include <vector>

#include "app/AppFixture.h"
#include "board/PenSlots.h"
#include "app/StylusDM.h"
#include "app/PointerRouting.h"
#include "support/FakeClock.h"

class InputTest : public AppTest {
 protected:
  static constexpr std::int32_t kWidth = 400;
  static constexpr std::int32_t kHeight = 300;
  static constexpr std::int32_t kRed = 0xFF0000;

  InputTest() {
    Board(kWidth, kHeight);
    dm.HighResolutionDrawing = 0;
    dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    main.Viewport().ClientW = kWidth;
    main.Viewport().ClientH = kHeight;
    main.Viewport().BoardOriginX = -kWidth / 2;
    main.Viewport().BoardOriginY = -kHeight / 2;
    main.SetEditorMode(true);
    main.SetPlayOnly(false);
    dm.ButtonCount = 0;
    dm.ToolBar().ToolButtonsVisible = false;
    for (ToolButtonCode pen : {ToolButtonCode::Pen0, ToolButtonCode::Pen1, ToolButtonCode::Pen2, ToolButtonCode::Pen3,
                               ToolButtonCode::Pen4})
      Pen(pen, 1, 2, 0);
    Choose(ToolButtonCode::Pen0);
    view.Rect = {100, 100, 100 + kWidth + TFakeWindowView::kFrameW, 100 + kHeight + TFakeWindowView::kFrameH};
  }

  void Pen(ToolButtonCode tool, int kind, int size, int options) { SetPenSlot(dm, tool, kind, size, kRed, options); }
  void Choose(ToolButtonCode code) { HoldTool(dm, code); }
  // A square part on the shown board, selected, with the arrow in hand.
  TObj* SelectedUnderArrow(std::int32_t side) {
    TObj* part = new TObj(main.ShownBoard(), "part", kKindExe, 0);
    part->Width = part->Height = side;
    sim.SelectPart(part);
    main.ProcessPending();
    Choose(ToolButtonCode::Arrow);
    return part;
  }
  int Inked() const {
    int n = 0;
    for (std::int64_t i = 0; i < std::int64_t{dm.DrawWidth} * dm.DrawHeight; ++i) n += dm.DrawBuffer[i] >= 64;
    return n;
  }
  bool InkedAt(std::int32_t x, std::int32_t y) const {
    return dm.DrawBuffer[std::int64_t{y} * dm.DrawWidth + x] >= 64;
  }

  // A drag of the window's own left button along the points.
  void MouseDrag(const std::vector<std::pair<int, int>>& points, std::uint16_t shift = 0) {
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, shift, points.front().first, points.front().second);
    for (std::size_t i = 1; i < points.size(); ++i) {
      clock.Advance(5);
      main.Pointer().FormMouseMove(TPointerSender::Window, shift | kLeftButtonHeld, points[i].first, points[i].second);
    }
    clock.Advance(100);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, shift, points.back().first, points.back().second);
  }
  // A straight line sampled every 4 pixels.
  static std::vector<std::pair<int, int>> Line(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> points;
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4 + 1;
    for (int s = 0; s <= steps; ++s) points.push_back({x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps});
    return points;
  }

  // A pen or finger contact of the tablet module.
  static TStylusPacket Contact(double x, double y, std::int64_t cursor = 1, double pressure = 0, double range = 0,
                               bool eraser = false) {
    TStylusPacket p;
    p.Context = 7;
    p.Cursor = cursor;
    p.X = x;
    p.Y = y;
    p.Pressure = pressure;
    p.MaxPressure = range;
    p.Inverted = eraser;
    return p;
  }
  // A pen stroke through the tablet module.
  void PenStroke(TStylusDM& stylus, const std::vector<std::pair<int, int>>& points, double pressure, double range,
                 bool eraser = false) {
    stylus.StylusDown(Contact(points.front().first, points.front().second, 1, pressure, range, eraser));
    for (std::size_t i = 1; i < points.size(); ++i) {
      clock.Advance(5);
      stylus.Packets(Contact(points[i].first, points[i].second, 1, pressure, range, eraser));
    }
    clock.Advance(100);
    stylus.StylusUp(Contact(points.back().first, points.back().second, 1, pressure, range, eraser));
  }

  // Passes of the run loop, 10 ms of the clock each, with the commands they
  // queue carried out.
  void Run(int passes) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
      main.ProcessPending();
    }
  }

  TFakeClock clock;
};
