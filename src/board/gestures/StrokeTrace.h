#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/Rect.h"
#include "core/ZeroedBuffer.h"

// The trace of a stroke's centre line: a block laid out like the drawing
// plane (a plane width wide), its bytes 192 where the line passed. The
// drawing layer keeps it beside the snapshot; a stroke's press clears it,
// every segment marks it, and the stroke's ending fills what the line
// encloses.
class TStrokeTrace {
 public:
  // A fresh block of zeros (none when bytes is 0 or it cannot be had).
  void Allocate(std::size_t bytes);
  void Free() { Buffer.clear(); }

  // Zeros the trace for a new stroke in a plane width pixels wide: only
  // where it was written since it was last zero, so that a press does not
  // sweep the whole plane (and the caches the stroke's first moves need).
  void Clear(std::int32_t width);
  // The trace was written in area (plane pixels) of a plane width x height,
  // or anywhere.
  void Note(const TRect& area, std::int32_t width, std::int32_t height);
  void NoteEverywhere() { TouchedAll = true; }
  // The block is new: zeros, untouched, for a plane width pixels wide.
  void Forget(std::int32_t width);
  // Marks the centre line (192) from (x0, y0) to (x1, y1), given in half
  // pixels of a plane width x height.
  void Line(std::int32_t width, std::int32_t height, std::int32_t x0, std::int32_t y0, std::int32_t x1,
            std::int32_t y1);

  bool empty() const { return Buffer.empty(); }
  std::size_t size() const { return Buffer.size(); }
  std::uint8_t* data() { return Buffer.data(); }
  const std::uint8_t* data() const { return Buffer.data(); }
  std::uint8_t& operator[](std::size_t i) { return Buffer[i]; }
  std::uint8_t operator[](std::size_t i) const { return Buffer[i]; }
  bool IsUntouched(std::size_t offset, std::size_t length) const { return Buffer.IsUntouched(offset, length); }
  bool Warm(std::chrono::steady_clock::time_point deadline) { return Buffer.Warm(deadline); }
  bool Warmed() const { return Buffer.Warmed(); }

 private:
  TZeroedBuffer Buffer;
  // Where the trace was written since it was last zero, in a plane Width
  // wide; everywhere when TouchedAll is set.
  TRect Touched;
  std::int32_t Width = -1;
  bool TouchedAll = false;
};
