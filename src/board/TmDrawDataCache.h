#pragma once

#include <cstdint>
#include <vector>

#include "core/ZeroedBuffer.h"
#include "storage/DrawData.h"

class TObj;
class TVFile;

// The front drawing layer of one page of a board, as the engine caches it.
//
// One block of 2 x (h + 2) x w + 4 bytes: the colour plane (w x h pixel bytes,
// row by row, then two spare rows of zeros for samplers that read one row
// past the last), then the changed plane ((h + 2) x w flags, the flag of pixel
// i at i + (h + 2) x w), then 4 spare bytes. A page whose plane could not be
// had (a refused size, no memory) has no block and a size of 0 x 0.
class TTmDrawDataCache {
 public:
  TTmDrawDataCache(TObj* board, int page) : Board(board), PageKey(page) {}
  TTmDrawDataCache(const TTmDrawDataCache&) = delete;
  TTmDrawDataCache& operator=(const TTmDrawDataCache&) = delete;

  // Reads the page's stream "DrawData.<page>". A page without drawing (empty
  // stream, or a size that is zero or refused) becomes an empty plane of
  // width x height. Clears Dirty.
  void Load(std::int32_t width, std::int32_t height);
  // Writes the plane into the page's stream of the board's container.
  void Save();
  // Rewrites the stream from the plane (an empty plane leaves it empty) and
  // clears Dirty; nothing without a plane.
  void WriteTo(TVFile& stream);
  // Resamples the plane to width x height (alpha-weighted, in 1/256 steps);
  // the changed plane starts clear. Dirty is not touched. A blank plane is
  // only made anew, and only drawn pixels are written.
  void Resize(std::int32_t width, std::int32_t height);

  void Lock() { ++Locks; }
  void Unlock() { --Locks; }
  int LockCount() const { return Locks; }

  bool HasPlane() const { return !Block.empty(); }
  // The colour plane is known blank without reading it: nothing touched it
  // since it was made.
  bool PlaneUntouched() const { return Block.IsUntouched(0, static_cast<std::size_t>(PixelCount())); }
  // Rows [first, end) of the colour plane, its two spare rows included, are
  // known blank without reading them. Once a question finds drawing the
  // plane is taken as drawn on, and later ones are answered false at once:
  // small areas, asked at every stroke's paint, would rarely repay asking.
  bool RowsUntouched(std::int64_t first, std::int64_t end);
  // The block's pages brought in ahead of the first stroke (see
  // TZeroedBuffer::Warm).
  bool WarmPlane(std::chrono::steady_clock::time_point deadline) { return Block.Warm(deadline); }
  bool PlaneWarmed() const { return Block.Warmed(); }
  std::uint8_t* ColourPlane() { return Block.empty() ? nullptr : Block.data(); }
  std::uint8_t* ChangedPlane() { return Block.empty() ? nullptr : Block.data() + ChangedOffset(); }
  std::int64_t ChangedOffset() const { return static_cast<std::int64_t>(Height + 2) * Width; }
  std::int64_t PixelCount() const { return static_cast<std::int64_t>(Width) * Height; }

  TObj* Board;
  int PageKey;
  // The plane differs from what the stream holds.
  bool Dirty = false;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

 private:
  // A zeroed block for the size; none (0 x 0) when the size is refused or the
  // memory cannot be had.
  static TZeroedBuffer NewBlock(std::int32_t width, std::int32_t height);

  // Takes block as the plane's memory; nothing is yet known drawn on it.
  void TakeBlock(TZeroedBuffer block);

  TZeroedBuffer Block;
  // A page of Block was found touched.
  bool SeenTouched = false;
  int Locks = 0;
};
