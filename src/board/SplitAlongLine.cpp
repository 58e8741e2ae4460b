// A straight scissors line splits the movable parts it crosses into two
// image parts each, or, crossing none, the whole page into at most two.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "board/EngineHost.h"
#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "board/cut/CutJob.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "model/PartTreeHosts.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/RunSelection.h"

namespace {

// OptionFlags: a straight scissors line does not split parts.
constexpr std::uint16_t kNoStraightSplit = 0x100;
// Mask bytes at kPathByte or above mark stroke pixels. Each page-side part gets kDragMovable as
// its MouseFlags. Parts with drag mode kDragBackdropPicture are left out of a page split. A part's
// render is capped at 2^26 pixels.
constexpr std::uint8_t kPathByte = 192;
constexpr std::uint8_t kDragMovable = 4;
constexpr int kDragBackdropPicture = 7;
constexpr std::int64_t kMaxSplitPixels = std::int64_t{1} << 26;

// The line of the stroke in board units (y downwards), snapped to the
// horizontal or vertical within 5 degrees.
struct TSplitLine {
  // A point on the line and the line's unit direction.
  double X0 = 0;
  double Y0 = 0;
  double Sin = 0;
  double Cos = 1;
  // Below 0: the N side; 0 and above: the P side.
  double Side(double x, double y) const { return -Sin * (x - X0) + Cos * (y - Y0); }
};

TSplitLine LineOf(const TPointD& press, const TPointD& release) {
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  const double dx = view.DivisorX(), dy = view.DivisorY();
  TSplitLine line;
  line.X0 = (press.x + view.BoardOriginX) / dx;
  line.Y0 = (press.y + view.BoardOriginY) / dy;
  const double ex = (release.x + view.BoardOriginX) / dx - line.X0;
  const double ey = (release.y + view.BoardOriginY) / dy - line.Y0;
  // A zero-length stroke gives a horizontal line. n is the angle in rounded 10-degree steps,
  // shifted by a full turn so it is not negative. For example, 87 degrees gives n = 45, a multiple
  // of 9, so the angle snaps to (45 mod 36) * 10 = 90.
  double a = std::fabs(ex) < 1e-10 && std::fabs(ey) < 1e-10 ? 0 : std::atan2(ey, ex);
  if (!std::isfinite(a)) a = 0;
  const double n = std::floor((a + 2 * std::numbers::pi) * 18 / std::numbers::pi + 0.5);
  if (std::fmod(n, 9) == 0) a = std::fmod(n, 36) * 10 * std::numbers::pi / 180;
  line.Sin = std::sin(a);
  line.Cos = std::cos(a);
  return line;
}

// Record is the transform from CalcBounds at scale 1. Stacking is the z order captured before any
// part is deleted.
struct TSplitPart {
  TObjRef Part;
  TPartTransform Record;
  int Stacking = 0;
  bool Crossed = false;
};

// The opaque box of an image (right and bottom exclusive) and a copy of it.
std::unique_ptr<TImg> Cropped(const TImg& image, const TRect& box) {
  // box must lie inside image. This returns null when the new image has no pixels.
  auto out = std::make_unique<TImg>(box);
  if (!out->HasPixels()) return nullptr;
  for (std::int32_t y = box.top; y < box.bottom; ++y)
    std::copy_n(image.Pixels + static_cast<std::int64_t>(y - image.Bounds.top) * image.Width + (box.left - image.Bounds.left),
                box.Width(), out->Pixels + static_cast<std::int64_t>(y - box.top) * out->Width);
  return out;
}

// Parts hidden for a rendering and shown again on every way out.
class THiddenHold {
 public:
  // Each part's earlier Hidden flag is restored, skipping parts freed in the meantime.
  ~THiddenHold() {
    for (auto& [part, hidden] : Kept)
      if (TObj* p = part.Get()) p->Hidden = hidden;
  }
  void Hide(TObj* part) {
    Kept.emplace_back(part, part->Hidden);
    part->Hidden = true;
  }

 private:
  std::vector<std::pair<TObjRef, bool>> Kept;
};

}  // namespace

