// The scissors cut: the region of a closed stroke or of the rectangle an
// open stroke spans is taken off the current page (drawing, background
// picture and the parts in it) into one new image part.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "board/cut/CutPixels.h"
#include "board/cut/CutJob.h"
#include "board/cut/HidingPart.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/RunSelection.h"

namespace {

// A cut is made at twice the board's resolution or more.
constexpr double kMinimumCutScale = 2;
// The smallest box of the new part.
constexpr std::int32_t kMinimumPartSide = 32;
// Drawing bytes from this value on have an alpha level of 1 or more.
constexpr std::uint8_t kInkedByte = 64;
constexpr std::uint8_t kDragMovable = 4;


// Whether the path passes within two plane pixels of (x, y).
bool NearPath(const TTmExeDM& e, const std::vector<std::uint8_t>& mask, std::int64_t x, std::int64_t y) {
  for (std::int64_t v = std::max<std::int64_t>(y - 2, 0); v <= std::min<std::int64_t>(y + 2, e.DrawHeight - 1); ++v)
    for (std::int64_t u = std::max<std::int64_t>(x - 2, 0); u <= std::min<std::int64_t>(x + 2, e.DrawWidth - 1); ++u)
      if (mask[static_cast<std::size_t>(v * e.DrawWidth + u)] != 0) return true;
  return false;
}

// A loop counts as closed when it ends near its start, but its path may
// leave that gap open: a straight segment from the press to the last point
// closes it, so that the enclosure fill cannot run inside through it. Only
// free bytes are written; a mask of another kind is left as it is.
void CloseStrokeGap(TTmExeDM& e, std::vector<std::uint8_t>& mask) {
  const TPointD a = e.BoardToPlane(e.WindowToBoard(e.Press().PressPoint.x, e.Press().PressPoint.y));
  const TPointD b = e.BoardToPlane(e.WindowToBoard(e.Press().LastPointerPos.x, e.Press().LastPointerPos.y));
  const std::int64_t w = e.DrawWidth, h = e.DrawHeight;
  const auto onPlane = [&](const TPointD& p) { return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h; };
  if (!onPlane(a) || !onPlane(b)) return;
  if (!NearPath(e, mask, static_cast<std::int64_t>(a.x), static_cast<std::int64_t>(a.y)) ||
      !NearPath(e, mask, static_cast<std::int64_t>(b.x), static_cast<std::int64_t>(b.y)))
    return;
  const double steps = std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
  for (double i = 0; i <= steps; ++i) {
    const double t = steps > 0 ? i / steps : 0;
    const auto x = static_cast<std::int64_t>(a.x + (b.x - a.x) * t), y = static_cast<std::int64_t>(a.y + (b.y - a.y) * t);
    for (std::int64_t v = std::max<std::int64_t>(y - 1, 0); v <= std::min(y + 1, h - 1); ++v)
      for (std::int64_t u = std::max<std::int64_t>(x - 1, 0); u <= std::min(x + 1, w - 1); ++u)
        if (std::uint8_t& byte = mask[static_cast<std::size_t>(v * w + u)]; byte == 0) byte = kCutInsideRect;
  }
}

// The region of a freehand cut: everything the enclosure fill reaches from
// outside the path's rows becomes outside (both low bits set). Every byte
// the brush wrote, its soft edge too, stops the fill: a path whose core
// thins between two dabs must not let the outside in.
void BuildFreehandRegion(TTmExeDM& e, std::vector<std::uint8_t>& mask) {
  CloseStrokeGap(e, mask);
  const std::int64_t w = e.DrawWidth, h = e.DrawHeight;
  std::int64_t t = -1, b = -1;
  for (std::int64_t y = 0; y + 1 < h; ++y)
    if (const std::uint8_t* row = mask.data() + y * w; FirstSetByte(row, 0, w - 1) < w - 1) {
      if (t < 0) t = y;
      b = y;
    }
  auto fillRows = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t y = std::max<std::int64_t>(from, 0); y <= std::min(to, h - 1); ++y)
      std::fill_n(mask.begin() + y * w, w, kCutOutsideBorder);
  };
  if (t < 0) {
    // No path: nothing is enclosed.
    fillRows(0, h - 1);
    return;
  }
  const std::int64_t seedColumn = e.CutRegion().Rect.left <= 0 ? w - 1 : 0;
  std::int64_t seedRow = e.CutRegion().Rect.top <= 0 ? h - 1 : 0;
  if (seedRow == 0) {
    if (t - 2 >= 0) seedRow = t - 2;
    fillRows(0, t - 3);
    fillRows(b + 2, h - 1);
  } else {
    if (b + 2 < h) seedRow = b + 2;
    fillRows(0, t - 3);
    fillRows(b + 3, h - 1);
  }
  FillFreeBytes(mask.data(), w, h, seedColumn, seedRow, kCutOutsideRect);
}

