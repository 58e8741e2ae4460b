/*
 * Carries one scissors cut through steps that are called from outside. FindCandidates collects the
 * current page's children whose rendering meets the mask, together with their transforms. The
 * filters and density queries then narrow that list. CutBackground, CutCandidates and AddDrawing
 * draw into the shared Compose picture and move the extracted pieces into Pieces. MakePart must
 * come after them, since it may take over Compose's memory and it empties Pieces.
 * RemoveCopiedSources uses the source/copy pairs gathered in Relinks. TObjRef handles are tested
 * again after each call that may delete a part.
 */
#include "board/cut/CutJob.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "board/EngineHost.h"
#include "board/ScreenUnderBoard.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "model/PartTreeHosts.h"
#include "parts/ImageObjData.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"

namespace {

// Pictures rendered for the cut are refused beyond this many pixels.
constexpr std::int64_t kMaxRenderPixels = std::int64_t{1} << 26;
// Page background kinds.
constexpr int kBackdropDesktop = 1;
// The mouse-drag mode of a page's frozen backdrop picture.
constexpr int kBackdropPictureDrag = 7;

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

bool Renderable(const TRect& r) {
  // The product is taken in 64 bits, so a wide and tall rect cannot overflow before it is compared
  // with the limit.
  return !r.IsEmpty() && std::int64_t{r.Width()} * r.Height() <= kMaxRenderPixels;
}

// The part and its shown children at scale 1 in its own pixels.
std::unique_ptr<TImg> RenderAlone(TObj* part) {
  // The answer is nullptr for empty or oversized bounds, or when allocation gave no pixels;
  // PartMeetsCut and PunchHole then do nothing.
  const TRect bounds = part->GetUnionBounds(part, 1, 1, false);
  if (!Renderable(bounds)) return nullptr;
  auto image = std::make_unique<TImg>(bounds);
  if (!image->HasPixels()) return nullptr;
  part->Draw(part, *image, -1, 1, 1);
  return image;
}

// The colour the transparent pixels of a piece keep: the board's paper, so
// that scaling blends nothing foreign into its edges.
std::uint32_t PaperColour(const TObj* board) { return ContainerFormat::BoardColour(board->GetPFile()) & 0xFFFFFF; }

}  // namespace

std::vector<TObjRef> PageChildren(const TObj* part) {
  std::vector<TObjRef> children;
  // A part with no state list for its current page gives an empty vector; states without a child
  // are skipped.
  if (const TStateList* states = part->StatesOf(part->CurPage))
    for (const auto& state : *states)
      if (state->Child) children.emplace_back(state->Child);
  return children;
}

bool PartShown(const TObj& part) { return (part.RunFlags & kRunShown) != 0; }

bool EntersCutDensityWalk(const TObj& part, const TObj* board) {
  return PartShown(part) && part.GetEffectiveAlpha(board) != 0;
}

bool AddsCutDensity(int kind) {
  return kind != kKindPen && kind != kKindPaint && kind != kKindFigure && kind != kKindRecord && kind != kKindSound &&
         kind != kKindMidi;
}

void RaiseCutDensity(const TPartTransform& record, double sx, double sy, double& maxX, double& maxY) {
  // Takes the larger magnitude of the two record entries times the plane scale; for example, ia
  // 0.5, id -2 and sx 1.5 give 3.
  const double x = std::max(std::fabs(record.ia), std::fabs(record.id)) * sx;
  const double y = std::max(std::fabs(record.ib), std::fabs(record.ie)) * sy;
  // A non-finite result, from infinite or NaN entries, leaves the maximum unchanged.
  if (std::isfinite(x)) maxX = std::max(maxX, x);
  if (std::isfinite(y)) maxY = std::max(maxY, y);
}
// The drag mode is the low four bits of MouseFlags.
int PartDragMode(const TObj& part) { return part.MouseFlags & 0x0F; }
bool MovableDragMode(int mode) { return mode >= 1 && mode <= 5; }

