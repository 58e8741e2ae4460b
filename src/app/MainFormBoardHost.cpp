/*
 * Forwards the board engine's host queries to the main form, answering with empty defaults such as
 * null, false or 0 when no main form exists. Most calls go straight to one of the form's helpers:
 * the list board, the see-through window or the page backdrops. PaintDesktopBehind alone has logic
 * of its own: it copies the desktop picture into the engine's image only when rendering is on
 * screen, the image matches the front image's size, the see-through picture is off and the page is
 * a see-through page.
 */
#include "app/MainFormBoardHost.h"

#include "app/MainForRun.h"
#include "app/ListBoard.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "board/TmExeDM.h"
#include "core/Img.h"

TObj* TMainFormBoardHost::ShownBoard() const { return MainForRunF ? MainForRunF->ShownBoard() : nullptr; }

void TMainFormBoardHost::SetPending() {
  if (MainForRunF) MainForRunF->SetPending();
}

bool TMainFormBoardHost::WorkPending() const { return MainForRunF && MainForRunF->WorkPending(); }

void TMainFormBoardHost::SetWorkPending(bool pending) {
  if (MainForRunF) MainForRunF->SetPending(pending);
}

void TMainFormBoardHost::ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source) {
  if (MainForRunF) MainForRunF->ForgetPartReferences(part, replacement, page, source);
}

void TMainFormBoardHost::RebuildListPage() {
  if (MainForRunF) MainForRunF->ListBoard().RebuildListPage();
}

bool TMainFormBoardHost::EditorMode() const { return MainForRunF && MainForRunF->EditorMode(); }

bool TMainFormBoardHost::TransparentBoard() const { return MainForRunF && MainForRunF->SeeThrough().TransparentBoard(); }

std::uint32_t TMainFormBoardHost::CatchPixel() const { return MainForRunF ? MainForRunF->SeeThrough().Picture().CatchPixel : 0; }

// The volume is -1 when there is no main form to ask.
int TMainFormBoardHost::MainVolume() const { return MainForRunF ? MainForRunF->Volume() : -1; }

TObj* TMainFormBoardHost::GetPageBackdrop(int page) const {
  return MainForRunF ? MainForRunF->Backdrop().GetPageBackdrop(page) : nullptr;
}

bool TMainFormBoardHost::PaintDesktopBehind(TImg& img, int page) {
  if (!MainForRunF || !TmExeDM || TmExeDM->OffscreenRender || !TmExeDM->FrontImage) return false;
  const TImg& front = *TmExeDM->FrontImage;
  if (img.Width != front.Width || img.Height != front.Height) return false;
  // The window over the desktop lets the desktop itself show through.
  if (MainForRunF->SeeThrough().Picture().On() || !MainForRunF->Backdrop().IsSeeThroughPage(page)) return false;
  MainForRunF->SeeThrough().Picture().DesktopImage->DrawTo(img, img.Bounds, 255);
  return true;
}
