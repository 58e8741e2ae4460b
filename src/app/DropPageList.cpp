// A drop on the page list: the dropped things become parts of the page they
// were dropped on, pages being added up to it first.

#include <memory>
#include <string>

#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/FileDrops.h"
#include "app/InsertOffer.h"
#include "app/MainForRun.h"
#include "app/OpenByKind.h"
#include "app/PartHitTests.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"

void TFileDrops::DropOnPageList() {
  TInsertOffer& offer = Main.Offer();
  TOpenByKind& opening = Main.Opening();
  TObj* root = Main.ShownBoard();
  if (!root || Page < 0) return;
  if (Page >= root->PageCount()) {
    if (root->CurPage != root->PageCount() - 1) root->SetPagePositionFrom(nullptr, -1, root->PageCount() - 1);
    // A full board takes no more pages: then nothing is placed.
    while (Page >= root->PageCount()) {
      const int before = root->PageCount();
      if (TTmExeDM* engine = Main.Engine()) engine->InsertPage(nullptr, false, true, false);
      if (root->PageCount() == before) return;
    }
  }
  bool first = true;
  for (const std::string& item : std::vector<std::string>(Pending)) {
    if (item.empty()) continue;
    // The first item was opened already; a link, text or picture is only
    // the first.
    if (!first) {
      if (item.find('*') != std::string::npos) continue;
      opening.DropPendingObject();
      opening.OpenFileByType(item, root, 0, offer.Point, true, 1);
    }
    first = false;
    if (!opening.PendingObject()) continue;
    TObjRef copy = TObj::CreateCopy(root, opening.PendingObject(), true, Page);
    opening.DropPendingObject();
    if (!copy) continue;
    if (root->CurPage == Page) {
      copy->SetX(offer.Point.x);
      if (copy) copy->SetY(-offer.Point.y);
    } else if (TObjPageState* state = copy->GetPageState(Page)) {
      state->X = offer.Point.x;
      state->Y = -offer.Point.y;
    }
    if (copy && CommToBLinkF) {
      CommToBLinkF->NotifyPartReplace(nullptr, copy.Get(), Page, nullptr);
      CommToBLinkF->MarkUndoStep();
    }
  }
}