// The region of a rectangle cut: CutRect through the zoom, on the plane.
void BuildRectangleRegion(TTmExeDM& e, std::vector<std::uint8_t>& mask) {
  const std::int64_t w = e.DrawWidth, h = e.DrawHeight;
  double left = e.CutRegion().Rect.left, top = e.CutRegion().Rect.top, right = e.CutRegion().Rect.right, bottom = e.CutRegion().Rect.bottom;
  if (e.IsZoomed() && e.FrontImage && e.FrontImage->Width > 0 && e.FrontImage->Height > 0) {
    const double fw = e.FrontImage->Width, fh = e.FrontImage->Height;
    const auto mapX = [&](double x) { return e.ViewRect.Width() * x / fw + e.ViewRect.left; };
    const auto mapY = [&](double y) { return e.ViewRect.Height() * y / fh + e.ViewRect.top; };
    left = mapX(left) - 1, right = mapX(right) + 1, top = mapY(top) - 1, bottom = mapY(bottom) + 1;
  }
  const double bw = std::max(e.BoardWidth, 1), bh = std::max(e.BoardHeight, 1);
  left = left * w / bw, right = right * w / bw, top = top * h / bh, bottom = bottom * h / bh;
  left = std::max(left, 0.0), top = std::max(top, 0.0);
  right = std::min(right, static_cast<double>(w - 1));
  bottom = std::min(bottom, static_cast<double>(h - 1));
  std::fill_n(mask.begin(), w * h, kCutOutsideRect);
  if (!(left <= right) || !(top <= bottom)) return;
  for (auto y = static_cast<std::int64_t>(top); y <= static_cast<std::int64_t>(bottom); ++y)
    std::fill(mask.begin() + y * w + static_cast<std::int64_t>(left),
              mask.begin() + y * w + static_cast<std::int64_t>(right) + 1, kCutInsideRect);
}

// Whether one of the eight drawing bytes at bytes is inked (its alpha
// level, the top two bits, is 1 or more).
bool AnyInked(const std::uint8_t* bytes) {
  static_assert(kInkedByte == 0x40);
  std::uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  return (eight & 0xC0C0C0C0C0C0C0C0u) != 0;
}

// Inked rows closer than this join one band of the drawing's picture.
constexpr std::int32_t kBandGap = 8;
// Each band's picture reaches this far beyond its ink.
constexpr std::int32_t kBandMargin = 3;

