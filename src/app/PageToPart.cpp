// The current page made one image part: its background, its pen drawing and
// its parts go into a new part "PageImage" and the page is left clear.

#include <algorithm>
#include <vector>

#include "app/MainForRun.h"
#include "app/PartPlacement.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/DrawImages.h"
#include "model/Obj.h"

namespace {

// Smallest width and height of the made part's bounds.
constexpr int kMinPartSide = 16;
constexpr int kDragMove = 4;
// The low four bits of MouseFlags hold the drag mode; 0 means none is set, and the part then gets
// move mode 4.
constexpr int kDragModeMask = 0x0F;

bool IsImage(const TObj* part) { return part->Kind == kKindImage || part->Kind == kKindImageCompressed; }

}  // namespace

// Returns nullptr unless the board is the shown board with an engine and type data. A board that
// is not an image is converted first; boardRef tells whether the conversion took the board away.
TObj* TPartPlacement::PageToPart(TObj* board) {
  if (!board || board != Main.ShownBoard() || !Main.Engine() || !board->TypeData) return nullptr;
  TObjRef boardRef = board;
  if (!IsImage(board)) {
    board->ConvertToType(kKindImage, nullptr);
    if (!boardRef) return nullptr;
    board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  }
  Main.Engine()->SaveAllDrawData();
  // DrawWidth and DrawHeight are read only after selecting the page's draw data, so they give that
  // drawing layer's size.
  Main.Engine()->SelectPageDrawData();
  const std::int32_t lw = Main.Engine()->DrawWidth, lh = Main.Engine()->DrawHeight;
  if (lw <= 0 || lh <= 0 || board->Width <= 0 || board->Height <= 0) return nullptr;
  // A layer of 1600 by 1200 over an 800 by 600 board gives sx = sy = 2; the part then gets the
  // layer's size and scale 1/2, so it shows at the board's size.
  const double sx = static_cast<double>(lw) / board->Width, sy = static_cast<double>(lh) / board->Height;
  std::vector<TObjRef> shown;
  if (TStateList* list = board->StatesOf(board->CurPage))
    for (auto& state : *list) shown.emplace_back(state->Child);

  TObjRef made = new TObj(board, "PageImage", kKindImage, -1);
  TObj* n = made.Get();
  TImg clear(board->Width, board->Height);
  clear.Fill(0);
  TImg old(board->Width, board->Height);
  old.Fill(0);
  // The board's own picture at scale 1, drawn before the page is cleared; it becomes the part's
  // frame and the old image in the sharing notice.
  board->DrawSelf(board, old, board->PagePos, 1, 1);
  if (shown.empty()) {
    // The page's look at the layer's resolution, drawing included.
    TImg page(lw, lh);
    page.Fill(0);
    board->Draw(board, page, board->PagePos, sx, sy);
    // Drawing, copying and notifying may delete the new part, so made is checked again after each
    // such step.
    if (!made) return nullptr;
    n->Width = lw, n->Height = lh;
    if (n->TypeData) n->TypeData->SetFrameImage(0, &page, nullptr);
    n->SetScaleX(1 / sx);
    if (made) n->SetScaleY(1 / sy);
  } else {
    n->Width = board->Width, n->Height = board->Height;
    if (n->TypeData) n->TypeData->SetFrameImage(0, &old, nullptr);
    std::vector<TObj*> pairs;
    for (TObjRef& part : shown) {
      if (!part || !made) continue;
      TObj* copy = TObj::CreateCopy(n, part.Get(), true, -1);
      if (!copy) continue;
      TakePlacement(StateOnParentPage(copy, 0), part.Get());
      // Original and copy pairs, so connectors joining copied parts are relinked to the copies.
      pairs.push_back(part.Get());
      pairs.push_back(copy);
    }
    if (!made) return nullptr;
    ConvertDrawDataToImages(board, n, board->CurPage);
    TObj::RelinkCopiedConnectors(pairs);
    // The originals leave the page last first, only after the copies are linked.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (*it) (*it)->DeleteFromPage(-2, nullptr);
  }
  if (!made || !boardRef) return nullptr;
  board->TypeData->SetFrameImage(board->CurPage, &clear, nullptr);
  if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(board, &clear, board->CurPage, nullptr, &old);
  Main.Engine()->ClearPageDrawing();
  if (!made) return nullptr;

  TRect box = n->GetContentRect(true);
  // A part 10 wide is widened to 16.
  if (box.right - box.left < kMinPartSide) box.right = box.left + kMinPartSide;
  if (box.bottom - box.top < kMinPartSide) box.bottom = box.top + kMinPartSide;
  n->SetBoundsRect(box, nullptr);
  if (made) n->UpdateConnectors(nullptr);
  if (made && (n->MouseFlags & kDragModeMask) == 0) n->SetMouseDragMode(kDragMove, nullptr);
  if (made) n->MouseModes = 0;
  if (made) UpdatePlacedPart(n);
  if (made && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, n, -1, nullptr);
  if (made && CommToBLinkF) CommToBLinkF->NotifyDrawingChange(board->CurPage, nullptr, nullptr, false);
  return made.Get();
}
