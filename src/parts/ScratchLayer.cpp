#include "parts/ScratchLayer.h"

#include <algorithm>

TScratchLayer& TScratchLayer::ForThread() {
  thread_local TScratchLayer layers[2];
  return layers[0].Busy ? layers[1] : layers[0];
}

namespace {

// Pictures above this are given back when their drawing ends.
constexpr std::int64_t kKeptPixels = std::int64_t{16} << 20;

}  // namespace

TImg* TScratchLayer::Take(const TRect& box, TClearing clearing) {
  const std::int64_t w = std::int64_t{box.right} - box.left, h = std::int64_t{box.bottom} - box.top;
  if (w <= 0 || h <= 0 || w * (h + 2) > kKeptPixels) return nullptr;
  if (!Picture || !Picture->HasPixels() || w * (h + 2) > Capacity) {
    Picture = std::make_unique<TImg>(box);
    Capacity = Picture->HasPixels() ? std::int64_t{Picture->Width} * (std::int64_t{Picture->Height} + 2) : 0;
    ClearPixels = 0;
    return Picture.get();
  }
  // The picture keeps its allocation and takes the box's shape; what the
  // box covers is cleared when asked, the spare rows behind it always.
  Picture->Width = static_cast<std::int32_t>(w);
  Picture->Height = static_cast<std::int32_t>(h);
  Picture->Bounds = Picture->Area = box;
  const std::int64_t from = clearing == TClearing::Cleared ? std::min(ClearPixels, w * h) : w * h;
  std::fill(Picture->Pixels + from, Picture->Pixels + w * (h + 2), 0u);
  ClearPixels = 0;
  return Picture.get();
}

TScratchLayer::TLoan::TLoan(TScratchLayer& owner, const TRect& box, TClearing clearing) {
  if (!owner.Busy) {
    if (TImg* picture = owner.Take(box, clearing)) {
      Owner = &owner;
      Owner->Busy = true;
      Lent = picture;
      return;
    }
  }
  Own = std::make_unique<TImg>(box);
  Lent = Own.get();
}

void TScratchLayer::TLoan::LeftClear() {
  if (Owner) Owner->ClearPixels = std::int64_t{Lent->Width} * Lent->Height;
}

TScratchLayer::TLoan::~TLoan() {
  if (Owner) Owner->Busy = false;
}
