// Pages of one part copied into another: with their backgrounds, the
// children shown on them and, for the board, the pen drawing; and the
// placement codes that add a part's pages as pages.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/MainForRun.h"
#include "app/PartPlacement.h"
#include "app/Placement.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "storage/ContainerFormat.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Drag mode of a page background made an image part.
constexpr std::uint8_t kPageBackgroundPart = 7;
// A layer within this much of the board's proportions is left as it is.
constexpr double kAspectTolerance = 1.01;

// Both the plain and the compressed image kinds count as images.
bool IsImage(const TObj* part) { return part->Kind == kKindImage || part->Kind == kKindImageCompressed; }

// A prefix test: the name starts with kDrawImageName.
bool IsDrawImage(const TObj* part) { return part->Name.rfind(kDrawImageName, 0) == 0; }

// Whether no page of the part can show a picture of its own: every stored
// frame of an image part is transparent (an empty frame shows the one
// before it).
bool ShowsNoPicture(TObj* part) {
  // A part that is not an image, or has no image data, counts as able to show a picture. An image
  // part with no frames counts as showing none.
  auto* image = IsImage(part) ? part->GetTypeData<TImageObjData>() : nullptr;
  if (!image) return false;
  for (int n = 0; n < image->FrameCount(); ++n)
    if (!image->IsTransparentFrame(n)) return false;
  return true;
}

// A new state on a page of the target taken from the source's state.
void TakeScaled(TObjPageState& to, const TObjPageState& from, double sx, double sy) {
  // Alpha, angle and page position carry over unchanged, while position and scale are multiplied.
  // For example, with sx 0.5, X 100 becomes 50 and ScaleX 2 becomes 1.
  to.Alpha = from.Alpha;
  to.Angle = from.Angle;
  to.PagePos = from.PagePos;
  to.X = from.X * sx;
  to.Y = from.Y * sy;
  to.ScaleX = from.ScaleX * sx;
  to.ScaleY = from.ScaleY * sy;
}

// The layer widened or heightened, centred, to the board's proportions.
std::vector<std::uint8_t> FitToAspect(std::vector<std::uint8_t> layer, std::int32_t& w, std::int32_t& h,
                                      double boardAspect) {
  // Example: a 400x300 layer (aspect 1.333) on a 16:9 board (1.778). Since 1.778 exceeds
  // 1.333*1.01, the width becomes 400*1.778/1.333, about 533, while the height stays 300.
  const double aspect = static_cast<double>(w) / h;
  std::int32_t nw = w, nh = h;
  if (boardAspect > aspect * kAspectTolerance)
    nw = static_cast<std::int32_t>(w * boardAspect / aspect);
  else if (boardAspect * kAspectTolerance < aspect)
    nh = static_cast<std::int32_t>(h * aspect / boardAspect);
  // The layer is returned untouched when it is within tolerance, or when the fitted size would
  // pass kMaxDrawLayerSide.
  if ((nw == w && nh == h) || nw > kMaxDrawLayerSide || nh > kMaxDrawLayerSide) return layer;
  std::vector<std::uint8_t> fitted(static_cast<std::size_t>(nw) * (nh + 2), 0);
  // The layer is centred in the zero-filled buffer. An odd difference leaves the extra column or
  // row on the right or bottom; in the example above, ox is 66.
  const std::int32_t ox = (nw - w) / 2, oy = (nh - h) / 2;
  for (std::int32_t y = 0; y < h; ++y)
    std::copy_n(layer.data() + static_cast<std::size_t>(y) * w, w,
                fitted.data() + static_cast<std::size_t>(y + oy) * nw + ox);
  // The new size goes back through the references, so the caller encodes the fitted dimensions.
  w = nw, h = nh;
  return fitted;
}

}  // namespace

