#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "model/HitZone.h"
#include "model/ObjRef.h"
#include "model/PartTransform.h"

// Bits of the last event of a pen contact (TPointerState::PenEvents).
enum : std::int32_t {
  kPenEventMove = 1,
  kPenEventDown = 2,
  kPenEventUp = 4,
};

// Held buttons (TPointerState::HeldButtons).
enum : std::int32_t {
  kHeldLeft = 1,
  kHeldRight = 2,
  kHeldMiddle = 4,
};

// StartPointerAngle before the first direction of a drag is taken.
constexpr double kNoPointerAngle = 1e10;

// The run engine's record of one pointer: the mouse (the engine's own
// MousePointer) or one pen or touch contact (the main window's list). It
// holds who is hovered and dragged, the press snapshot every drag step
// computes from, and the values @mousedown and @mouseclick read. Parts are
// held by reference, so that a part freed meanwhile reads as none.
struct TPointerState {
  // -1 for the mouse, else the contact's identifier.
  std::int64_t PointerId = -1;
  bool IsMouse = true;

  // ---- The contact (pen and touch) ----
  // Board position of the contact (board-image pixels with fractions) and
  // the board offset stored with it.
  double PenX = 0;
  double PenY = 0;
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  // Bits of the last contact event.
  std::int32_t PenEvents = 0;
  std::uint16_t Shift = 0;
  // The contact is pressed; it belongs to a two-contact gesture.
  bool Pressed = false;
  bool Gesture = false;
  // The other contact of the pair, and the contact that started the gesture.
  TPointerState* Partner = nullptr;
  TPointerState* Head = nullptr;
  // The contact ended abnormally; the engine no longer takes it as active.
  bool ContactEnded = false;
  // Gesture snapshot: the contact's position in the target's parent frame
  // (or relative to the board offset), the board's zoom and view, and the
  // distance and direction from the pair's centre to the target's origin.
  double SnapX = 0;
  double SnapY = 0;
  double SnapZoom = 1;
  TRect SnapView;
  double Radius = 0;
  double AngleOffset = 0;
  double SnapPagePos = 0;

  // ---- Who the pointer is on ----
  // The part in whose pixel frame positions are given (the shown board).
  TObjRef FrameObject;
  // The part under the pointer; kept while a button is held.
  TObjRef HoveredPart;
  // The part being dragged, pressed through a parent mode, or none.
  TObjRef DragTarget;
  bool Moved = false;
  std::int32_t HeldButtons = 0;
  bool LeftDown = false;
  std::int32_t PressX = 0;
  std::int32_t PressY = 0;
  std::int32_t PointerX = 0;
  std::int32_t PointerY = 0;
  THitZone HitCode = THitZone::None;
  THitZone PressHitCode = THitZone::None;
  // Board-image pixels per board unit.
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  // Transform pairs of the drag target's parent, the target itself (pixels
  // of the frame object to local frames) and the target within its parent at
  // unit scale.
  TPartTransform ParentMap;
  TPartTransform TargetMap;
  TPartTransform TargetInParentMap;
  TObjRef DragFrame;

  // ---- Press snapshot of the drag target ----
  double StartX = 0;
  double StartNegY = 0;
  double StartPage = 0;
  double StartParentPage = 0;
  // 0: nothing to restore on a cancel.
  double StartScaleX = 0;
  double StartScaleY = 0;
  double StartNegAngle = 0;
  double StartPointerAngle = kNoPointerAngle;
  double UndoScaleX = 1;
  double UndoScaleY = 1;
  double UndoAngle = 0;
  double LinkParentPage = 0;
  double PressLocalX = 0;
  double PressLocalY = 0;
  std::int32_t HeldPageId = 0;

  // ---- Values the statements read, and the modes in force ----
  // 1 after a press, 4 after the second press of a double click, 0 after
  // the release.
  std::int32_t MouseDownValue = 0;
  // 1 during the first pass of click statements.
  std::int32_t MouseClickValue = 0;
  std::int32_t PressTime = 0;
  // MouseMode in the low nibble, MouseParentMode in the high nibble; 0 off
  // the part's body.
  std::uint8_t ActiveModeByte = 0;
  std::uint8_t ActiveDragMode = 0;

  // ---- Progress of a frame-handle drag ----
  // 0 undecided; -1 the handle deforms; 1 it rotates.
  std::int32_t AxisChoice = 0;
  bool Rotating = false;
  bool KeepProportion = true;
};

// The mouse's state: id -1, unit scales, nothing held.
void InitMousePointerState(TPointerState& state);
// A contact's state: its id, the shown board and the window's scales.
void InitPointerState(TPointerState& state, std::int64_t contactId, TObj* frame, double scaleX, double scaleY);