// The drawing inside the cut (plane pixels of bounds) as pictures of the
// bands of rows that hold ink; drawing pixels away from the cut's edge leave
// the page. The drawing is sparse: pictures of its bands, not of the whole
// bounds, keep fresh memory small. Bands lie far enough apart that no sample
// of one reaches another's ink.
std::vector<TCutJob::TDrawingBand> TakeDrawing(TTmExeDM& e, const TCutMask& m, const TRect& bounds) {
  std::vector<TCutJob::TDrawingBand> bands;
  const std::int64_t w = e.DrawWidth;
  const auto taken = [&](std::int64_t x, std::int64_t y) {
    return e.DrawBuffer[y * w + x] >= kInkedByte && !m.Outside(x, y);
  };
  for (std::int64_t y = bounds.top; y < bounds.bottom; ++y) {
    std::int32_t first = bounds.right, last = bounds.left - 1;
    const std::uint8_t* bytes = e.DrawBuffer + y * w;
    for (std::int64_t x = bounds.left; x < bounds.right; ++x) {
      // Eight bytes without ink at a time: most of a page is blank.
      if (x + 8 <= bounds.right && !AnyInked(bytes + x)) {
        x += 7;
        continue;
      }
      if (taken(x, y)) {
        first = std::min(first, static_cast<std::int32_t>(x));
        last = static_cast<std::int32_t>(x);
      }
    }
    if (last < first) continue;
    const TRect row{first, static_cast<std::int32_t>(y), last + 1, static_cast<std::int32_t>(y + 1)};
    if (!bands.empty() && row.top - bands.back().Inked.bottom < kBandGap)
      bands.back().Inked = UniteRects(bands.back().Inked, row);
    else
      bands.push_back({nullptr, row});
  }
  // Every picture is had before the drawing changes: without one, the
  // drawing stays whole on the page.
  for (TCutJob::TDrawingBand& band : bands) {
    const TRect& k = band.Inked;
    band.Image = std::make_unique<TImg>(IntersectRects(
        {k.left - kBandMargin, k.top - kBandMargin, k.right + kBandMargin, k.bottom + kBandMargin}, bounds));
    if (!band.Image->HasPixels()) return {};
  }
  for (TCutJob::TDrawingBand& band : bands) {
    const TRect& k = band.Inked;
    TImg& d = *band.Image;
    const TRect& box = d.Bounds;
    for (std::int64_t y = k.top; y < k.bottom; ++y)
      for (std::int64_t x = k.left; x < k.right; ++x) {
        if (!taken(x, y)) continue;
        std::uint8_t& c = e.DrawBuffer[y * w + x];
        d.Pixels[(y - box.top) * d.Width + (x - box.left)] = LayerArgb(c);
        bool edge = false;
        for (std::int64_t v = std::max<std::int64_t>(y - 1, 0); v <= std::min<std::int64_t>(y + 1, m.Height - 1) && !edge; ++v)
          for (std::int64_t u = std::max<std::int64_t>(x - 1, 0); u <= std::min<std::int64_t>(x + 1, m.Width - 1); ++u)
            if (m.Outside(u, v)) {
              edge = true;
              break;
            }
        if (edge) continue;
        c = 0;
        e.DrawBuffer[y * w + x + e.ChangedPlaneOffset] = 1;
        e.DrawingChanged = 1;
      }
  }
  return bands;
}

}  // namespace

