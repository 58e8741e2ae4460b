// The drag of the selected part with the copy it carries out of it.
#include "board/gestures/PartDragGesture.h"

#include <algorithm>

#include "script/CommandPosters.h"
#include "board/EngineHost.h"
#include "board/gestures/PressRecord.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

void TPartDragGesture::Press(const TPenSample&, TObj* board, TPressRecord& press, TPartDragHost& host) {
  Resume(board, press, host);
  host.SetCursor("CURDEFDLG");
}

void TPartDragGesture::Resume(TObj* board, TPressRecord& press, TPartDragHost& host) {
  Board = board;
  Pressed = &press;
  Host = &host;
  press.SetMode(TPointerMode::PartDrag);
}

void TPartDragGesture::Move(const TPenSample& sample) {
  if (!Host) return;
  // Resume sets the mode to PartDrag, and StartCarryingCopy switches it to CarriedCopy. From then
  // on, each move only moves the copy.
  const TPointerMode mode = Pressed->Mode();
  if (mode == TPointerMode::CarriedCopy) {
    FollowWithCarriedCopy(sample.X, sample.Y);
  } else if (mode == TPointerMode::PartDrag && SelectedPart()) {
    // While the pointer stays within 28 pixels of the drawn part, the drag stays on the part. The
    // first move beyond that margin creates the copy.
    if (Host->IsOnSelectedPart(sample.X, sample.Y, 28))
      Host->SetCursor("CURDEFDLG");
    else
      StartCarryingCopy();
  }
}

void TPartDragGesture::Release() {
  // Clearing both references after posting the drop means a later release posts nothing.
  if (TObj* copy = Copy.Get()) {
    EngineCommandQueue().PostCommand(copy, Source.Get(), PostedCode(TCommandPoster::CarriedCopyDropped));
    Copy = Source = TObjRef();
  }
}

void TPartDragGesture::StartCarryingCopy() {
  TObj* source = SelectedPart();
  TObj* board = Board.Get();
  if (!source || !board) return;
  const int page = board->CurPage;
  TObj* copy = TObj::CreateCopy(board, source, true, page);
  if (!copy) return;
  // Out of its frame, the copy keeps the look the source has on the board.
  TObjRef kept = copy;
  Host->KeepAppearanceOnReparent(copy, source);
  if (!kept) return;
  const int mode = copy->GetMouseMode();
  if (mode == 9 || mode == 5 || mode == 10 || mode == 6) copy->SetMouseMode(0, nullptr);
  if ((copy->MouseFlags & 0x0F) == 0) copy->SetMouseDragMode(4, nullptr);
  // A copy that shares the source's parent goes one step above the source in the page's z-order.
  if (copy->Parent == source->Parent) copy->SetZOrder(page, source->GetZOrder(page) + 1, nullptr);
  copy->DeleteLooseConnectors(nullptr);
  copy->RunFlags |= kRunShown;
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, copy, page, nullptr);
  Copy = copy;
  Source = source;
  Pressed->SetMode(TPointerMode::CarriedCopy);
}

void TPartDragGesture::FollowWithCarriedCopy(double x, double y) {
  TObj* copy = Copy.Get();
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  // Without a viewport scale the pointer cannot be mapped, so the copy stays where it is.
  if (!copy || !view.HasScale()) return;
  auto [qx, qy] = view.ClientToBoardDown(x, y);
  // A copy placed directly on the board stays within the board's extent around its centre: with
  // Width 800, x stays in -400..400.
  if (const TObj* board = Board.Get(); copy->Parent == board) {
    qx = std::clamp(qx, -board->Width / 2.0, board->Width / 2.0);
    qy = std::clamp(qy, -board->Height / 2.0, board->Height / 2.0);
  }
  const double oldX = copy->X, oldY = copy->Y;
  copy->SetX(qx);
  // The board point's y grows downward and the part's y is stored negated. The old values taken
  // before the move feed the change notifications.
  copy->SetY(-qy);
  copy->NotifyXChange(nullptr, oldX);
  copy->NotifyYChange(nullptr, oldY);
}