bool TTmExeDM::SplitPartsAlongLine() {
  // The held mask is moved out so that a stroke is consumed once. The early exits return true; the
  // result is false only when no part was crossed.
  std::vector<std::uint8_t> mask = std::move(CutHeld.Mask);
  CutHeld.Mask.clear();
  TObj* board = BoardPart;
  const std::int64_t w = DrawWidth, h = DrawHeight;
  if (!board || w <= 0 || h <= 0 || CutHeld.Width != DrawWidth || CutHeld.Height != DrawHeight ||
      mask.size() < static_cast<std::size_t>(w * h) || board->Width <= 0 || board->Height <= 0)
    return true;
  if (OptionFlags & kNoStraightSplit) return true;
  SelectPart(nullptr);
  const TSplitLine line = LineOf(Pressed.PressPoint, Pressed.ReleasePoint);
  const std::int64_t bw = board->Width, bh = board->Height;
  const int page = board->CurPage;
  TObjRef alive = board;

  std::vector<TSplitPart> parts;
  for (const TObjRef& ref : PageChildren(board)) {
    TSplitPart entry{ref, {}, ref->GetZOrder(-1), false};
    ref->CalcBounds(board, 1, 1, &entry.Record);
    parts.push_back(entry);
  }
  bool movableCrossed = false;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      if (mask[static_cast<std::size_t>(y * w + x)] < kPathByte) continue;
      // Each stroke pixel is mapped to board units centred on the page, then into part-local
      // coordinates by the inverse transform. For example, w 800, bw 400 and x 600 give bx 100. A
      // part counts as crossed when the point falls strictly inside its half-size box.
      const double bx = static_cast<double>((x - w / 2) * bw / w), by = static_cast<double>((y - h / 2) * bh / h);
      for (TSplitPart& p : parts) {
        TObj* part = p.Part.Get();
        if (p.Crossed || !part || !MovableDragMode(PartDragMode(*part))) continue;
        const TPartTransform& t = p.Record;
        const double u = t.ia * bx + t.ib * by + t.ic, v = t.id * bx + t.ie * by + t.if_;
        if (!(-part->Width / 2.0 < u && u < part->Width / 2.0 && -part->Height / 2.0 < v && v < part->Height / 2.0))
          continue;
        p.Crossed = true;
        // Once a part with drag mode 4 or lower is crossed, crossed parts with higher modes are
        // left whole (see below).
        if (PartDragMode(*part) <= 4) movableCrossed = true;
      }
    }

  bool anyCrossed = false;
  TObjRef first;
  int offset = 0;
  for (TSplitPart& p : parts) {
    TObj* part = p.Part.Get();
    if (!p.Crossed || !part) continue;
    anyCrossed = true;
    if (PartDragMode(*part) > 4 && movableCrossed) continue;
    const TPartTransform& t = p.Record;
    // The render scale comes from the inverse transform and is never below 1. The halves get scale
    // 1 / sx and 1 / sy, so their board size matches.
    const double sx = std::max({1.0, std::fabs(t.ia), std::fabs(t.id)});
    const double sy = std::max({1.0, std::fabs(t.ib), std::fabs(t.ie)});
    TRect r = part->GetUnionBounds(board, sx, sy, false);
    r = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    if (r.IsEmpty() || std::int64_t{r.Width()} * r.Height() > kMaxSplitPixels) continue;
    TImg n(r);
    if (!n.HasPixels()) continue;
    // The part is drawn even if hidden, and its flag is restored only if the part still exists
    // after drawing.
    const bool wasHidden = part->Hidden;
    part->Hidden = false;
    part->DrawExcept(board, n, -1, sx, sy);
    if (p.Part) part->Hidden = wasHidden;
    TImg q(n);
    if (!q.HasPixels()) continue;
    // n keeps the N side and q keeps the P side. Each box starts inverted, and so empty, and grows
    // over its opaque pixels. The line is scaled by sx and sy to match render pixels.
    TRect nBox{r.right, r.bottom, r.left, r.top}, pBox = nBox;
    const auto grow = [](TRect& box, std::int32_t x, std::int32_t y) {
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    };
    for (std::int32_t y = r.top; y < r.bottom; ++y)
      for (std::int32_t x = r.left; x < r.right; ++x) {
        const std::int64_t at = static_cast<std::int64_t>(y - r.top) * n.Width + (x - r.left);
        if (-line.Sin * (x - line.X0 * sx) + line.Cos * (y - line.Y0 * sy) < 0) {
          q.Pixels[at] = 0;
          if (n.Pixels[at] >> 24) grow(nBox, x, y);
        } else {
          n.Pixels[at] = 0;
          if (q.Pixels[at] >> 24) grow(pBox, x, y);
        }
      }
    const std::string name = part->Name;
    // The settings copy is taken before deletion so that the halves can inherit Source and the
    // settings block. Deleting may free the board, which alive detects.
    std::unique_ptr<TObj> settings(TObj::CreateCopy(board, part, false, -2));
    part->DeleteFromPage(page, nullptr);
    if (!alive) break;
    const int z = p.Stacking;
    // The N half is made first and then the P half. offset rises once per half made and falls once
    // per part, so a part split into two halves pushes the parts after it up one place in z order.
    for (const auto& [image, box] : {std::pair<TImg*, TRect>{&n, nBox}, std::pair<TImg*, TRect>{&q, pBox}}) {
      if (box.IsEmpty()) continue;
      std::unique_ptr<TImg> half = Cropped(*image, box);
      if (!half) continue;
      TObjRef made = new TObj(board, board->MakeUniqueName(name, false), kKindImage, page);
      TObj* halfPart = made.Get();
      if (!halfPart) continue;
      halfPart->SetSize(half->Width, half->Height, nullptr);
      if (made) halfPart->SetScaleX(1 / sx);
      if (made) halfPart->SetScaleY(1 / sy);
      if (made) halfPart->SetX((box.left + box.right) * 0.5 / sx);
      // Y is negated because render rows grow downwards while SetY takes the opposite sign.
      if (made) halfPart->SetY((box.top + box.bottom) * -0.5 / sy);
      if (made && halfPart->TypeData) halfPart->TypeData->SetFrameImage(0, half.get(), nullptr);
      if (!made) continue;
      if (settings) {
        halfPart->Source = settings->Source;
        halfPart->CopySettingsBlock(*settings);
      }
      halfPart->RunFlags |= kRunShown;
      ProgramHost().CompilePart(halfPart, true);
      if (made && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, halfPart, -1, nullptr);
      if (made) halfPart->SetZOrder(page, z + offset, nullptr);
      ++offset;
      if (!first) first = made;
    }
    --offset;
  }
  if (!alive) return anyCrossed;
  if (TObj* made = first.Get()) {
    if (made->Parent) ProgramHost().RecompileReferrers(made->Parent);
    UpdateCutterTint();
    if (first) SelectPart(first.Get());
    BoardPresenter().SetPartsChanged();
  }
  // The page is split only when no part was crossed and the board is still alive and current.
  if (!anyCrossed && alive && BoardPart == board) SplitPageAlongLine(mask);
  return anyCrossed;
}

