// The drawing snapshot of a recording record part: the page's drawing as it
// stood when the recording began, and the marks of the pixels the recording
// changed, which go back to the snapshot's when the recording ends.

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "journal/BoardPageLayer.h"
#include "journal/CommToBLink.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "platform/ClockSource.h"

namespace {

// Bytes of one plane of a snapshot block: the pixels and two spare rows.
std::size_t PlaneBytes(std::int32_t width, std::int32_t height) {
  return static_cast<std::size_t>(width) * (static_cast<std::size_t>(height) + 2);
}

// Resampling steps between two source pixels.
constexpr std::int64_t kSteps = 16;

std::size_t Offset(std::int32_t x, std::int32_t y, std::int32_t width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

int AlphaLevel(std::uint8_t pixel) { return pixel >> 6; }
int ColourLevel(std::uint8_t pixel, int channel) { return (pixel >> (2 * channel)) & 3; }

// One drawing byte from four with bilinear weights summing to 256: the
// alpha level is their weighted mean, each colour level the mean weighted
// by weight and alpha, both rounded; transparent when none of the four has
// any alpha.
std::uint8_t SampleFour(const std::uint8_t* plane, const std::size_t (&at)[4], const std::int64_t (&weight)[4]) {
  std::int64_t alphaSum = 0;
  bool visible = false;
  for (int k = 0; k < 4; ++k) {
    const int alpha = AlphaLevel(plane[at[k]]);
    visible = visible || alpha > 0;
    alphaSum += weight[k] * alpha;
  }
  if (!visible || alphaSum == 0) return 0;
  const std::int64_t alpha = (alphaSum + kSteps * kSteps / 2) / (kSteps * kSteps);
  if (alpha == 0) return 0;
  int levels[3] = {0, 0, 0};
  for (int channel = 0; channel < 3; ++channel) {
    std::int64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += weight[k] * AlphaLevel(plane[at[k]]) * ColourLevel(plane[at[k]], channel);
    levels[channel] = static_cast<int>((sum + alphaSum / 2) / alphaSum);
  }
  return static_cast<std::uint8_t>(alpha << 6 | levels[2] << 4 | levels[1] << 2 | levels[0]);
}

}  // namespace

void TRecObjData::TakeDrawSnapshot(TObj* root) {
  if (!root) return;
  TBoardPageLayer page(root, root->CurPage, 0, 0);
  TDrawLayerView layer;
  if (!page.Get(layer) || layer.Width <= 0 || layer.Height <= 0) {
    // A blank page in a stream: the drawing played still goes to it.
    if (page.Shown()) return;
    Snapshot = {};
    Snapshot.Page = root->CurPage;
    Snapshot.Ms = ReadClockSource();
    Snapshot.Board = root;
    return;
  }
  Snapshot.Width = layer.Width;
  Snapshot.Height = layer.Height;
  Snapshot.Page = root->CurPage;
  Snapshot.Ms = ReadClockSource();
  Snapshot.Block.assign(PlaneBytes(layer.Width, layer.Height) * 2 + 4, 0);
  std::memcpy(Snapshot.Block.data(), layer.Colour, static_cast<std::size_t>(layer.Width) * layer.Height);
  Snapshot.Board = root;
}

bool TRecObjData::ResizeDrawSnapshot(std::int32_t width, std::int32_t height) {
  if (Snapshot.Block.empty() || width <= 0 || height <= 0) return false;
  if (width == Snapshot.Width && height == Snapshot.Height) return true;
  // The board's drawing was resampled to a new board size: the snapshot
  // follows it, and its marks cover every pixel a marked one reaches, so
  // that restoring still takes the recorded strokes off.
  const std::int32_t oldW = Snapshot.Width, oldH = Snapshot.Height;
  const std::uint8_t* colour = Snapshot.Block.data();
  const std::uint8_t* marks = colour + PlaneBytes(oldW, oldH);
  const std::size_t plane = PlaneBytes(width, height);
  std::vector<std::uint8_t> block(plane * 2 + 4, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int64_t sy = std::int64_t{y} * oldH * kSteps / height;
    const std::int32_t y0 = static_cast<std::int32_t>(sy / kSteps);
    const std::int32_t y1 = std::min(y0 + 1, oldH - 1);
    const std::int64_t fy = sy % kSteps;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int64_t sx = std::int64_t{x} * oldW * kSteps / width;
      const std::int32_t x0 = static_cast<std::int32_t>(sx / kSteps);
      const std::int32_t x1 = std::min(x0 + 1, oldW - 1);
      const std::int64_t fx = sx % kSteps;
      const std::size_t at[4] = {Offset(x0, y0, oldW), Offset(x1, y0, oldW), Offset(x0, y1, oldW),
                                 Offset(x1, y1, oldW)};
      const std::int64_t weight[4] = {(kSteps - fx) * (kSteps - fy), fx * (kSteps - fy), (kSteps - fx) * fy, fx * fy};
      const std::size_t target = Offset(x, y, width);
      if (marks[at[0]] || marks[at[1]] || marks[at[2]] || marks[at[3]]) block[plane + target] = 1;
      block[target] = SampleFour(colour, at, weight);
    }
  }
  Snapshot.Block = std::move(block);
  Snapshot.Width = width;
  Snapshot.Height = height;
  return true;
}

