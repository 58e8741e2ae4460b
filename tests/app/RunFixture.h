#pragma once

// A running board for the run engine's input tests: the statements noted as
// they run, and a host with a grid, finger contacts, a part under the
// pointer and a zoom.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppFixture.h"
#include "support/FakeClock.h"
#include "support/NeutralPartTreeHosts.h"
#include "support/NeutralRunLoopHost.h"

// Notes what the statements would read each time an event runs one.
class TNotingProgram : public TNeutralProgramHost {
 public:
  explicit TNotingProgram(TSimMainF& engine) : Engine(engine) {}
  void Run(TObj*, int, TObj*, int cause) override {
    Causes.push_back(cause);
    MouseDown.push_back(Engine.MousePointer.MouseDownValue);
    KeyDown.push_back(Engine.KeyDownText);
  }
  TSimMainF& Engine;
  std::vector<int> Causes;
  std::vector<int> MouseDown;
  std::vector<std::string> KeyDown;
};

// The running board's host: a grid that can be switched on, the contacts
// of the fingers on the board, what lies under them and the view's zoom.
class TGridHost : public TNeutralRunLoopHost {
 public:
  int GridSize() const override { return Grid; }
  std::vector<std::unique_ptr<TPointerState>>* PenStates() override { return &Contacts; }
  bool TwoFingerGestures() const override { return true; }
  TObj* HitTestParts(double, double, THitZone& zone, TObj*) override {
    zone = Hit ? THitZone::Body : THitZone::None;
    return Hit;
  }
  double ZoomToFactor(double factor, std::int32_t, std::int32_t, double, double) override {
    if (factor >= 0) Zoom = factor;
    return Zoom;
  }
  void SetPointerCursor(int cursor) override { Cursor = cursor; }
  int ChooseSizeCursor(const TObj*, const TObj*, THitZone, int) const override { return kSizeCursor; }
  // The drop target lies right of DropFromX.
  TObj* FindDropTargetPart(TObj*, double x, double) override { return x >= DropFromX ? DropTarget : nullptr; }
  void CarrySelectedPartToPage(TObj* root, int pageLeft) override { Carried.push_back({root, pageLeft}); }
  // What the host answers for a handle's resize cursor.
  static constexpr int kSizeCursor = 4242;
  int Grid = 0;
  std::vector<std::unique_ptr<TPointerState>> Contacts;
  TObj* Hit = nullptr;
  TObj* DropTarget = nullptr;
  double DropFromX = 0;
  double Zoom = 1;
  int Cursor = -1;
  std::vector<std::pair<TObj*, int>> Carried;
};

class RunInput : public AppTest {
 protected:
  RunInput() {
    board = Board(400, 300);
    SetProgramHost(&program);
    SetRunLoopHost(&host);
    part = new TObj(board, "part", kKindText, 0);
    part->Width = 40;
    part->Height = 20;
    sim.RunStarted = false;
    sim.StartRun(board);
  }
  ~RunInput() override {
    EndRun();
    SetRunLoopHost(nullptr);
    SetProgramHost(nullptr);
  }

  // The board image pixel of a board point (units from the centre, y up):
  // at unit scale the pixel is the point with y turned down.
  static std::int32_t PixelX(double x) { return static_cast<std::int32_t>(std::lround(x)); }
  static std::int32_t PixelY(double y) { return static_cast<std::int32_t>(std::lround(-y)); }

  void Press(TObj* hit, std::int32_t x, std::int32_t y, THitZone zone = THitZone::Body, std::uint16_t shift = 0) {
    sim.PointerMoved(x, y, hit, board, zone, 1, 1, nullptr);
    sim.PointerDown(x, y, hit, board, zone, 0, shift, 1, 1, nullptr);
  }
  void Release(TObj* hit, std::int32_t x, std::int32_t y) { sim.PointerUp(x, y, hit, board, false, 0, nullptr); }

  TFakeClock clock;
  TNotingProgram program{sim};
  TGridHost host;
  TObj* board = nullptr;
  TObj* part = nullptr;
};
