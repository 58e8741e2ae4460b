// Renderings built on the render pass that differ from the board view: for
// export, tiled, through a scale or quarter-turn matrix, a single part, all
// but a part, and up to a part.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "model/PartTreeHosts.h"
#include "model/RenderPass.h"
#include "model/RunState.h"

namespace {

// trunc into an int32 for sizes and offsets derived from doubles; values
// that are not numbers give 0.
std::int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Puts an image's bounds back on every exit.
struct TBoundsGuard {
  TImg& Img;
  TRect Saved;
  explicit TBoundsGuard(TImg& img) : Img(img), Saved(img.Bounds) {}
  ~TBoundsGuard() { Img.Bounds = Saved; }
};

}  // namespace

void TObj::DrawForExport(TImg& img, double sx, double sy) {
  const int page = PageIndexOf(PagePos);
  TBoundsGuard bounds(img);
  bool zoomed = false;
  if (double v[4]; RunEngineHost().GetExportView(v)) {
    const double w = img.Width, h = img.Height;
    const std::int32_t zw = TruncToInt((v[2] - v[0]) * w + 0.5);
    const std::int32_t zh = TruncToInt((v[3] - v[1]) * h + 0.5);
    // A view narrower than half a pixel shows nothing sensible: the whole board.
    if (zw > 0 && zh > 0) {
      const double kx = w / zw, ky = h / zh;
      const double ex = w * kx, ey = h * ky;
      const std::int32_t left = TruncToInt(v[0] * ex - ex * 0.5);
      const std::int32_t top = TruncToInt(v[1] * ey - ey * 0.5);
      img.Bounds = {left, top, left + img.Width, top + img.Height};
      sx *= kx, sy *= ky;
      zoomed = v[0] > 0 || v[1] > 0 || v[2] < 1 || v[3] < 1;
    }
  }
  TBusyScope busy;
  RenderPass(this, img, -1, sx, sy, page);
  // What the teacher wrote on the page belongs in the movie as in a printed
  // or saved picture. The layer spans the whole picture, so a zoomed view,
  // which shows a piece of the board, leaves it out rather than misplace it.
  if (!zoomed) DrawPageLayer(img, page);
}

void TObj::DrawTiled(TImg& img, const TRect& rect, double position) {
  const std::int32_t w = Width, h = Height;
  if (w <= 0 || h <= 0) return;
  // The whole box, so that the grid's stride is the part's width for every
  // kind (a shape's box rectangle is inset).
  const TRect box{-(w / 2), -(h / 2), -(w / 2) + w, -(h / 2) + h};
  TImg tile(box);
  if (!tile.HasPixels()) return;
  Draw(this, tile, position, 1, 1);

  // The grid's cell (0, 0) is the part's box. Rows and columns that miss the
  // image are skipped without changing where the others fall.
  const TRect clip = IntersectRects(rect, img.Bounds);
  if (clip.IsEmpty()) return;
  const auto firstCell = [](std::int64_t from, std::int64_t limit, std::int64_t size) {
    std::int64_t start =
        static_cast<std::int64_t>(std::trunc(static_cast<double>(from - size / 2) / static_cast<double>(size))) * size -
        size / 2;
    if (start + size <= limit) start += (limit - start) / size * size;
    return start;
  };
  const std::int64_t x0 = firstCell(rect.left, clip.left, w);
  const std::int64_t y0 = firstCell(rect.top, clip.top, h);
  for (std::int64_t ty = y0; ty < clip.bottom; ty += h) {
    for (std::int64_t tx = x0; tx < clip.right; tx += w) {
      const TRect cell{static_cast<std::int32_t>(std::max<std::int64_t>(tx, clip.left)),
                       static_cast<std::int32_t>(std::max<std::int64_t>(ty, clip.top)),
                       static_cast<std::int32_t>(std::min<std::int64_t>(tx + w, clip.right)),
                       static_cast<std::int32_t>(std::min<std::int64_t>(ty + h, clip.bottom))};
      if (cell.IsEmpty()) continue;
      tile.DrawPartTo(img, cell, 255, std::int64_t{w} * (cell.top - ty) + (cell.left - tx));
    }
  }
}