TScissorsHit PartMeetsCut(const TCutMask& mask, const TRect& rect, TObj* part, const TPartTransform& record,
                          std::int64_t* count) {
  // count is cleared first, so each early return reports zero.
  if (count) *count = 0;
  if (!part) return TScissorsHit::None;
  std::unique_ptr<TImg> picture = RenderAlone(part);
  if (!picture) return TScissorsHit::None;
  return ScissorsHitsPicture(mask, rect, *picture, record, count);
}

// Inherited is a detached copy made by CreateCopy, and this job owns it.
TCutJob::~TCutJob() { delete Inherited; }

void TCutJob::FindCandidates() {
  for (const TObjRef& ref : PageChildren(Board)) {
    TObj* part = ref.Get();
    if (!part) continue;
    TPartTransform record;
    // record is filled at the plane scales; intersecting with Centred limits the comparison to the
    // cut's area.
    part->CalcBounds(Board, PlaneX, PlaneY, &record);
    const TRect meet = IntersectRects(part->GetUnionBounds(Board, PlaneX, PlaneY, false), Centred);
    if (meet.IsEmpty()) continue;
    const TScissorsHit hit = PartMeetsCut(Mask, meet, part, record, nullptr);
    if (hit != TScissorsHit::None) Candidates.push_back({ref, hit, record});
  }
}

// Candidates keep page order, so the first match in page order is answered.
TObj* TCutJob::MovableWholePart() const {
  for (const TCandidate& c : Candidates)
    if (TObj* part = c.Part.Get();
        part && PartShown(*part) && c.Hit == TScissorsHit::PartInsideCut && MovableDragMode(PartDragMode(*part)))
      return part;
  return nullptr;
}

bool TCutJob::AnyMovableCandidate() const {
  return std::any_of(Candidates.begin(), Candidates.end(),
                     [](const TCandidate& c) { return c.Part && MovableDragMode(PartDragMode(*c.Part.Get())); });
}

void TCutJob::DropFixedCandidates() {
  // Candidates whose part is gone are dropped as well.
  std::erase_if(Candidates, [](const TCandidate& c) { return !c.Part || !MovableDragMode(PartDragMode(*c.Part.Get())); });
}

void TCutJob::RaiseCandidateDensities(const std::vector<std::uint8_t>& mask, double& maxX, double& maxY) {
  for (const TCandidate& candidate : Candidates) {
    TObj* part = candidate.Part.Get();
    // A hidden or fully transparent candidate adds nothing, and neither do its children.
    if (!part || !EntersCutDensityWalk(*part, Board)) continue;
    // The candidate is already known to meet the cut, so its record alone raises the maxima; only
    // its children are rendered, by the engine, inside mask and Centred.
    if (AddsCutDensity(part->Kind)) RaiseCutDensity(candidate.Record, PlaneX, PlaneY, maxX, maxY);
    for (const TObjRef& child : PageChildren(part))
      if (TObj* c = child.Get()) Engine.MaxPartScaleInRegion(c, PlaneX, PlaneY, mask, Centred, maxX, maxY);
  }
}

bool TCutJob::ScreenUnderBoard() const {
  return WindowState().TransparentBoard() && Board->GetPageBackground(Board->CurPage) == kBackdropDesktop;
}

