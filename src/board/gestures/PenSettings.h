#pragma once

#include <algorithm>
#include <cstdint>

#include "board/LayerPixel.h"
#include "board/PenKind.h"
#include "board/ToolButtonCode.h"

// The current tool as a press finds it: read once, so that a stroke or a
// figure keeps one pen from its press to its release whatever the settings
// do meanwhile.
struct TPenSettings {
  // The eraser, a pen slot, or another tool (whose pen fields stay zero).
  ToolButtonCode Tool = ToolButtonCode::Eraser;
  // The pen slot's kind, size index as stored, colour (0x00RRGGBB) and
  // option bits (1: the width follows the pressure, 2: straight lines or
  // arrows, bits 8-15: the hiding pens' area size).
  TPenKind Kind = TPenKind::None;
  std::int32_t Size = 0;
  std::int32_t Color = 0;
  std::int32_t Options = 0;
  // The tool's drawn width and the eraser's, in drawing-plane pixels: a pen
  // erases with the eraser's width while a part is selected.
  double Width = 0;
  double EraserWidth = 0;
  // The grid the pen snaps to, in board units; 0 none.
  std::int32_t GridSpacing = 0;

  bool IsPen() const { return IsPenSlot(Tool); }
  // The size index within the eight the tables hold.
  int SizeIndex() const { return std::clamp(Size, 0, 7); }
  bool WidthFollowsPressure() const { return IsPen() && (Options & 1) != 0; }
  // The straight pens below the area size and the hiding pens of an area
  // size stamp a straight bar instead of a round brush.
  bool UsesAreaStamp() const {
    if (!IsPen()) return false;
    if (IsStraightPen(Kind)) return Size != 7;
    if (IsHidingPen(Kind)) return ((Options >> 8) & 0xFF) != 0;
    return false;
  }
  // The plane byte of the pen's colour.
  std::uint8_t Ink() const { return LayerInk(Color); }
};
