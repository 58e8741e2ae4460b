// Rendering a part and everything shown inside it into an image: the draw
// list, painting one part (with the clip to its parent's box), the backdrop
// part, the render pass and the layers behind and in front of a page.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "model/PartTreeHosts.h"
#include "model/RenderPass.h"
#include "model/RunState.h"
#include "storage/DrawData.h"

namespace {

constexpr double kNearZero = 1e-10;

// A coefficient of the parent's inverse map in 1/16384. Kept within 2^30 so
// that the three-term sums of the clip test stay inside 64 bits for any pixel
// position; only a parent scaled below about 1/65536 reaches that limit.
std::int64_t FixedCoefficient(double v) {
  constexpr double kLimit = 1073741824.0;
  const double scaled = v * 16384;
  if (std::isnan(scaled)) return 0;
  return static_cast<std::int64_t>(std::clamp(scaled, -kLimit, kLimit));
}

std::int64_t FixedOffset(double v) {
  constexpr double kLimit = 2305843009213693952.0;  // 2^61
  const double scaled = v * 16384;
  if (std::isnan(scaled)) return 0;
  return static_cast<std::int64_t>(std::clamp(scaled, -kLimit, kLimit));
}

}  // namespace

int PageIndexOf(double position) {
  if (!(position > 0)) return 0;
  if (position >= 2147483647.0) return 2147483647;
  return static_cast<int>(position);
}

TRenderPass::TRenderPass(bool restore) : Restore(restore) { BlockMessagePump(); }

TRenderPass::~TRenderPass() {
  if (Restore)
    for (const TDrawItem& item : List) TObj::RestoreDrawItem(item);
  UnblockMessagePump();
}

// ---- The draw list ----

void TObj::TakeDrawState() {
  TObj* parent = Parent;
  const double top = parent->PageCount() - kNearZero;
  double d = parent->PagePos;
  if (std::isnan(d)) d = 0;
  if (d > top) d = top;
  const double n = std::trunc(d);
  const double f = d - n;
  const int page = n > 0 ? PageIndexOf(n) : 0;

  TObjPageState* s1 = GetPageState(page);
  if (!s1) return;
  if (f <= kNearZero) {
    X = s1->X, Y = s1->Y, ScaleX = s1->ScaleX, ScaleY = s1->ScaleY, Angle = s1->Angle;
    Alpha = s1->Alpha;
    if (std::isnan(s1->PagePos)) s1->PagePos = 0;
    PagePos = s1->PagePos;
  } else {
    TObjPageState* s2 = GetNextPageState();
    if (!s2) s2 = s1;
    const double g = 1 - f;
    X = g * s1->X + f * s2->X;
    Y = g * s1->Y + f * s2->Y;
    ScaleX = g * s1->ScaleX + f * s2->ScaleX;
    ScaleY = g * s1->ScaleY + f * s2->ScaleY;
    Angle = g * s1->Angle + f * s2->Angle;
    Alpha = static_cast<std::int32_t>(g * s1->Alpha + f * s2->Alpha);
    if (std::isnan(s1->PagePos)) s1->PagePos = 0;
    if (std::isnan(s2->PagePos)) s2->PagePos = 0;
    PagePos = g * s1->PagePos + f * s2->PagePos;
  }
  if (PagePos < 0) PagePos = 0;
  if (PagePos >= PageCount()) PagePos = PageCount() - kNearZero;
}

void TObj::CollectDrawList(TObj* ancestor, double position, double sx, double sy, TDrawList& list) {
  const bool self = this == ancestor;
  // A figure draws its pen and bucket itself.
  if (!self && (Kind == kKindPen || Kind == kKindPaint) && Parent && Parent->Kind == kKindFigure) return;
  if (Hidden && !self) return;
  const bool hiddenLocal = !self && Local && !(Clip && Parent == ancestor);

  if (Kind != kKindBlank && !hiddenLocal) {
    TDrawItem item;
    item.Part = this;
    item.StackingIndex = GetZOrder(-1);
    item.SavedAlpha = Alpha;
    item.SavedX = X, item.SavedY = Y;
    item.SavedScaleX = ScaleX, item.SavedScaleY = ScaleY;
    item.SavedAngle = Angle;
    item.SavedPagePos = PagePos;
    if (position >= 0) {
      if (self) {
        PagePos = position;
      } else if (Parent) {
        TakeDrawState();
      }
    }
    CurPage = PageIndexOf(PagePos);
    item.Bounds = CalcBounds(ancestor, sx, sy, &item.Transform);
    list.push_back(item);
  }

  // A pen or bucket shows its children only inside its own icon.
  if ((Kind == kKindPen || Kind == kKindPaint) && !(self && IconTarget)) return;
  if (!(PagePos >= 0) || PagePos >= PageCount()) return;
  const TStateList* states = StatesOf(PageIndexOf(PagePos));
  if (!states) return;
  // The value handed down only says whether children take their states; their
  // positions come from the states themselves.
  for (std::size_t i = 0; i < states->size(); ++i) {
    TObj* child = (*states)[i]->Child;
    child->CollectDrawList(ancestor, position >= 0 ? std::max(0.0, child->PagePos) : -1, sx, sy, list);
  }
}

void TObj::RestoreDrawItem(const TDrawItem& item) {
  TObj* part = item.Part;
  part->X = item.SavedX, part->Y = item.SavedY;
  part->ScaleX = item.SavedScaleX, part->ScaleY = item.SavedScaleY;
  part->Angle = item.SavedAngle;
  part->Alpha = item.SavedAlpha;
  part->PagePos = item.SavedPagePos;
  part->CurPage = PageIndexOf(item.SavedPagePos);
}

// ---- Painting one part ----

