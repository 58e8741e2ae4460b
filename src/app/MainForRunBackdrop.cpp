// What shows behind a page of the shown board: a part outside the tree (the
// sharing viewer's picture, the board camera) or the desktop.

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"

std::uint32_t TMainForRunF::BackdropColour() const {
  const TObj* root = ShownBoard ? ShownBoard->Root : BoardRoot.get();
  return ContainerFormat::BoardColour(root ? root->GetPFile() : nullptr) | 0xFF000000u;
}

TObj* TMainForRunF::GetPageBackdrop(int page) const {
  if (NetF && NetF->IsClient()) return NetF->GetViewerBackground();
  if (ShownBoard && ShownBoard->GetPageBackgroundRaw(page) == 3) return BoardCameraPart;
  return nullptr;
}

bool TMainForRunF::IsSeeThroughPage(int page) {
  if (!TmExeDM || !TmExeDM->FrontImage || !SeeThrough.DesktopImage || !ShownBoard) return false;
  if (page < 0) page = ShownBoard->CurPage;
  // The raw kind: a sharing client shows the desktop pages of the host too.
  BackdropKind = ShownBoard->GetPageBackgroundRaw(page);
  if (BackdropKind != 1) return false;
  return (NetF && NetF->IsClient()) || (TransparentBoard && WindowMode == 2);
}
