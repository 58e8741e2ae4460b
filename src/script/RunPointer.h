#pragma once

#include <cstdint>
#include <string>

#include "model/HitZone.h"

class TObj;
struct TPointerState;

// The pointer input of a running board: the main window hands the run
// engine the mouse and the pen and touch contacts here. A state of none
// means the engine's own mouse pointer.
class TRunPointer {
 public:
  virtual ~TRunPointer() = default;
  // The first contact not in a gesture, else the mouse; none while no run
  // engine exists.
  virtual TPointerState* ActivePointer() = 0;
  // state none: the active pointer, which also takes frame, hit code and scales.
  virtual void TrackPointer(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, double scaleX, double scaleY,
                            TPointerState* state) = 0;
  virtual void PointerMoved(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, double scaleX,
                            double scaleY, TPointerState* state) = 0;
  // button 0 left, 1 right, 2 middle; shift bit 0x40 the second press of a
  // double click.
  virtual void PointerDown(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, int button,
                           std::uint16_t shift, double scaleX, double scaleY, TPointerState* state) = 0;
  virtual void PointerUp(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, bool moved, int button,
                         TPointerState* state) = 0;
  virtual void PointerDrag(std::int32_t x, std::int32_t y, TPointerState* state) = 0;
  virtual void CancelDrag(TPointerState* state) = 0;
  // duration < 0: a replayed click, which takes the part's own modes.
  virtual void ClickPart(TObj* part, std::int32_t duration, TObj* source, TPointerState* state) = 0;
  virtual void HandlePenContact(TPointerState* state, std::int32_t events, double x, double y) = 0;
  virtual void EndPenContact(TPointerState* state) = 0;
  // The hovered part's one-line information text; empty with nothing hovered.
  virtual const std::string& HoveredPartText() const = 0;
};

// The run engine's pointer input; while none exists, input goes nowhere.
TRunPointer& RunPointer();
