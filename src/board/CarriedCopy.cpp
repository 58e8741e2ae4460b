// The selected part under the pointer, and the copy the arrow or a drag of
// the selected part carries out of it.
#include <algorithm>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "script/RunSelection.h"

// Hit-tests the selected part at a window point. The point is shifted by the board origin into
// board coordinates, then the inverse terms of the part's transform (ia to if_) map it into the
// part's own frame for HitTest.
bool TTmExeDM::IsOnSelectedPart(double x, double y, int margin) const {
  TObj* part = SelectedPart();
  if (!part) return false;
  TObj* root = BoardPresenter().ShownBoard() ? BoardPresenter().ShownBoard() : BoardPart;
  if (!root || !root->IsAncestorOf(part)) return false;
  TPartTransform t;
  part->GetBounds(root, BoardWindowMapping().BoardScaleX(), &t);
  const double bx = x + BoardWindowMapping().BoardOriginX(), by = y + BoardWindowMapping().BoardOriginY();
  return part->HitTest(root, t.ia * bx + t.ib * by + t.ic, t.id * bx + t.ie * by + t.if_, margin, t);
}

void TTmExeDM::StartCarryingCopy() {
  TObj* source = SelectedPart();
  if (!source || !BoardPart) return;
  const int page = BoardPart->CurPage;
  TObj* copy = TObj::CreateCopy(BoardPart, source, true, page);
  if (!copy) return;
  // Out of its frame, the copy keeps the look the source has on the board.
  TObjRef kept = copy;
  KeepAppearanceOnReparent(copy, source);
  // KeepAppearanceOnReparent can delete the copy, which empties the reference and stops the rest.
  if (!kept) return;
  const int mode = copy->GetMouseMode();
  if (mode == 9 || mode == 5 || mode == 10 || mode == 6) copy->SetMouseMode(0, nullptr);
  if ((copy->MouseFlags & 0x0F) == 0) copy->SetMouseDragMode(4, nullptr);
  // A copy that is a sibling of its source goes one step above it in the page's z order.
  if (copy->Parent == source->Parent) copy->SetZOrder(page, source->GetZOrder(page) + 1, nullptr);
  copy->DeleteLooseConnectors(nullptr);
  copy->RunFlags |= kRunShown;
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, copy, page, nullptr);
  CarriedCopy = copy;
  CarriedSource = source;
  CarriedOnPages = false;
  PointerMode = TPointerMode::CarriedCopy;
}

// A window point becomes board units: with origin 20 and scale 2, x 100 gives qx 60. A copy in the
// board part is clamped to half its size, so a width of 400 allows -200 to 200. Y is stored
// negated.
void TTmExeDM::FollowWithCarriedCopy(double x, double y) {
  TObj* copy = CarriedCopy.Get();
  const TBoardWindowMapping& host = BoardWindowMapping();
  if (!copy || host.BoardScaleX() == 0 || host.BoardScaleY() == 0) return;
  double qx = (x + host.BoardOriginX()) / host.BoardScaleX();
  double qy = (y + host.BoardOriginY()) / host.BoardScaleY();
  if (copy->Parent == BoardPart) {
    qx = std::clamp(qx, -BoardPart->Width / 2.0, BoardPart->Width / 2.0);
    qy = std::clamp(qy, -BoardPart->Height / 2.0, BoardPart->Height / 2.0);
  }
  const double oldX = copy->X, oldY = copy->Y;
  copy->SetX(qx);
  copy->SetY(-qy);
  // Both notices follow both moves, each with its own old value.
  copy->NotifyXChange(nullptr, oldX);
  copy->NotifyYChange(nullptr, oldY);
}
