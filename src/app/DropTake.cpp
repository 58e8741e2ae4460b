// Things dropped on a window wait in the pending drop list for command 11;
// where they land is read when the command runs.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForRun.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"

namespace {

// The item of a dropped picture.
constexpr char kPictureItem[] = "*2";

}  // namespace

void TMainForRunF::TakeDroppedFiles(const std::vector<std::string>& paths, TDropWindow window) {
  PlacementCode = 0;
  PanelFlags = 0;
  PendingDropFiles.clear();
  for (const std::string& path : paths)
    if (!path.empty()) PendingDropFiles.push_back(path);
  if (PendingDropFiles.empty()) return;
  if (!ListBoardMode) {
    PostCommand(static_cast<std::int32_t>(window), 0, TCommandCode::DropAtPosition);
    return;
  }
  // The list board ends and opens the file dropped last as the next board.
  DocumentPath = PendingDropFiles.back();
  PendingDropFiles.clear();
  RunControl().RequestStop();
}

void TMainForRunF::TakeOleDrop(const std::vector<std::string>& files, const std::vector<std::string>& items,
                               const std::string& title, std::unique_ptr<TImg> picture, TDropWindow window) {
  std::vector<std::string> all = files;
  all.insert(all.end(), items.begin(), items.end());
  const bool hasPictureItem = std::find(all.begin(), all.end(), kPictureItem) != all.end();
  if (picture && picture->HasPixels() && !hasPictureItem) all.push_back(kPictureItem);
  DropTitle = title;
  DropPicture = picture && picture->HasPixels() ? std::move(picture) : nullptr;
  // The list board opens files only.
  if (ListBoardMode && files.empty()) return;
  TakeDroppedFiles(ListBoardMode ? files : all, window);
}

void TMainForRunF::LocateDropPoint(TDropWindow window) {
  TObj* root = ShownBoard;
  DropTarget = root;
  // The page list has set the page and the point (board units) itself.
  if (window == TDropWindow::PageList) return;
  const TIntPoint point = DropCursor.x >= 0 ? DropCursor : CursorInClient();
  TObj* selected = SelectedPart();
  if (root && selected && root->ContainsOnCurrentPage(selected) && IsPointOnSelectedPart(point.x, point.y))
    DropTarget = selected;
  DropPage = DropTarget ? DropTarget->CurPage : -1;
  DropPoint = point;
}