void TCutJob::DrawScreenUnderBoard() {
  TScreenUnderBoard* host = ScreenUnderBoardHost();
  // The mask bounds are in DrawWidth x DrawHeight pixels and are scaled to board image pixels,
  // with truncation; for example, left 100 with BoardWidth 2000 and DrawWidth 1000 gives 200.
  const std::int64_t w = Engine.DrawWidth, h = Engine.DrawHeight;
  const TRect& o = Output;
  // With no host, or an empty draw or output size, nothing is drawn.
  if (!host || w <= 0 || h <= 0 || o.Width() <= 0 || o.Height() <= 0) return;
  // A page holding its frozen picture shows that, not the screen.
  if (const TStateList* states = Board->StatesOf(Board->CurPage))
    for (const auto& state : *states)
      if (state && state->Child && IsImageKind(state->Child->Kind) && PartDragMode(*state->Child) == kBackdropPictureDrag)
        return;
  // The mask bounds in the board image's pixels.
  const TRect area{static_cast<std::int32_t>(MaskBounds.left * Engine.BoardWidth / w),
                   static_cast<std::int32_t>(MaskBounds.top * Engine.BoardHeight / h),
                   static_cast<std::int32_t>(MaskBounds.right * Engine.BoardWidth / w),
                   static_cast<std::int32_t>(MaskBounds.bottom * Engine.BoardHeight / h)};
  // Truncation can collapse a small mask to nothing.
  if (area.Width() <= 0 || area.Height() <= 0) return;
  const std::unique_ptr<TImg> grab = host->GrabUnderBoard(area);
  if (!grab || !grab->HasPixels()) return;
  // Output pixels to grab pixels.
  const double a = static_cast<double>(area.Width()) / o.Width();
  const double e = static_cast<double>(area.Height()) / o.Height();
  // Maps an output pixel to a grab pixel: with area 200 wide and output 100 wide, a is 2, so
  // output x o.left + 10 reads grab x 20.
  const std::array<double, 6> t{a, 0, -a * o.left, 0, e, -e * o.top};
  // Within 1% of scale 1 the grab is sampled nearest-pixel, which avoids blurring a one-to-one
  // copy.
  const bool identity = std::abs(a - 1) < 0.01 && std::abs(e - 1) < 0.01;
  DrawImageTransformed(*grab, *Compose, Compose->Bounds, t, 255, -grab->Width / 2.0, -grab->Height / 2.0,
                       identity ? TSampling::Nearest : TSampling::Smooth);
}

void TCutJob::AddPiece(std::unique_ptr<TImg> piece) {
  // A null piece, where nothing was extracted, is dropped; an empty Whole marks a piece as an
  // image.
  if (piece) Pieces.push_back({std::move(piece), TObjRef()});
}

void TCutJob::CutBackground() {
  // This handle is tested before the board's picture is touched and before the change is
  // announced.
  TObjRef board = Board;
  Board->DrawSelf(Board, *Compose, Board->PagePos, Scale, Scale);
  if (ScreenUnderBoard()) DrawScreenUnderBoard();
  // Transparent pixels of the piece keep the paper colour, and Trim is passed on to the
  // extraction.
  std::unique_ptr<TImg> piece = ExtractCutPiece(Mask, *Compose, StepX, StepY, Trim, PaperColour(Board), Compose->Bounds);
  // This is decided before piece is moved away: a hole only goes into a shown image board, and not
  // on a tap or while a part is being hidden.
  const bool punch = piece && !HidingPart && !Tap && PartShown(*Board) && IsImageKind(Board->Kind);
  AddPiece(std::move(piece));
  TImageObjData* data = punch && board ? Board->GetTypeData<TImageObjData>() : nullptr;
  if (!data) return;
  const int page = Board->CurPage;
  // The board's current frame is read into a picture of the board's full size; with no frame
  // pixels, the picture stays as it was allocated.
  auto picture = std::make_unique<TImg>(Board->Width, Board->Height);
  if (!picture->HasPixels()) return;
  if (TVFile* frame = data->GetFramePixels(page, false)) ReadRawArea(*picture, frame, picture->Bounds);
  // old keeps the picture before the erase, for the change notification.
  const TImg old(*picture);
  TPartTransform record;
  Board->CalcBounds(Board, 1, 1, &record);
  picture = EraseCutFromImage(Mask, std::move(picture), MaskBounds, record, Board->Width, Board->Height, false);
  data->SetFrameImage(page, picture.get(), nullptr);
  if (board && CommToBLinkF) CommToBLinkF->NotifyPartImageChange(Board, picture.get(), page, nullptr, &old);
}

