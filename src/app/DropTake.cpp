// Things dropped on a window wait in the pending drop list for command 11;
// where they land is read when the command runs.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/FileDrops.h"
#include "app/InsertOffer.h"
#include "app/MainForRun.h"
#include "app/OpenByKind.h"
#include "app/PartHitTests.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"

namespace {

// The item of a dropped picture.
constexpr char kPictureItem[] = "*2";

}  // namespace

void TFileDrops::TakeDroppedFiles(const std::vector<std::string>& paths, TDropWindow window) {
  TInsertOffer& offer = Main.Offer();
  offer.Placement = 0;
  offer.Flags = 0;
  Pending.clear();
  for (const std::string& path : paths)
    if (!path.empty()) Pending.push_back(path);
  if (Pending.empty()) return;
  if (!Main.ListBoardMode()) {
    Main.Commands().PostCommand(static_cast<std::int32_t>(window), 0, TCommandCode::DropAtPosition);
    return;
  }
  // The list board ends and opens the file dropped last as the next board.
  Main.SetDocumentPath(Pending.back());
  Pending.clear();
  RunControl().RequestStop();
}

void TFileDrops::TakeOleDrop(const std::vector<std::string>& files, const std::vector<std::string>& items,
                               const std::string& title, std::unique_ptr<TImg> picture, TDropWindow window) {
  std::vector<std::string> all = files;
  all.insert(all.end(), items.begin(), items.end());
  const bool hasPictureItem = std::find(all.begin(), all.end(), kPictureItem) != all.end();
  if (picture && picture->HasPixels() && !hasPictureItem) all.push_back(kPictureItem);
  Title = title;
  Picture = picture && picture->HasPixels() ? std::move(picture) : nullptr;
  // The list board opens files only.
  if (Main.ListBoardMode() && files.empty()) return;
  TakeDroppedFiles(Main.ListBoardMode() ? files : all, window);
}

void TFileDrops::LocateDropPoint(TDropWindow window) {
  TInsertOffer& offer = Main.Offer();
  TObj* root = Main.ShownBoard();
  offer.Target = root;
  // The page list has set the page and the point (board units) itself.
  if (window == TDropWindow::PageList) return;
  const TIntPoint point = Cursor.x >= 0 ? Cursor : Main.EditPanel().CursorInClient();
  TObj* selected = SelectedPart();
  if (root && selected && root->ContainsOnCurrentPage(selected) && Main.HitTests().IsPointOnSelectedPart(point.x, point.y))
    offer.Target = selected;
  Page = offer.Target ? offer.Target->CurPage : -1;
  offer.Point = point;
}