namespace {

// One side of a page split: the parts wholly on it, its share of the page
// rendered and of the drawing, and the part made of them.
struct TPageSide {
  std::vector<TObjRef> Listed;
  std::unique_ptr<TImg> Page;
  std::unique_ptr<TImg> Drawing;
  TObjRef Made;
};

// The part holding one side: the page's share as its picture, the drawing's
// share as a child (or as its picture when nothing else is there), the
// parts wholly on the side as fixed children.
void MakeSidePart(TObj* board, TPageSide& side, double sx, double sy, std::vector<TObj*>& relinks) {
  // Nothing is made for a side with no listed parts and transparent shares. Listed parts become
  // fixed children whose positions and scales are multiplied by sx and sy, undoing the parent's 1
  // / sx and 1 / sy.
  const bool pageShown = !IsImageTransparent(*side.Page), drawingShown = !IsImageTransparent(*side.Drawing);
  if (side.Listed.empty() && !pageShown && !drawingShown) return;
  const int page = board->CurPage;
  TObjRef made = new TObj(board, "Image", kKindImage, page);
  TObj* part = made.Get();
  if (!part) return;
  part->SetSize(side.Page->Width, side.Page->Height, nullptr);
  if (made) part->SetScaleX(1 / sx);
  if (made) part->SetScaleY(1 / sy);
  if (!made) return;
  part->MouseFlags = kDragMovable;
  part->RunFlags |= kRunShown;
  if (part->TypeData) part->TypeData->SetFrameImage(part->CurPage, side.Page.get(), nullptr);
  for (const TObjRef& ref : side.Listed) {
    TObj* source = ref.Get();
    if (!source || !made) continue;
    TObjRef copy = TObj::CreateCopy(part, source, true, part->CurPage);
    if (!copy) continue;
    copy->MouseFlags = 0;
    copy->X *= sx, copy->Y *= sy, copy->ScaleX *= sx, copy->ScaleY *= sy;
    relinks.push_back(source);
    relinks.push_back(copy.Get());
    copy->ApplyX(true, nullptr);
    if (copy) copy->ApplyY(true, nullptr);
    if (copy) copy->ApplyScaleX(true, nullptr);
    if (copy) copy->ApplyScaleY(true, nullptr);
  }
  if (!made) return;
  if (drawingShown) {
    TObj* holder = part;
    // The drawing gets its own child only when the side holds anything else; otherwise it becomes
    // the part's picture. Bounds are then trimmed to content.
    if (!side.Listed.empty() || pageShown) holder = new TObj(part, "Image", kKindImage, part->CurPage);
    TObjRef held = holder;
    if (holder != part) holder->SetSize(side.Drawing->Width, side.Drawing->Height, nullptr);
    if (held && holder->TypeData) holder->TypeData->SetFrameImage(holder->CurPage, side.Drawing.get(), nullptr);
    if (held) holder->SetBoundsRect(holder->GetContentRect(false), nullptr);
  }
  if (made) part->SetBoundsRect(part->GetContentRect(true), nullptr);
  side.Made = made;
}

}  // namespace

