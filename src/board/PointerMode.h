#pragma once

#include <cstdint>

#include "board/ToolButtonCode.h"

// What a press on the board started: set by the press, carried on by the
// moves, ended by the release (TTmExeDM::PointerMode).
enum class TPointerMode : std::int8_t {
  Handled = -1,  // nothing left to do: an unavailable undo or redo button, a dialog or record button's release
  None = 0,      // nothing special: arrow presses, presses while the run engine drags a part
  DialogButton = 1,
  PageUpButton = 2,
  PageNumberButton = 3,
  PageDownButton = 4,
  OtherButton = 5,  // any other bar button
  PageUpDragged = 6,  // the held button dragged 64 pixels or more
  PageNumberDragged = 7,
  PageDownDragged = 8,
  // The release acts on the pressed button: a second click on the current
  // tool's button, or another bar button dragged far.
  ButtonAction = 9,
  Magnifier = 11,
  Scissors = 12,  // also a bucket painting into the layer
  Eraser = 13,    // also a pen while a part is selected
  Pen0 = 14,      // Pen0 to Pen4: the pen slots
  Pen1 = 15,
  Pen2 = 16,
  Pen3 = 17,
  Pen4 = 18,
  RecordButton = 101,
  PageTurn = 102,       // a page turned by an arrow drag
  PartDrag = 103,       // the selected part dragged
  DropSelection = 104,  // the selection is dropped on release (a key was typed during the press)
  CarriedCopy = 106,    // a copy of the selected part carried out of it
};

// A press on the tool-button bar, held or dragged.
constexpr bool IsButtonMode(TPointerMode mode) {
  return mode >= TPointerMode::DialogButton && mode <= TPointerMode::ButtonAction;
}
// The selected part dragged, its copy carried, or its selection dropped.
constexpr bool IsPartDragMode(TPointerMode mode) {
  return mode == TPointerMode::PartDrag || mode == TPointerMode::DropSelection || mode == TPointerMode::CarriedCopy;
}
// The pen slots' strokes.
constexpr bool IsPenMode(TPointerMode mode) { return mode >= TPointerMode::Pen0 && mode <= TPointerMode::Pen4; }
// Strokes that draw into the page's drawing: the eraser's and the pens'.
constexpr bool IsStrokeMode(TPointerMode mode) { return mode >= TPointerMode::Eraser && mode <= TPointerMode::Pen4; }

// The stroke a press with the eraser or a pen slot starts; None for other tools.
constexpr TPointerMode StrokeModeOf(ToolButtonCode tool) {
  switch (tool) {
    case ToolButtonCode::Eraser: return TPointerMode::Eraser;
    case ToolButtonCode::Pen0: return TPointerMode::Pen0;
    case ToolButtonCode::Pen1: return TPointerMode::Pen1;
    case ToolButtonCode::Pen2: return TPointerMode::Pen2;
    case ToolButtonCode::Pen3: return TPointerMode::Pen3;
    case ToolButtonCode::Pen4: return TPointerMode::Pen4;
    default: return TPointerMode::None;
  }
}

// The press on a page button.
constexpr TPointerMode PageButtonMode(ToolButtonCode code) {
  switch (code) {
    case ToolButtonCode::PageUp: return TPointerMode::PageUpButton;
    case ToolButtonCode::PageNumber: return TPointerMode::PageNumberButton;
    default: return TPointerMode::PageDownButton;
  }
}

// A held bar button dragged far: the page buttons and the others.
constexpr TPointerMode DraggedMode(TPointerMode held) {
  switch (held) {
    case TPointerMode::PageUpButton: return TPointerMode::PageUpDragged;
    case TPointerMode::PageNumberButton: return TPointerMode::PageNumberDragged;
    case TPointerMode::PageDownButton: return TPointerMode::PageDownDragged;
    default: return TPointerMode::ButtonAction;
  }
}

// The page button held by a dragged page-button press; None for other modes.
constexpr ToolButtonCode DraggedPageButton(TPointerMode mode) {
  switch (mode) {
    case TPointerMode::PageUpDragged: return ToolButtonCode::PageUp;
    case TPointerMode::PageNumberDragged: return ToolButtonCode::PageNumber;
    case TPointerMode::PageDownDragged: return ToolButtonCode::PageDown;
    default: return ToolButtonCode::None;
  }
}