void TCutJob::RememberInheritedSettings() {
  if (Candidates.empty()) return;
  // When any candidate lies wholly inside the cut, it moves across whole, and no settings are
  // inherited.
  if (std::any_of(Candidates.begin(), Candidates.end(),
                  [](const TCandidate& c) { return c.Hit == TScissorsHit::PartInsideCut; }))
    return;
  TObj* first = Candidates.front().Part.Get();
  // Only a named first candidate is copied; the copy stays detached and is deleted by the
  // destructor.
  if (first && !first->Name.empty()) Inherited = TObj::CreateCopy(Board, first, false, -2);
}

void TCutJob::PunchHole(TObj* part) {
  // ConvertToType and the child deletions may delete the part, so alive is tested after each of
  // them.
  TObjRef alive = part;
  std::unique_ptr<TImg> picture = RenderAlone(part);
  if (!picture) return;
  // A part that is not an image becomes one, so that the erased picture can be stored as its
  // frame.
  if (!IsImageKind(part->Kind)) part->ConvertToType(kKindImage, nullptr);
  if (!alive) return;
  // The rendering holds the children: they leave the part's page.
  const std::vector<TObjRef> children = PageChildren(part);
  // Children are removed from last to first, and the loop stops once the part is gone.
  for (auto it = children.rbegin(); it != children.rend() && alive; ++it)
    if (TObj* child = it->Get()) child->DeleteFromPage(part->CurPage, nullptr);
  if (!alive) return;
  TPartTransform record;
  part->CalcBounds(Board, 1, 1, &record);
  // Only a part with a single page is deleted when the erase leaves it fully transparent; a part
  // with more pages keeps them.
  const bool single = part->PageCount() == 1;
  picture = EraseCutFromImage(Mask, std::move(picture), MaskBounds, record, Board->Width, Board->Height, single);
  if (IsImageTransparent(*picture) && single) {
    if (part->Parent) part->DeleteFromPage(part->Parent->CurPage, nullptr);
    return;
  }
  // The snapshot taken before the change goes to NotifyPartReplace and is deleted afterwards.
  TObj* before = TObj::CreateCopy(Board, part, false, -2);
  // The part's bounds are changed only when the erased picture's size differs.
  if (picture->Width != part->Width || picture->Height != part->Height) part->SetBoundsRect(picture->Bounds, nullptr);
  if (alive && part->TypeData) part->TypeData->SetFrameImage(part->CurPage, picture.get(), nullptr);
  if (alive && CommToBLinkF) CommToBLinkF->NotifyPartReplace(before, part, -1, nullptr);
  delete before;
}

