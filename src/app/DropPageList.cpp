// A drop on the page list: the dropped things become parts of the page they
// were dropped on, pages being added up to it first.

#include <memory>
#include <string>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"

void TMainForRunF::DropOnPageList() {
  TObj* root = ShownBoard;
  if (!root || DropPage < 0) return;
  if (DropPage >= root->PageCount()) {
    if (root->CurPage != root->PageCount() - 1) root->SetPagePositionFrom(nullptr, -1, root->PageCount() - 1);
    // A full board takes no more pages: then nothing is placed.
    while (DropPage >= root->PageCount()) {
      const int before = root->PageCount();
      if (TmExeDM) TmExeDM->InsertPage(nullptr, false, true, false);
      if (root->PageCount() == before) return;
    }
  }
  bool first = true;
  for (const std::string& item : std::vector<std::string>(PendingDropFiles)) {
    if (item.empty()) continue;
    // The first item was opened already; a link, text or picture is only
    // the first.
    if (!first) {
      if (item.find('*') != std::string::npos) continue;
      PendingObject.reset();
      OpenFileByType(item, root, 0, DropPoint, true, 1);
    }
    first = false;
    if (!PendingObject) continue;
    TObjRef copy = TObj::CreateCopy(root, PendingObject.get(), true, DropPage);
    PendingObject.reset();
    if (!copy) continue;
    if (root->CurPage == DropPage) {
      copy->SetX(DropPoint.x);
      if (copy) copy->SetY(-DropPoint.y);
    } else if (TObjPageState* state = copy->GetPageState(DropPage)) {
      state->X = DropPoint.x;
      state->Y = -DropPoint.y;
    }
    if (copy && CommToBLinkF) {
      CommToBLinkF->NotifyPartReplace(nullptr, copy.Get(), DropPage, nullptr);
      CommToBLinkF->MarkUndoStep();
    }
  }
}