void TObj::DrawPart(TImg& img, const TRect& clip, const TPartTransform& transform, TObj* ancestor, double sx,
                    double sy) {
  PaintWithOpacity(img, clip, transform, ancestor, sx, sy, GetEffectiveAlpha(ancestor));
}

void TObj::DrawPartForHitTest(TImg& img, const TRect& clip, const TPartTransform& transform, TObj* ancestor,
                              double sx, double sy) {
  if (!TypeData) return;
  PaintWithOpacity(img, clip, transform, ancestor, sx, sy, Alpha);
}

void TObj::PaintWithOpacity(TImg& img, const TRect& clip, const TPartTransform& transform, TObj* ancestor, double sx,
                            double sy, int opacity) {
  if (RunInProgress() && Kind == kKindControl) return;
  TRect r = IntersectRects(clip, img.Bounds);
  if (r.IsEmpty()) return;

  const bool clipped = this != ancestor && Parent && Clip && !Local;
  if (!clipped) {
    PaintPartContent(*this, img, r, transform, opacity, sx, sy, ancestor);
    return;
  }

  TPartTransform box;
  const TRect parentBounds = Parent->CalcBounds(ancestor, sx, sy, &box);
  if (RunInProgress()) {
    r = IntersectRects(r, parentBounds);
    if (r.IsEmpty()) return;
  }
  TImg layer(r);
  if (!layer.HasPixels()) return;
  PaintPartContent(*this, layer, r, transform, opacity, sx, sy, ancestor);

  // The parent's box in its frame, tested in 1/16384 pixel. The products are
  // taken in 64 bits: in 32 they wrap for parents scaled below about 0.01 or
  // pixels beyond about 65,536.
  const std::int64_t a = FixedCoefficient(box.ia), b = FixedCoefficient(box.ib), c = FixedOffset(box.ic);
  const std::int64_t d = FixedCoefficient(box.id), e = FixedCoefficient(box.ie), f = FixedOffset(box.if_);
  const std::int64_t hw = std::int64_t{Parent->Width} * 16384 / 2;
  const std::int64_t hh = std::int64_t{Parent->Height} * 16384 / 2;
  std::uint32_t* pixel = layer.Pixels;
  for (std::int64_t y = r.top; y < r.bottom; ++y) {
    for (std::int64_t x = r.left; x < r.right; ++x, ++pixel) {
      const std::int64_t u = a * x + b * y + c;
      const std::int64_t v = d * x + e * y + f;
      if (u > hw || u < -hw || v > hh || v < -hh) {
        // While editing the outside stays visible, faintly, so that it can be
        // found and moved back.
        *pixel = RunInProgress() ? 0 : (*pixel & 0x00FFFFFFu) | (((*pixel >> 24) / 2) << 24);
      }
    }
  }
  layer.DrawTo(img, r, 255);
}

// ---- What lies behind and in front of a page ----

bool TObj::IsShownRoot() const { return !Parent && BoardHost().ShownBoard() == this; }

void TObj::PrepareBackgroundPart(TObj* ancestor, TImg& img, double sx, double sy, int page) {
  if (!IsShownRoot()) return;
  TObj* backdrop = BoardHost().GetPageBackdrop(page);
  if (!backdrop || backdrop == this || backdrop->Width <= 0 || backdrop->Height <= 0) return;

  // The backdrop hangs below the root only for this drawing.
  struct TAttach {
    TObj* Part;
    ~TAttach() { Part->Parent = nullptr; }
  } attach{backdrop};
  backdrop->Parent = this;
  const double rx = static_cast<double>(Width) / backdrop->Width;
  const double ry = static_cast<double>(Height) / backdrop->Height;
  if (backdrop->Lock) {
    backdrop->ScaleX = rx, backdrop->ScaleY = ry;
  } else {
    backdrop->ScaleX = backdrop->ScaleY = std::min(rx, ry);
  }
  TPartTransform transform;
  const TRect bounds = backdrop->CalcBounds(ancestor, sx, sy, &transform);
  if (IntersectRects(bounds, img.Bounds).IsEmpty()) return;
  backdrop->DrawPart(img, img.Bounds, transform, ancestor, sx, sy);
}

void TObj::DrawDesktopBehind(TImg& img, int page) {
  if (IsShownRoot()) BoardHost().PaintDesktopBehind(img, page);
}

void TObj::DrawPageLayer(TImg& img, int page) {
  if (!Parent) BoardHost().PaintPageLayer(this, img, page);
}

// ---- Rendering ----

void TObj::RenderPass(TObj* ancestor, TImg& img, double position, double sx, double sy, int page) {
  TRenderPass pass(position >= 0);
  PrepareBackgroundPart(ancestor, img, sx, sy, page);
  CollectDrawList(ancestor, position, sx, sy, pass.List);
  const TRect target = img.Bounds;
  for (const TDrawItem& item : pass.List) {
    const TRect r = IntersectRects(item.Bounds, target);
    if (r.IsEmpty()) continue;
    item.Part->DrawPart(img, r, item.Transform, ancestor, sx, sy);
  }
}

void TObj::Draw(TObj* ancestor, TImg& img, double position, double sx, double sy) {
  if (!(position >= 0)) position = PagePos;
  // A damaged own position that is not a number draws the current attributes.
  const bool current = position == PagePos || std::isnan(position);
  const int page = PageIndexOf(position);
  TBusyScope busy;
  if (current) DrawDesktopBehind(img, page);
  RenderPass(ancestor, img, current ? -1 : position, sx, sy, page);
  DrawPageLayer(img, page);
}

void TObj::DrawChildren(TObj* ancestor, TImg& img, double sx, double sy) {
  const int page = Root->CurPage;
  TBusyScope busy;
  if (page == PagePos) DrawDesktopBehind(img, page);
  RenderPass(ancestor, img, -1, sx, sy, page);
}