int TPartPlacement::CopyPageRange(TObj* target, TObj* source, int first, int last, double sx, double sy,
                                int transparency, bool skipDrawImages) {
  // Returns the number of pages added; a null part adds none.
  if (!target || !source) return 0;
  // The references are checked after each call that can run other code. Once either part is gone,
  // the copying stops.
  TObjRef targetRef = target, sourceRef = source;
  const bool toRoot = target == target->Root && target == Main.ShownBoard();
  const bool toFigure = target->Kind == kKindFigure;
  // Pages of a part copied into itself: its children get states on the new
  // pages instead of copies.
  const bool samePart = target == source;
  // New pages go right after the current page, clamped to the page range. A CurPage of -1 inserts
  // at 0, and one past the end appends.
  const int start = std::clamp(target->CurPage + 1, 0, target->PageCount());
  int index = start;
  std::map<const TObj*, TObjRef> copies;
  int added = 0;
  // A source without a picture gives no page a background: nothing to draw.
  const bool backgrounds = IsImage(target) && source->Width > 0 && source->Height > 0 && !ShowsNoPicture(source);
  for (int p = first; p <= last && targetRef && sourceRef; ++p) {
    // Page ids stop being unique past the limit.
    if (target->PageCount() >= kMaxPageCount) break;
    // Where the source's page p stands now: in a part copied into itself the
    // pages after the insertion point have moved up by the pages added.
    int from = samePart && p >= start ? p + added : p;
    const std::string name = source->GetPageName(from);
    const int time = source->GetPageTime(from);
    const std::uint32_t effect = source->GetPageEffectAt(from);
    const int id = target->NewPageId();
    // Paired with AfterPageOrderChange at the end of each page, with the same new id.
    if (CommToBLinkF) CommToBLinkF->BeforePageOrderChange(target, kNoPage, id, nullptr);
    if (!targetRef) break;
    target->InsertPage(index, name, id);
    // With from 3 and index 3, the insertion pushes the source page to 4.
    if (samePart && from >= index) ++from;
    target->SetPageTime(index, time);
    target->SetPageEffect(index, effect);
    target->SetPagePosition(index);
    if (!targetRef || !sourceRef) break;

    if (backgrounds) {
      // On the shown board the background is drawn at the source's own size and scaled through the
      // new part's ScaleX and ScaleY. In every other case it is drawn already scaled to the
      // target's size.
      const bool sameSize = toRoot;
      TImg background(sameSize ? source->Width : target->Width, sameSize ? source->Height : target->Height);
      if (background.HasPixels()) {
        background.Fill(0);
        source->DrawSelf(source, background, from, sameSize ? 1 : sx, sameSize ? 1 : sy);
        // Colours near the target file's board colour are made transparent to the given degree.
        if (transparency) MakeBackgroundTransparent(background, transparency, ContainerFormat::BoardColour(target->GetPFile()));
        // A fully transparent background adds nothing to the page.
        if (!IsImageTransparent(background)) {
          if (toRoot) {
            // On the board, the background becomes an image child on the new page, marked by
            // kPageBackgroundPart.
            auto* image = new TObj(target, "Image", kKindImage, index);
            image->Width = background.Width, image->Height = background.Height;
            if (image->TypeData) image->TypeData->SetFrameImage(0, &background, nullptr);
            image->ScaleX = sx, image->ScaleY = sy;
            if (TObjPageState* state = image->GetPageState(index)) state->ScaleX = sx, state->ScaleY = sy;
            image->MouseFlags = kPageBackgroundPart;
          } else if (target->TypeData) {
            const TImg old(target->Width, target->Height);
            target->TypeData->SetFrameImage(index, &background, nullptr);
            if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(target, &background, index, nullptr, &old);
          }
        }
      }
    }

    // The states are copied by value first, so the loop does not walk the live list while children
    // are copied and states added.
    std::vector<TObjPageState> states;
    if (TStateList* list = source->StatesOf(from))
      for (auto& state : *list) states.push_back(*state);
    for (const TObjPageState& state : states) {
      TObj* child = state.Child;
      // A child no longer under the source ends this page's children entirely, not just that one
      // child.
      if (!targetRef || !sourceRef || !source->IsAncestorOf(child)) break;
      // Pen and paint children are copied only into figures.
      if ((child->Kind == kKindPen || child->Kind == kKindPaint) && !toFigure) continue;
      if (skipDrawImages && IsDrawImage(child)) continue;
      if (samePart) {
        TakeScaled(StateOnParentPage(child, index), state, 1, 1);
        continue;
      }
      // A child shown on several copied pages is copied once and then gets a state on each new
      // page.
      auto found = copies.find(child);
      TObj* copy = found != copies.end() ? found->second.Get() : nullptr;
      if (!copy) {
        copy = TObj::CreateCopy(target, child, true, index);
        if (!copy) continue;
        copies[child] = copy;
        PartVisibility().ResetPartTree(copy);
      }
      TakeScaled(StateOnParentPage(copy, index), state, sx, sy);
    }
    if (!targetRef) break;
    // Page ids and the page position are brought up to date after every page, before the next
    // insertion.
    target->RebuildPageIds();
    target->ApplyPagePosition(1, nullptr);
    if (CommToBLinkF && targetRef) CommToBLinkF->AfterPageOrderChange(target, kNoPage, id, nullptr);
    ++index;
    ++added;
  }
  // If the target is gone, no page-count event or redraw follows.
  if (!targetRef) return added;
  target->FirePageCountEvent();
  if (targetRef) PartVisibility().ShowPart(target);
  if (targetRef) target->UpdateConnectorsOnPage(nullptr);
  if (targetRef) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
  return added;
}