TObj* TRecObjData::SnapshotBoard() const {
  if (TObj* board = Snapshot.Board.Get()) return board;
  return Part ? Part->Root : nullptr;
}

std::uint8_t* TRecObjData::SnapshotMarks() {
  return Snapshot.Block.empty() ? nullptr : Snapshot.Block.data() + PlaneBytes(Snapshot.Width, Snapshot.Height);
}

void TRecObjData::RestoreDrawSnapshot() {
  if (Snapshot.Block.empty()) return;
  TBoardPageLayer page(SnapshotBoard(), Snapshot.Page, Snapshot.Width, Snapshot.Height);
  TDrawLayerView layer;
  if (page.Get(layer) && ResizeDrawSnapshot(layer.Width, layer.Height)) {
    const std::uint8_t* colour = Snapshot.Block.data();
    const std::uint8_t* changed = SnapshotMarks();
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (std::int32_t y = 0; y < layer.Height; ++y)
      for (std::int32_t x = 0; x < layer.Width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * layer.Width + x;
        if (!changed[at]) continue;
        layer.Colour[at] = colour[at];
        if (layer.Changed) layer.Changed[at] |= 1;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    if (box.left < box.right) {
      PassRestoredPixelsOn(box);
      page.Changed(box);
      if (CommToBLinkF && page.Shown())
        ForwardLayerChange(*CommToBLinkF, Snapshot.Page, box, Capturing ? nullptr : Part);
    }
  }
  Snapshot = {};
}

void TRecObjData::PassRestoredPixelsOn(const TRect& box) {
  if (!CommToBLinkF) return;
  const std::vector<TObjRef> parts = CommToBLinkF->GetRecordParts();
  const std::uint8_t* colour = Snapshot.Block.data();
  const std::uint8_t* changed = SnapshotMarks();
  for (const TObjRef& slot : parts) {
    TRecObjData* other = Of(slot.Get());
    // A snapshot taken after this one holds the pixels this recording drew;
    // from now on they are what lay there before. Another page's snapshot
    // holds other pixels altogether.
    if (!other || other == this || other->SnapshotBoard() != SnapshotBoard() || other->Snapshot.Page != Snapshot.Page ||
        other->Snapshot.Ms <= Snapshot.Ms || !other->ResizeDrawSnapshot(Snapshot.Width, Snapshot.Height))
      continue;
    std::uint8_t* target = other->Snapshot.Block.data();
    for (std::int32_t y = box.top; y < box.bottom; ++y)
      for (std::int32_t x = box.left; x < box.right; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * Snapshot.Width + x;
        if (changed[at]) target[at] = colour[at];
      }
  }
}