void TCutJob::CutCandidates() {
  const bool anyWhole = std::any_of(Candidates.begin(), Candidates.end(),
                                    [](const TCandidate& c) { return c.Hit == TScissorsHit::PartInsideCut; });
  const int page = Board->CurPage;
  for (const TCandidate& candidate : Candidates) {
    TObj* part = candidate.Part.Get();
    if (!part) continue;
    const TScissorsHit hit = candidate.Hit;
    // A partly cut board child that IsOnOtherPage reports for this page stays as it is; a copy on
    // this page is cut in its place, and the pair is recorded in Relinks.
    if (hit != TScissorsHit::PartInsideCut && part->Parent == Board && part->IsOnOtherPage(page)) {
      // The other pages keep the part; this page cuts a copy of it.
      TObjRef copy = TObj::CreateCopy(Board, part, true, page);
      if (!copy) continue;
      // The copy takes the original's z-order on this page.
      copy->SetZOrder(page, part->GetZOrder(page), nullptr);
      Relinks.emplace_back(part);
      Relinks.push_back(copy);
      if (copy && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, copy.Get(), -1, nullptr);
      part = copy.Get();
      if (!part) continue;
    }
    TObjRef alive = part;
    // Parts the cut goes through lose their connectors; parts wholly inside keep them.
    if (hit == TScissorsHit::CutInsidePart || hit == TScissorsHit::Overlap) part->DeleteConnector(-1, nullptr);
    if (!alive) continue;
    // A part wholly inside the cut becomes a whole piece, which MakePart copies instead of cutting
    // its pixels.
    if (anyWhole && hit == TScissorsHit::PartInsideCut) {
      Pieces.push_back({nullptr, alive});
      continue;
    }
    part->Draw(Board, *Compose, -1, Scale, Scale);
    // Only where the part was drawn can the piece hold anything.
    TRect drawn = part->GetUnionBounds(Board, Scale, Scale, false);
    // The drawn bounds are widened by 2 pixels on each side; for example, {10, 10, 50, 50} becomes
    // {8, 8, 52, 52}.
    drawn = {drawn.left - 2, drawn.top - 2, drawn.right + 2, drawn.bottom + 2};
    std::unique_ptr<TImg> piece = ExtractCutPiece(Mask, *Compose, StepX, StepY, Trim, PaperColour(Board), drawn);
    if (!piece) continue;
    AddPiece(std::move(piece));
    const int drag = PartDragMode(*part);
    // A hole is punched only for drag modes 1 to 5 (nonzero and below 6), in a shown part, and not
    // on a tap.
    if (alive && drag != 0 && drag < 6 && !Tap && PartShown(*part)) PunchHole(part);
  }
}

namespace {

// r moved by (dx, dy).
TRect Shifted(const TRect& r, std::int32_t dx, std::int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The boxes of compose pixels (compose coordinates) whose samples of the
// drawing's picture (plane, its bounds), scaled to the compose, can meet the
// bands' ink, one per band of rows: boxes sharing a row are united.
std::vector<TRect> DrawingAreas(const TImg& compose, const TRect& plane, std::span<const TCutJob::TDrawingBand> bands) {
  const TRect centredA = CentredBox(compose.Width, compose.Height);
  const TRect centredD = CentredBox(plane.Width(), plane.Height());
  // kx is plane pixels per compose pixel; a plane 400 wide on a compose 200 wide gives 2, and ink
  // from x 40 to 80 gives the compose box floor(38 / 2) - 2 = 17 to ceil(82 / 2) + 2 = 43.
  const double kx = static_cast<double>(plane.Width()) / compose.Width;
  const double ky = static_cast<double>(plane.Height()) / compose.Height;
  // A bilinear sample reads the drawing pixels next to its position: two
  // pixels of margin on either side, and two more after the scaling.
  constexpr double kReach = 2;
  // Values are clamped before the cast, so extreme positions cannot overflow int32.
  const auto to = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); };
  std::vector<TRect> areas;
  for (const TCutJob::TDrawingBand& band : bands) {
    const TRect d = Shifted(band.Inked, centredD.left - plane.left, centredD.top - plane.top);
    const TRect c{to(std::floor((d.left - kReach) / kx) - kReach), to(std::floor((d.top - kReach) / ky) - kReach),
                  to(std::ceil((d.right + kReach) / kx) + kReach), to(std::ceil((d.bottom + kReach) / ky) + kReach)};
    const TRect r = IntersectRects(Shifted(c, compose.Bounds.left - centredA.left, compose.Bounds.top - centredA.top),
                                   compose.Bounds);
    if (r.IsEmpty()) continue;
    // Bands run from the top and share no row, so a box that starts above the previous box's
    // bottom overlaps its rows and is united with it; otherwise a new area starts.
    if (!areas.empty() && r.top < areas.back().bottom)
      areas.back() = UniteRects(areas.back(), r);
    else
      areas.push_back(r);
  }
  return areas;
}

}  // namespace