void TPartPlacement::CopyPagesInto(TObj* target, TObj* source, int first, int last, int transparency,
                                 bool skipDrawImages) {
  if (!target || !source) return;
  // A figure's transform is baked first, so its pages are drawn as they appear.
  if (source->Kind == kKindFigure) source->BakeTransform(true, nullptr);
  // A negative bound means the current page. Only last is clamped to the source's pages below.
  if (first < 0) first = source->CurPage;
  if (last < 0) last = source->CurPage;
  // A single factor keeps the proportions. For example, a 1600x900 source into 800x600 gives
  // min(0.5, 0.667) = 0.5.
  double s = 1;
  if (source->Width > 0 && source->Height > 0 && (target->Width != source->Width || target->Height != source->Height))
    s = std::min(static_cast<double>(target->Width) / source->Width,
                 static_cast<double>(target->Height) / source->Height);
  CopyPageRange(target, source, first, std::min(last, source->PageCount() - 1), s, s, transparency, skipDrawImages);
}

void TPartPlacement::AppendBoardPages(TObj* target, TObj* source) {
  // Appending a board to itself, or appending an empty board, does nothing.
  if (!target || !source || target == source || source->PageCount() == 0) return;
  const int index = std::clamp(target->CurPage + 1, 0, target->PageCount());
  // Nothing passes the page limit: the pages that fit are appended.
  const int n = std::min(source->PageCount(), kMaxPageCount - target->PageCount());
  if (n <= 0) return;
  TPFile* targetFile = target->GetPFile();
  TPFile* sourceFile = source->Root->GetPFile();
  // Pen drawings are copied only into the shown board, and only when the engine and file are
  // present.
  if (target == Main.ShownBoard() && Main.Engine() && targetFile) {
    Main.Engine()->MakeRoomForPageDrawings(index, n);
    for (int k = index; k < index + n; ++k) {
      // Target stream k takes source stream k-index. Where the source has none, a stream already
      // at k is cleared.
      const std::string name = DrawDataStreamName(k);
      const std::string from = DrawDataStreamName(k - index);
      if (sourceFile && sourceFile->Exists(from)) {
        TVFile in(sourceFile, from);
        TVFile out(targetFile, name);
        in.CopyTo(out);
      } else if (targetFile->Exists(name)) {
        TVFile(targetFile, name).Clear();
      }
    }
  }
  // Each axis is scaled separately here, unlike in CopyPagesInto. A zero-size source keeps a
  // factor of 1.
  const double sx = source->Width > 0 ? static_cast<double>(target->Width) / source->Width : 1;
  const double sy = source->Height > 0 ? static_cast<double>(target->Height) / source->Height : 1;
  CopyPageRange(target, source, 0, n - 1, sx, sy, 0, false);
  if (TTmExeDM* engine = Main.Engine(); engine && target == Main.ShownBoard()) engine->SelectPageDrawData();
}