bool TTmExeDM::SplitPageAlongLine(const std::vector<std::uint8_t>& mask) {
  TObj* board = BoardPart;
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  // Strokes shorter than a third of the client area in both directions are ignored. A snapshot is
  // saved before the drawing is changed.
  if (std::fabs(Pressed.PressPoint.x - Pressed.ReleasePoint.x) < view.ClientW / 3 &&
      std::fabs(Pressed.PressPoint.y - Pressed.ReleasePoint.y) < view.ClientH / 3)
    return true;
  const std::int32_t w = DrawWidth, h = DrawHeight;
  if (!board || !DrawBuffer || w <= 0 || h <= 0 || board->Width <= 0 || board->Height <= 0 ||
      mask.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return true;
  TObjRef alive = board;
  SaveDrawSnapshot();
  SelectPart(nullptr);
  const double sx = static_cast<double>(w) / board->Width, sy = static_cast<double>(h) / board->Height;
  // For example, w 801 gives left -400 and right 401.
  const TRect centred{-(w / 2), -(h / 2), w - w / 2, h - h / 2};
  const TSplitLine line = LineOf(Pressed.PressPoint, Pressed.ReleasePoint);
  const int page = board->CurPage;

  TPageSide sides[2];  // 0 the P side, 1 the N side
  sides[0].Page = std::make_unique<TImg>(centred);
  sides[1].Page = std::make_unique<TImg>(centred);
  sides[0].Drawing = std::make_unique<TImg>(TRect{0, 0, w, h});
  sides[1].Drawing = std::make_unique<TImg>(TRect{0, 0, w, h});
  for (const TPageSide& side : sides)
    if (!side.Page->HasPixels() || !side.Drawing->HasPixels()) return true;
  {
    THiddenHold hold;
    for (const TObjRef& ref : PageChildren(board)) {
      TObj* part = ref.Get();
      if (PartDragMode(*part) == kDragBackdropPicture) {
        hold.Hide(part);
        continue;
      }
      double xs[4], ys[4];
      part->GetCornerPoints(board, xs, ys);
      int positive = 0;
      for (int i = 0; i < 4; ++i) positive += line.Side(xs[i], ys[i]) >= 0 ? 1 : 0;
      // Parts with all four corners on one side are listed for that side and hidden from the
      // render, to be copied whole. Straddling parts are rendered into the page image.
      if (positive == 4 || positive == 0) {
        sides[positive == 4 ? 0 : 1].Listed.push_back(ref);
        hold.Hide(part);
      }
    }
    const bool offscreen = OffscreenRender;
    OffscreenRender = true;
    board->DrawExcept(board, *sides[0].Page, -1, sx, sy);
    OffscreenRender = offscreen;
  }
  if (!alive) return true;

  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      const std::int64_t at = y * w + x;
      // Drawing pixels without both low mask bits set are cleared and marked changed. The opaque
      // ones move into the P drawing.
      if ((mask[static_cast<std::size_t>(at)] & 3) == 3) continue;
      const std::uint8_t c = DrawBuffer[at];
      DrawBuffer[at] = 0;
      changed[at] = 1;
      if (LayerAlpha(c) == 0) continue;
      sides[0].Drawing->Pixels[at] = LayerArgb(c);
    }
  DrawingChanged = 1;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      const std::int64_t at = y * w + x;
      // Pixels on the N side of the line are swapped into sides[1], which leaves sides[0] with the
      // P side only.
      if (line.Side((x + centred.left) / sx, (y + centred.top) / sy) < 0) {
        std::swap(sides[0].Page->Pixels[at], sides[1].Page->Pixels[at]);
      }
      if (line.Side((x - w / 2) / sx, (y - h / 2) / sy) < 0) {
        std::swap(sides[0].Drawing->Pixels[at], sides[1].Drawing->Pixels[at]);
      }
    }

  // relinks holds (source, copy) pairs. Sources with connectors are announced before their
  // connectors are relinked onto the copies.
  std::vector<TObj*> relinks;
  for (TPageSide& side : sides)
    if (alive) MakeSidePart(board, side, sx, sy, relinks);
  if (!alive) return true;
  for (std::size_t i = 0; i + 1 < relinks.size(); i += 2)
    if (!relinks[i]->Connectors.empty() && CommToBLinkF) CommToBLinkF->BeforeConnectorChange(relinks[i], nullptr);
  TObj::RelinkCopiedConnectors(relinks);
  for (const TPageSide& side : sides)
    for (const TObjRef& ref : side.Listed)
      if (TObj* part = ref.Get(); part && !part->IsOnOtherPage(page)) {
        part->Source.clear();
        ProgramHost().CompilePart(part, false);
      }
  for (const TPageSide& side : sides)
    for (const TObjRef& ref : side.Listed)
      if (TObj* part = ref.Get()) part->DeleteFromPage(page, nullptr);
  // The parts that crossed the line live on only in the rendered halves.
  std::vector<TObjRef> rest = PageChildren(board);
  // Deletion runs from the end of the list and stops if the board is freed.
  for (auto it = rest.rbegin(); it != rest.rend() && alive; ++it) {
    TObj* part = it->Get();
    if (!part || part == sides[0].Made.Get() || part == sides[1].Made.Get() ||
        PartDragMode(*part) == kDragBackdropPicture)
      continue;
    part->DeleteFromPage(page, nullptr);
  }
  if (!alive) return true;
  if (sides[0].Made || sides[1].Made) {
    if (CommToBLinkF) CommToBLinkF->NotifyDrawingChange(page, nullptr, nullptr, false);
    for (const TPageSide& side : sides) {
      TObj* part = side.Made.Get();
      if (!part) continue;
      PartVisibility().ResetPartTree(part);
      if (side.Made) PartAnimation().ChangePartPage(part, part->CurPage);
      if (side.Made) PartVisibility().ShowPart(part);
      if (side.Made && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, part, -1, nullptr);
    }
    UpdateCutterTint();
    // The P side's part is selected, or the N side's part when the P side made none.
    SelectPart(sides[0].Made ? sides[0].Made.Get() : sides[1].Made.Get());
  }
  BoardPresenter().SetPartsChanged();
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  return true;
}
