// The selected part under the pointer, and the drag of the selected part
// with the copy it carries out of it.
#include "board/gestures/PartDragGesture.h"

#include <algorithm>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "script/CommandPosters.h"
#include "script/RunSelection.h"

bool TTmExeDM::IsOnSelectedPart(double x, double y, int margin) const {
  TObj* part = SelectedPart();
  if (!part) return false;
  TObj* root = BoardPresenter().ShownBoard() ? BoardPresenter().ShownBoard() : BoardPart;
  if (!root || !root->IsAncestorOf(part)) return false;
  TPartTransform t;
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  part->GetBounds(root, view.BoardScaleX, &t);
  const auto [bx, by] = view.ClientToImage(x, y);
  return part->HitTest(root, t.ia * bx + t.ib * by + t.ic, t.id * bx + t.ie * by + t.if_, margin, t);
}

namespace {


void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

}  // namespace

void TPartDragGesture::Press(const TPenSample&) {
  Engine.PointerMode = TPointerMode::PartDrag;
  Engine.WindowCursor = "CURDEFDLG";
}

void TPartDragGesture::Move(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  if (e.PointerMode == TPointerMode::CarriedCopy) {
    FollowWithCarriedCopy(sample.X, sample.Y);
  } else if (e.PointerMode == TPointerMode::PartDrag && SelectedPart()) {
    if (e.IsOnSelectedPart(sample.X, sample.Y, 28))
      e.WindowCursor = "CURDEFDLG";
    else
      StartCarryingCopy();
  }
}

void TPartDragGesture::Release(const TPenSample&) {
  if (TObj* copy = CarriedCopy.Get()) {
    Post(PostedCode(TCommandPoster::CarriedCopyDropped), copy, CarriedSource.Get());
    CarriedCopy = CarriedSource = TObjRef();
    CarriedOnPages = false;
  }
  if (Engine.PointerMode == TPointerMode::DropSelection) SelectPart(nullptr);
}

void TPartDragGesture::StartCarryingCopy() {
  TTmExeDM& e = Engine;
  TObj* source = SelectedPart();
  if (!source || !e.BoardPart) return;
  TObj* board = e.BoardPart;
  const int page = board->CurPage;
  TObj* copy = TObj::CreateCopy(board, source, true, page);
  if (!copy) return;
  // Out of its frame, the copy keeps the look the source has on the board.
  TObjRef kept = copy;
  e.KeepAppearanceOnReparent(copy, source);
  if (!kept) return;
  const int mode = copy->GetMouseMode();
  if (mode == 9 || mode == 5 || mode == 10 || mode == 6) copy->SetMouseMode(0, nullptr);
  if ((copy->MouseFlags & 0x0F) == 0) copy->SetMouseDragMode(4, nullptr);
  if (copy->Parent == source->Parent) copy->SetZOrder(page, source->GetZOrder(page) + 1, nullptr);
  copy->DeleteLooseConnectors(nullptr);
  copy->RunFlags |= kRunShown;
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, copy, page, nullptr);
  CarriedCopy = copy;
  CarriedSource = source;
  CarriedOnPages = false;
  e.PointerMode = TPointerMode::CarriedCopy;
}

void TPartDragGesture::FollowWithCarriedCopy(double x, double y) {
  TObj* copy = CarriedCopy.Get();
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  if (!copy || !view.HasScale()) return;
  auto [qx, qy] = view.ClientToBoardDown(x, y);
  if (const TObj* board = Engine.BoardPart; copy->Parent == board) {
    qx = std::clamp(qx, -board->Width / 2.0, board->Width / 2.0);
    qy = std::clamp(qy, -board->Height / 2.0, board->Height / 2.0);
  }
  const double oldX = copy->X, oldY = copy->Y;
  copy->SetX(qx);
  copy->SetY(-qy);
  copy->NotifyXChange(nullptr, oldX);
  copy->NotifyYChange(nullptr, oldY);
}