TObj* TPartPlacement::AddAsPages(TObj* source, TObj* target, TPlacement code) {
  TObjRef sourceRef = source, targetRef = target;
  // A source lying on the target's current page has its pages added to itself.
  if (source != target && target->ContainsOnCurrentPage(source)) target = source;
  targetRef = target;
  TObj* board = Main.ShownBoard();
  if (source != target) {
    // A target that is not an image is baked and converted to an image, so page backgrounds can go
    // into its frames.
    if (!IsImage(target)) {
      target->BakeTransform(true, nullptr);
      if (targetRef) target->ConvertToType(kKindImage, nullptr);
    }
    if (targetRef && target != board) {
      // The part grows to the source's apparent size; it never shrinks.
      const auto grown = [](int size, double scale, int sourceSize, double sourceScale) {
        const double wanted = sourceSize * sourceScale;
        return wanted > size * scale && scale != 0 ? static_cast<int>(wanted / scale) : size;
      };
      const int w = grown(target->Width, target->GetLocalScaleX(), source->Width, source->GetLocalScaleX());
      const int h = grown(target->Height, target->GetLocalScaleY(), source->Height, source->GetLocalScaleY());
      if (w != target->Width || h != target->Height) {
        target->SetSize(w, h, nullptr);
        // The box is centred on the origin. For example, 301x200 gives "-150,-100,151,100".
        const std::string box = std::to_string(-(w / 2)) + "," + std::to_string(-(h / 2)) + "," +
                                std::to_string(w - w / 2) + "," + std::to_string(h - h / 2);
        if (targetRef && CommToBLinkF)
          CommToBLinkF->NotifyTextChange(target, TChangeCode::SendResize, box, nullptr, -1, "");
      }
    }
  }
  if (!targetRef || !sourceRef) return nullptr;
  const bool all = code == TPlacement::AddAllAsPages || code == TPlacement::AddAllAsClickPages;
  // The all codes take every page, the others only the current page; an exe source gives only page
  // 0.
  int first = all ? 0 : source->CurPage, last = all ? source->PageCount() - 1 : source->CurPage;
  if (source->Kind == kKindExe) first = last = 0;
  const int index = std::clamp(target->CurPage + 1, 0, target->PageCount());
  // The page limit cuts the range, and last is recomputed from the count that fits.
  const int n = std::min(last - first + 1, kMaxPageCount - target->PageCount());
  if (n <= 0) return nullptr;
  last = first + n - 1;

  if (target == board) {
    TPFile* file = board->GetPFile();
    TPFile* sourceFile = source->Root->GetPFile();
    if (TTmExeDM* engine = Main.Engine()) engine->MakeRoomForPageDrawings(index, n);
    for (int k = index; k < index + n && file; ++k) {
      std::int32_t lw = 0, lh = 0;
      std::vector<std::uint8_t> layer;
      // A drawing layer comes only from a root source, from its page first+k-index. An empty
      // layer, or a board with zero height, clears the target stream instead.
      if (sourceFile && source == source->Root) layer = DecodeDrawData(*sourceFile, first + k - index, lw, lh);
      if (layer.empty() || board->Height <= 0) {
        if (file->Exists(DrawDataStreamName(k))) TVFile(file, DrawDataStreamName(k)).Clear();
        continue;
      }
      layer = FitToAspect(std::move(layer), lw, lh, static_cast<double>(board->Width) / board->Height);
      EncodeDrawData(*file, k, lw, lh, layer.data());
    }
    // Example: with first 0, a kept position of 2.5 and index 4, the board ends up at page
    // position 6.5.
    const double keptPosition = source->PagePos;
    // Draw-image children are skipped here, because DrawPartsIntoDrawData then puts the source's
    // parts into the board's drawings.
    CopyPagesInto(board, source, first, last, Transparency, true);
    if (sourceRef && source == source->Root) DrawPartsIntoDrawData(source, board, first, last, index);
    board->SetPagePositionFrom(nullptr, -1, index + keptPosition - first);
    if (TTmExeDM* engine = Main.Engine()) engine->SelectPageDrawData();
  } else {
    // When the target is not the board, a root source's pen drawing becomes image parts first, so
    // it is copied with the pages.
    if (source == source->Root) ConvertDrawDataToImages(source, source, source->CurPage);
    if (!sourceRef || !targetRef) return nullptr;
    CopyPagesInto(target, source, first, last, Transparency, false);
    if (!targetRef) return nullptr;
    target->SetPagePosition(index);
    const bool clicks = code == TPlacement::AddAsClickPage || code == TPlacement::AddAllAsClickPages;
    if (targetRef) target->UpdatePageControls(clicks, false, nullptr);
    if (targetRef && clicks) target->SetMouseParentMode(0, nullptr);
  }
  if (!targetRef) return nullptr;
  PartAnimation().ChangePartPage(target, target->CurPage);
  if (targetRef) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
  // Every path returns nullptr.
  return nullptr;
}