bool TTmExeDM::CutWithScissors(TCutRegion region, bool removeSources, bool hidingPart) {
  TObj* board = BoardPart;
  std::vector<std::uint8_t> mask = std::move(CutHeld.Mask);
  CutHeld.Mask.clear();
  if (!board || !DrawBuffer || DrawWidth <= 0 || DrawHeight <= 0 || board->Width <= 0 || board->Height <= 0)
    return false;
  SaveDrawSnapshot();
  const std::int64_t w = DrawWidth, h = DrawHeight;
  const std::size_t planeBytes = static_cast<std::size_t>((h + 2) * w);
  if (CutHeld.Width != DrawWidth || CutHeld.Height != DrawHeight || mask.size() < planeBytes) {
    // The board was resized after the stroke: its rectangle is cut instead.
    mask.assign(planeBytes, 0);
    region = TCutRegion::Rectangle;
  }
  SelectPart(nullptr);
  if (region == TCutRegion::Freehand)
    BuildFreehandRegion(*this, mask);
  else
    BuildRectangleRegion(*this, mask);
  const TCutMask m{mask.data(), DrawWidth, DrawHeight};

  TCutJob job(*this, board, m);
  job.Region = region;
  job.RemoveSources = removeSources;
  job.HidingPart = hidingPart;
  job.Tap = region == TCutRegion::Freehand && !removeSources && !hidingPart;
  job.MaskBounds = CutMaskBounds(m);
  if (job.MaskBounds.IsEmpty()) job.MaskBounds = Pressed.StrokeBounds;
  const TRect& mb = job.MaskBounds;
  job.Centred = {mb.left - DrawWidth / 2, mb.top - DrawHeight / 2, mb.right - DrawWidth / 2, mb.bottom - DrawHeight / 2};
  const double bw = board->Width, bh = board->Height;
  job.PlaneX = w / bw, job.PlaneY = h / bh;

  double sx = 1, sy = 1;
  const TRect inPlane = IntersectRects(mb, {0, 0, DrawWidth, DrawHeight});
  for (std::int64_t y = inPlane.top; y < inPlane.bottom && !job.DrawingCut; ++y)
    for (std::int64_t x = inPlane.left; x < inPlane.right; ++x)
      if (!m.Outside(x, y) && DrawBuffer[y * w + x] >= kInkedByte) {
        job.DrawingCut = true;
        break;
      }
  if (job.DrawingCut) sx = std::max(sx, job.PlaneX), sy = std::max(sy, job.PlaneY);

  if (!(job.Tap && job.DrawingCut)) job.FindCandidates();
  if (job.Tap && !job.DrawingCut) {
    if (TObj* part = job.MovableWholePart()) {
      SelectPart(part);
      return true;
    }
  }
  job.BackgroundCut = !job.DrawingCut && !job.AnyMovableCandidate();
  bool wholePage = false;
  if (hidingPart) {
    wholePage = job.BackgroundCut;
    job.BackgroundCut = false;
    job.Candidates.clear();
  }
  if (!job.BackgroundCut) job.DropFixedCandidates();
  job.RaiseCandidateDensities(mask, sx, sy);
  if (job.BackgroundCut) {
    if (TObj* backdrop = BoardHost().GetPageBackdrop(board->CurPage)) {
      sx = std::max(sx, backdrop->Width / bw);
      sy = std::max(sy, backdrop->Height / bh);
    } else if (job.ScreenUnderBoard()) {
      const TBoardViewport& view = BoardWindowMapping().Viewport();
      sx = std::max(sx, view.ClientW / bw);
      sy = std::max(sy, view.ClientH / bh);
    }
  }
  const std::int64_t gx = static_cast<std::int64_t>(bw * mb.Width() / w);
  const std::int64_t gy = static_cast<std::int64_t>(bh * mb.Height() / h);
  if (gx > 0 && gx * sx > bw) sx = bw / static_cast<double>(gx);
  if (gy > 0 && gy * sy > bh) sy = bh / static_cast<double>(gy);
  sx = std::max(sx, kMinimumCutScale), sy = std::max(sy, kMinimumCutScale);
  const double s = std::max(sx, sy);
  job.Scale = s;
  job.StepX = job.PlaneX / s, job.StepY = job.PlaneY / s;
  const TRect& c = job.Centred;
  job.Output = {static_cast<std::int32_t>(std::floor(c.left * s / job.PlaneX)),
                static_cast<std::int32_t>(std::floor(c.top * s / job.PlaneY)),
                static_cast<std::int32_t>(std::ceil(c.right * s / job.PlaneX)),
                static_cast<std::int32_t>(std::ceil(c.bottom * s / job.PlaneY))};
  job.Trim = region == TCutRegion::Freehand && !hidingPart;
  job.Compose = std::make_unique<TImg>(job.Output);
  if (!job.Compose->HasPixels()) return false;

  if (job.BackgroundCut) job.CutBackground();
  job.RememberInheritedSettings();
  job.CutCandidates();
  if (job.DrawingCut) {
    std::vector<TCutJob::TDrawingBand> bands = TakeDrawing(*this, m, inPlane);
    job.AddDrawing(inPlane, bands);
  }

  TRect u = job.PiecesUnion();
  if (region == TCutRegion::Rectangle) u = job.Output;
  if (u.IsEmpty() && removeSources) u = job.Output;
  if (u.IsEmpty()) return false;
  job.Output = u;

  TObjRef made = job.MakePart();
  if (!made) return false;
  job.RemoveCopiedSources();
  if (!made) return false;
  TObj* n = made.Get();
  if (hidingPart) {
    MakeHidingPart(*this, *n, m, job, wholePage);
    if (!made) return false;
  }
  const int drag = n->MouseFlags & 0x0F;
  if (hidingPart)
    n->MouseFlags = 0;
  else if (drag == 0 || drag >= 6)
    n->MouseFlags = kDragMovable;
  n->RunFlags |= kRunShown;
  PartVisibility().ResetPartTree(n);
  if (made) PartAnimation().ChangePartPage(n, n->CurPage);
  if (made) PartVisibility().ShowPart(n);
  UpdateCutterTint();
  if (!made || BoardPart != board) return false;
  if (CommToBLinkF) CommToBLinkF->NotifyDrawingChange(board->CurPage, nullptr, nullptr, false);
  if (made && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, n, -1, nullptr);
  if (!made) return false;
  if (!hidingPart) {
    SelectPart(n);
    if (CurrentTool == ToolButtonCode::Scissors) SelectTool(ToolButtonCode::Arrow);
  }
  BoardPresenter().SetPartsChanged();
  TRect stroke = CutHeld.Rect;
  InvalidateStrokeRect(stroke);
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  return true;
}
