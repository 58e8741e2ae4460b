#pragma once

#include <string>

#include "board/PointD.h"
#include "board/PointerMode.h"
#include "board/QuickKind.h"
#include "core/Rect.h"
#include "model/ObjRef.h"

// The press under way on the board and what the last one left: where and
// when it came, how far the pointer went, what it started and what it found.
struct TBoardPress {
  // 1 while a press is held.
  int PressState = 0;
  // What the press started.
  TPointerMode PointerMode = TPointerMode::None;
  TPointD PressPoint;
  TPointD LastPointerPos;
  // Board pixels.
  TPointD LastPoint;
  TPointD ReleasePoint;
  int PressTime = 0;
  bool Moved = false;
  bool MovedFar = false;
  bool NoTurnBack = false;
  bool BothButtons = false;
  TRect ViewRectAtPress;
  TObjRef PressPart;
  TObjRef PressSelection;
  TObjRef PointerPart;
  // Window pixels touched by the stroke's centre line.
  TRect StrokeBounds;
  // The line rectangle of the last folded stroke (plane pixels x 10).
  TRect FoldedLineRect;
  // The quick-button kind this release closed (0 none).
  TQuickKind ClosedQuickKind = TQuickKind::None;
  bool FunctionKeyPress = false;
  // The press came over existing drawing.
  bool PressOverDrawing = false;
  // The cursor shown when the press came.
  std::string CursorAtPress;
};
