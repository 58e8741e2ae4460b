/*
 * Turns a drawing layer's flagged pixels into a run-length diff datum, checks such a datum against
 * a layer size, and applies it back. BuildDrawingDiff lays out the ints and data that
 * DrawingDiffSize and DrawingDiffFits later check. SwapDrawingDiff and CopyDrawingDiff both walk
 * the runs through VisitRuns, which refuses any datum that does not fit the layer.
 */
#include "journal/DrawingDiff.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace {

// Two little-endian 16-bit values, width then height, come first in the data.
constexpr std::int32_t kHeaderBytes = 4;
// The longer header some writers announce: 256 more bytes after the size.
constexpr std::int32_t kLongHeaderBytes = 260;

// Offsets in the ints are shifted by the header's 4 bytes.
constexpr std::int64_t kRunShift = 4;

}  // namespace

bool BuildDrawingDiff(TRecArrayData& diff, const TDrawLayerView& layer, const std::uint8_t* source,
                      const TRect& region) {
  // Resetting first means every false return leaves the datum empty.
  diff.Reset();
  // Width and height must fit the 16-bit header fields.
  if (!layer.Changed || !source || layer.Width < 1 || layer.Height < 1 || layer.Width > 0xFFFF ||
      layer.Height > 0xFFFF)
    return false;
  const TRect r = IntersectRects(region, {0, 0, layer.Width, layer.Height});
  if (r.IsEmpty()) return false;
  diff.Ints = {0, kHeaderBytes};
  AppendLe16(diff.Data, static_cast<std::uint32_t>(layer.Width));
  AppendLe16(diff.Data, static_cast<std::uint32_t>(layer.Height));
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    // The offset is kept in 64 bits so that y times width cannot overflow.
    const std::int64_t row = static_cast<std::int64_t>(y) * layer.Width;
    for (std::int32_t x = r.left; x < r.right;) {
      if (!(layer.Changed[row + x] & 1)) {
        ++x;
        continue;
      }
      const std::int32_t start = x;
      while (x < r.right && (layer.Changed[row + x] & 1)) ++x;
      diff.Ints.push_back(static_cast<std::int32_t>(row + start + kRunShift));
      diff.Ints.push_back(static_cast<std::int32_t>(row + x + kRunShift));
      diff.Data.insert(diff.Data.end(), source + row + start, source + row + x);
    }
  }
  // Only the header pair is left when no pixel of the region was flagged.
  if (diff.Ints.size() == 2) {
    diff.Reset();
    return false;
  }
  diff.Kind = TRecArrayKind::DrawingDiff;
  return true;
}

bool DrawingDiffSize(const TRecArrayData& diff, std::int32_t& width, std::int32_t& height) {
  width = height = 0;
  // The header pair plus whole pairs only.
  if (diff.Kind != TRecArrayKind::DrawingDiff || diff.Ints.size() < 2 || diff.Ints.size() % 2 != 0) return false;
  if (diff.Ints[0] != 0 || (diff.Ints[1] != kHeaderBytes && diff.Ints[1] != kLongHeaderBytes)) return false;
  // The header's bytes must exist before width and height are read from them.
  if (diff.Data.size() < static_cast<std::size_t>(diff.Ints[1])) return false;
  width = GetLe16(diff.Data.data());
  height = GetLe16(diff.Data.data() + 2);
  return true;
}

bool DrawingDiffFits(const TRecArrayData& diff, std::int32_t width, std::int32_t height) {
  std::int32_t w = 0, h = 0;
  // A header size of 0 or a mismatch with the wanted layer size rejects the diff.
  if (!DrawingDiffSize(diff, w, h) || w < 1 || h < 1 || w != width || h != height) return false;
  const std::size_t header = static_cast<std::size_t>(diff.Ints[1]);
  const std::int64_t plane = static_cast<std::int64_t>(w) * h;
  std::uint64_t bytes = header;
  for (std::size_t i = 2; i < diff.Ints.size(); i += 2) {
    const std::int64_t start = diff.Ints[i] - kRunShift, end = diff.Ints[i + 1] - kRunShift;
    // Each run must lie inside the width x height plane, and a run with start equal to end is
    // allowed.
    if (start < 0 || end < start || end > plane) return false;
    bytes += static_cast<std::uint64_t>(end - start);
  }
  // The header plus every run's length must account for each data byte exactly, so VisitRuns never
  // reads past the data.
  return bytes == diff.Data.size();
}

namespace {

// Visits each run's layer offsets with the run's bytes, flags them changed in
// the layer and notes the rectangle the runs cover.
template <class TVisit>
bool VisitRuns(TRecArrayData& diff, const TDrawLayerView& layer, TRect& touched, TVisit visit) {
  touched = {};
  if (!layer.Colour || !DrawingDiffFits(diff, layer.Width, layer.Height)) return false;
  // Run bytes follow the header, whether it is the 4-byte or the 260-byte form.
  std::uint8_t* data = diff.Data.data() + diff.Ints[1];
  std::int32_t left = layer.Width, top = layer.Height, right = 0, bottom = 0;
  for (std::size_t i = 2; i < diff.Ints.size(); i += 2) {
    const std::int64_t start = diff.Ints[i] - kRunShift, end = diff.Ints[i + 1] - kRunShift;
    for (std::int64_t at = start; at < end; ++at, ++data) {
      visit(at, *data);
      // Changed flags are set only when the layer has them.
      if (layer.Changed) layer.Changed[at] = 1;
    }
    // An empty run has no bytes and adds nothing to the rectangle.
    if (end == start) continue;
    // A run may cross row ends when a peer wrote it: its rows bound it.
    const std::int32_t y0 = static_cast<std::int32_t>(start / layer.Width);
    const std::int32_t y1 = static_cast<std::int32_t>((end - 1) / layer.Width);
    // Width 10, start 23, end 26 gives row 2 and columns 3 to 6. Start 18, end 23 spans rows 1 to
    // 2, so the full width is used.
    const std::int32_t x0 = y0 == y1 ? static_cast<std::int32_t>(start % layer.Width) : 0;
    const std::int32_t x1 = y0 == y1 ? static_cast<std::int32_t>((end - 1) % layer.Width) + 1 : layer.Width;
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y0);
    bottom = std::max(bottom, y1 + 1);
  }
  // If every run was empty, touched stays the empty rectangle.
  if (right > left && bottom > top) touched = {left, top, right, bottom};
  return true;
}

}  // namespace

bool SwapDrawingDiff(TRecArrayData& diff, const TDrawLayerView& layer, TRect& touched) {
  // The diff's bytes come back holding the layer's old pixels.
  return VisitRuns(diff, layer, touched, [&layer](std::int64_t at, std::uint8_t& b) { std::swap(layer.Colour[at], b); });
}

bool CopyDrawingDiff(TRecArrayData& diff, const TDrawLayerView& layer, std::uint8_t* marks, TRect& touched) {
  // The diff is left as it was, so it can be copied again.
  return VisitRuns(diff, layer, touched, [&layer, marks](std::int64_t at, std::uint8_t& b) {
    layer.Colour[at] = b;
    if (marks) marks[at] = 1;
  });
}