void TCutJob::AddDrawing(const TRect& plane, std::span<const TDrawingBand> bands) {
  TImg& a = *Compose;
  if (a.Width <= 0 || a.Height <= 0 || plane.IsEmpty() || bands.empty()) return;
  // Only around the ink does the drawing change the composition; but pixels
  // off the plane stay in the composition after each piece, and the drawing's
  // piece takes them too, wherever they lie.
  std::vector<TRect> areas = DrawingAreas(a, plane, bands);
  // When the mask steps may leave the plane, the whole composition becomes the single area.
  if (!CutStepsStayOnPlane(Mask, a.Bounds, StepX, StepY)) areas.assign(1, a.Bounds);
  // The picture of the whole plane rectangle is scaled onto the whole
  // composition, both centred; each band keeps its place in that picture.
  const TRect keptA = a.Bounds;
  // Compose's bounds are centred for the drawing and restored afterwards, so the transform needs
  // no translation.
  a.Bounds = CentredBox(a.Width, a.Height);
  const TRect centredD = CentredBox(plane.Width(), plane.Height());
  // This is a pure scale from compose pixels to plane pixels; both pictures are centred, so the
  // offsets are 0.
  const std::array<double, 6> m{static_cast<double>(plane.Width()) / a.Width, 0, 0, 0,
                                static_cast<double>(plane.Height()) / a.Height, 0};
  for (const TDrawingBand& band : bands) {
    if (!band.Image) continue;
    TImg& d = *band.Image;
    const TRect keptD = d.Bounds;
    // The band's bounds are moved into centred plane coordinates for the draw and put back
    // afterwards.
    d.Bounds = Shifted(keptD, centredD.left - plane.left, centredD.top - plane.top);
    // Only the rows the band's picture reaches are drawn.
    DrawImageTransformed(d, a, a.Bounds, m, 255, 0, 0);
    d.Bounds = keptD;
  }
  a.Bounds = keptA;
  AddPiece(ExtractCutPiece(Mask, a, StepX, StepY, Trim, PaperColour(Board), areas));
}

TRect TCutJob::PiecesUnion() {
  TRect u;
  for (const TPiece& piece : Pieces) {
    if (piece.Image)
      u = UniteRects(u, piece.Image->Bounds);
    else if (TObj* whole = piece.Whole.Get())
      u = UniteRects(u, whole->GetUnionBounds(Board, Scale, Scale, false));
  }
  return u;
}