void TObj::DrawTransformed(TObj* ancestor, TImg& img, const std::array<double, 6>& m, double position,
                           TSampling sampling) {
  if (!ancestor) ancestor = this;
  if (position < 0) position = PagePos;
  TBoundsGuard bounds(img);
  const std::int32_t dx = TruncToInt(m[2]), dy = TruncToInt(m[5]);
  img.Bounds = {img.Bounds.left + dx, img.Bounds.top + dy, img.Bounds.right + dx, img.Bounds.bottom + dy};
  const TRect paint = img.Bounds;
  const bool quarterTurn = m[0] == 0;
  const double sx = quarterTurn ? m[1] : m[0];
  const double sy = quarterTurn ? m[3] : m[4];

  TBusyScope busy;
  TRenderPass pass(position >= 0);
  PrepareBackgroundPart(ancestor, img, sx, sy, PageIndexOf(position));
  CollectDrawList(ancestor, position, sx, sy, pass.List);
  for (TDrawItem& item : pass.List) {
    item.Transform.Sampling = sampling;
    if (quarterTurn) {
      // X comes from y and Y from x; translations and bounds stay.
      TPartTransform& t = item.Transform;
      std::swap(t.ia, t.id), std::swap(t.ib, t.ie);
      std::swap(t.fa, t.fb), std::swap(t.fd, t.fe);
    }
    item.Part->DrawPart(img, paint, item.Transform, ancestor, 1, 1);
  }
}

void TObj::DrawSelf(TObj* ancestor, TImg& img, double position, double sx, double sy) {
  if (!ancestor) ancestor = this;
  if (position < 0) position = PagePos;
  TBusyScope busy;
  TRenderPass pass(true);
  PrepareBackgroundPart(ancestor, img, sx, sy, PageIndexOf(position));
  CollectDrawList(ancestor, position, sx, sy, pass.List);
  if (pass.List.empty()) return;
  const TDrawItem& first = pass.List.front();
  first.Part->DrawPart(img, img.Bounds, first.Transform, ancestor, 1, 1);
}

void TObj::DrawExcept(TObj* ancestor, TImg& img, double position, double sx, double sy) {
  TBusyScope busy;
  TRenderPass pass(position >= 0);
  CollectDrawList(ancestor, position, sx, sy, pass.List);
  struct TSharpGuard {
    bool Saved = SharpText;
    ~TSharpGuard() { SharpText = Saved; }
  } sharp;
  if (RunInProgress()) SharpText = true;
  for (const TDrawItem& item : pass.List) {
    if (item.Part == ancestor) continue;
    const TRect r = IntersectRects(item.Bounds, img.Bounds);
    if (r.IsEmpty()) continue;
    item.Part->DrawPart(img, r, item.Transform, ancestor, sx, sy);
  }
}

void TObj::DrawUpTo(TImg& img, TObj* stop) {
  const int page = CurPage;
  TBusyScope busy;
  if (page == PagePos) DrawDesktopBehind(img, page);
  {
    TRenderPass pass(false);
    PrepareBackgroundPart(this, img, 1, 1, page);
    CollectDrawList(this, -1, 1, 1, pass.List);
    for (const TDrawItem& item : pass.List) {
      const TRect r = IntersectRects(item.Bounds, img.Bounds);
      if (r.IsEmpty()) continue;
      if (item.Part == stop) break;
      if (item.Part->Kind == kKindControl) continue;
      item.Part->DrawPart(img, r, item.Transform, this, 1, 1);
    }
  }
  if (!stop && IsShownRoot()) BoardHost().PaintDrawingIntoRegion(img);
}
