/*
 * Builds the first page of a hiding-pen part: a cover over the cut region that blends the pen
 * colour into a rendering of the page under the part. Pen kind, colour, size index and options
 * come from the current tool's pen slot, or stay at defaults when the tool is not a pen slot.
 * TAlphaHold hides parts only while the page or the silhouettes are rendered, and its destructor
 * puts their opacities back. The part and board are re-checked through object references after
 * each engine call before they are touched again.
 */
#include "board/cut/HidingPart.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "board/BackdropFreezer.h"
#include "model/Obj.h"
#include "model/ObjRef.h"

namespace {

// The cover's opacity by the pen's size index.
constexpr std::array<int, 8> kCoverOpacity{0, 32, 64, 96, 128, 160, 224, 255};
constexpr int kPageMs = 1000;
constexpr std::uint8_t kChangedEverything = 0x73;
// Bit of a pen's option word: the hiding part's pages stop at the last.
constexpr std::int32_t kOptionStopAtLast = 4;
constexpr std::uint8_t kAnimRepeat = 1;
constexpr std::uint8_t kAnimUpToLast = 3;

// Opacities set to 0 for a rendering and restored on every way out.
class TAlphaHold {
 public:
  ~TAlphaHold() {
    // Restores in the order recorded and skips parts that no longer exist; a part cleared twice
    // would end at 0, so each part must be cleared only once.
    for (auto& [part, alpha] : Kept)
      if (TObj* p = part.Get()) p->Alpha = alpha;
  }
  void Clear(TObj* part) {
    Kept.emplace_back(part, part->Alpha);
    part->Alpha = 0;
  }

 private:
  std::vector<std::pair<TObjRef, std::int32_t>> Kept;
};

// Blends colour over under per channel by weight out of 255, with alpha forced opaque; under 255,
// colour 0, weight 128 gives 255 * 127 / 255 = 127.
std::uint32_t Mix(std::uint32_t under, std::uint32_t colour, int weight) {
  std::uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t u = (under >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
    out |= ((u * static_cast<std::uint32_t>(255 - weight) + static_cast<std::uint32_t>(weight) * c) / 255) << shift;
  }
  return out;
}

}  // namespace

void MakeHidingPart(TTmExeDM& e, TObj& part, const TCutMask& mask, const TCutJob& job, bool wholePage) {
  TPenKind kind = TPenKind::HidingPen;
  std::uint32_t colour = 0;
  int sizeIndex = 0;
  std::int32_t options = 0;
  if (IsPenSlot(e.CurrentTool)) {
    const std::size_t slot = PenSlotIndex(e.CurrentTool);
    kind = e.SlotPenKind(slot);
    colour = static_cast<std::uint32_t>(e.PenColor[slot]) & 0xFFFFFF;
    sizeIndex = e.PenSize[slot];
    options = e.PenOptions[slot];
  }
  // A size index outside the table takes the last, fully opaque entry.
  const int k = sizeIndex >= 0 && sizeIndex < static_cast<int>(kCoverOpacity.size())
                    ? kCoverOpacity[static_cast<std::size_t>(sizeIndex)]
                    : kCoverOpacity.back();
  TObjRef alive = &part;
  if (part.Kind != kKindImage && part.Kind != kKindImageCompressed) part.ConvertToType(kKindImage, nullptr);
  TObj* board = job.Board;
  if (!alive || !board) return;
  const TRect& o = job.Output;
  const double s = job.Scale;

  std::unique_ptr<TImg> silhouettes;
  // The silhouettes hold the page with the part and, unless wholePage, every non-movable part
  // hidden, so their alpha marks the movable shapes.
  if (kind == TPenKind::SilhouettePen && sizeIndex != 0) {
    TAlphaHold hold;
    hold.Clear(&part);
    if (!wholePage)
      for (const TObjRef& ref : PageChildren(board))
        if (TObj* p = ref.Get(); p && p != &part && !MovableDragMode(PartDragMode(*p))) hold.Clear(p);
    silhouettes = std::make_unique<TImg>(o);
    board->DrawExcept(board, *silhouettes, -1, s, s);
  }
  // Opaque white start: pixels nothing draws on stay white under the cover.
  TImg under(o, 0xFFFFFFFF);
  const TObjRef boardAlive = board;
  {
    // The new part holds what was cut; the page under it is shown without it.
    TAlphaHold hold;
    hold.Clear(&part);
    for (const TObjRef& ref : PageChildren(board))
      if (TObj* p = ref.Get(); p && p != &part && PartShown(*p) && (wholePage || MovableDragMode(PartDragMode(*p))))
        hold.Clear(p);
    // On a see-through page what shows behind it is part of what the cover
    // keeps: it becomes a picture on the page first.
    BackdropFreezer().FreezeCurrentPage();
    if (alive && boardAlive) board->DrawChildren(board, under, s, s);
  }
  if (!alive || !boardAlive) return;

  // The new empty page goes in front, so the part's existing content becomes page 1.
  part.InsertPage(0, "", part.NewPageId());
  if (!alive) return;
  TImg cover(o);
  const std::int64_t w = mask.Width, h = mask.Height;
  const TRect box = part.GetBounds(board, 1, nullptr);
  const double bw = board->Width, bh = board->Height;
  // The part's top-left in board units is scaled to plane pixels and shifted by half the plane,
  // because the plane is centred.
  const double x0 = w * box.left / bw + w / 2, y0 = h * box.top / bh + h / 2;
  const std::uint32_t opaque = 0xFF000000 | colour;
  for (std::int64_t i = 0; i < cover.Height && cover.HasPixels(); ++i) {
    const double row = std::trunc(i * job.StepY + y0);
    for (std::int64_t j = 0; j < cover.Width; ++j) {
      const double column = std::trunc(j * job.StepX + x0);
      if (!(row >= 0 && row < h && column >= 0 && column < w)) continue;
      if (mask.Outside(static_cast<std::int64_t>(column), static_cast<std::int64_t>(row))) continue;
      const std::int64_t at = i * cover.Width + j;
      // With no rendering under the part, the cover falls back to the opaque pen colour.
      const std::uint32_t u = under.HasPixels() ? under.Pixels[at] : opaque;
      std::uint32_t& v = cover.Pixels[at];
      if (kind == TPenKind::SilhouettePen) {
        const std::uint32_t alpha =
            (silhouettes && silhouettes->HasPixels() ? silhouettes->Pixels[at] : u) >> 24;
        // The silhouette's alpha scales the pen opacity: alpha 255 at k 128 gives 128, alpha 0
        // leaves the page under unchanged.
        const int r = static_cast<int>(alpha) * k / 255;
        v = r == 0 ? u : Mix(u, colour, r);
      } else {
        v = k == 0 ? u : k == 255 ? opaque : Mix(u, colour, k);
      }
    }
  }
  if (part.TypeData) part.TypeData->SetFrameImage(0, &cover, nullptr);
  if (!alive) return;
  part.SetPageTime(0, kPageMs);
  part.SetPageTime(1, kPageMs);
  part.AutoZeroPage = 1;
  part.UpdatePageControls(true, false, nullptr);
  if (alive) part.SetMouseParentMode(0, nullptr);
  if (alive && part.PagePos != 0) part.SetPagePosition(0);
  if (!alive) return;
  // Option bit set: the pages play up to the last one; otherwise they repeat.
  part.AnimMode = (options & kOptionStopAtLast) != 0 ? kAnimUpToLast : kAnimRepeat;
  part.SetChangeFlags(kChangedEverything);
}