TObjRef TCutJob::MakePart() {
  const double s = Scale;
  // The new image part goes onto the board's current page.
  TObjRef made = new TObj(Board, "Image", kKindImage, Board->CurPage);
  TObj* n = made.Get();
  if (!n) return made;
  if (Inherited) {
    n->Source = Inherited->Source;
    n->CopySettingsBlock(*Inherited);
  }
  const TRect& o = Output;
  // The part is at least 32 x 32 pixels.
  n->SetSize(std::max(o.Width(), 32), std::max(o.Height(), 32), nullptr);
  // For example, Output {0, 0, 100, 60} with Scale 2 gives X 25, Y -15 and scale 0.5.
  if (made) n->SetX((o.left + o.Width() / 2) / s);
  if (made) n->SetY(-(o.top + o.Height() / 2) / s);
  if (made) n->SetScaleX(1 / s);
  if (made) n->SetScaleY(1 / s);
  if (!made) return made;
  // Every piece is out of the composition by now: its memory, cleared,
  // becomes the new part's picture when it covers the same pixels, rather
  // than fresh memory of the same size.
  std::unique_ptr<TImg> b;
  // Compose is reused only when it has pixels and its bounds and area both equal Output.
  if (Compose && Compose->HasPixels() && Compose->Bounds == o && Compose->Area == o) {
    b = std::move(Compose);
    b->Fill(0);
  } else {
    b = std::make_unique<TImg>(o);
  }
  for (std::size_t i = 0; i < Pieces.size() && made; ++i) {
    TPiece& piece = Pieces[i];
    // A first image piece is drawn into b, which becomes frame 0 of the new part; the other image
    // pieces become child parts.
    if (i == 0 && piece.Image) {
      piece.Image->DrawTo(*b, piece.Image->Bounds, 255);
      if (n->TypeData) n->TypeData->SetFrameImage(0, b.get(), nullptr);
    } else if (piece.Image) {
      const TImg& p = *piece.Image;
      TObjRef child = new TObj(n, "Image", kKindImage, n->CurPage);
      if (!child) continue;
      child->SetSize(p.Width, p.Height, nullptr);
      // A child's position is its piece centre in board units minus the parent's position, times
      // s, because the parent is scaled by 1 / s.
      if (child) child->SetX(((p.Bounds.left + p.Width / 2.0) / s - n->X) * s);
      if (child) child->SetY((-(p.Bounds.top + p.Height / 2.0) / s - n->Y) * s);
      if (child && child->TypeData) child->TypeData->SetFrameImage(0, piece.Image.get(), nullptr);
      // MouseFlags 0 gives drag mode 0, so child pieces are fixed.
      if (child) child->MouseFlags = 0;
    } else if (TObj* whole = piece.Whole.Get()) {
      TObjRef copy = TObj::CreateCopy(n, whole, true, n->CurPage);
      if (!copy) continue;
      copy->SetX((whole->X - n->X) * s);
      if (copy) copy->SetY((whole->Y - n->Y) * s);
      // The copy's scales are multiplied by s, which undoes the parent's 1 / s.
      if (copy) copy->SetScaleX(whole->GetLocalScaleX() * s);
      if (copy) copy->SetScaleY(whole->GetLocalScaleY() * s);
      if (!copy) continue;
      copy->MouseFlags = 0;
      // Movable whole parts are recorded as source and copy, so their connectors can move and the
      // source can leave the page.
      if (MovableDragMode(PartDragMode(*whole))) {
        Relinks.emplace_back(whole);
        Relinks.push_back(copy);
      }
    }
  }
  // The piece images have been drawn or handed over, so the list is emptied.
  Pieces.clear();
  return made;
}

void TCutJob::RemoveCopiedSources() {
  // Without RemoveSources, no connector is relinked and no source is removed.
  if (!RemoveSources) Relinks.clear();
  if (Relinks.empty()) return;
  std::vector<TObj*> pairs;
  // The entries are taken two at a time; a trailing unpaired entry is ignored, and pairs with a
  // deleted member are skipped.
  for (std::size_t i = 0; i + 1 < Relinks.size(); i += 2) {
    TObj* source = Relinks[i].Get();
    TObj* copy = Relinks[i + 1].Get();
    if (!source || !copy) continue;
    // Connector changes are announced for each source with connectors before
    // RelinkCopiedConnectors runs.
    if (!source->Connectors.empty() && CommToBLinkF) CommToBLinkF->BeforeConnectorChange(source, nullptr);
    pairs.push_back(source);
    pairs.push_back(copy);
  }
  TObj::RelinkCopiedConnectors(pairs);
  // Pairs are walked from the last one; a source that IsOnOtherPage reports for its parent's
  // current page is skipped, and the others lose their Source and are compiled again.
  for (std::size_t i = Relinks.size(); i >= 2; i -= 2) {
    TObj* source = Relinks[i - 2].Get();
    if (!source || !source->Parent || source->IsOnOtherPage(source->Parent->CurPage)) continue;
    source->Source.clear();
    ProgramHost().CompilePart(source, false);
  }
  // Each remaining source leaves its parent's current page, last pair first.
  for (std::size_t i = Relinks.size(); i >= 2; i -= 2)
    if (TObj* source = Relinks[i - 2].Get(); source && source->Parent)
      source->DeleteFromPage(source->Parent->CurPage, nullptr);
  Relinks.clear();
}
