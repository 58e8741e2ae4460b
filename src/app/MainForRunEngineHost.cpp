/*
 * Adapts the main window to the engine's host and backdrop-freezer interfaces. Every override
 * forwards to the window or to one of the parts it owns (pointer routing, hints, repaint,
 * placement, hit tests and so on), so this object holds no state of its own besides the reference.
 * Reads pass values straight through. Requests sometimes add arguments the interfaces lack, such
 * as a zero stylus mark, a zero third edit-panel argument, zero transparency options or the
 * window's offer point. The constructor installs the object in both global slots and the
 * destructor takes it out again.
 */
#include "app/MainForRunEngineHost.h"

#include <utility>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/AutoPageShow.h"
#include "app/BoardMenus.h"
#include "app/BoardPrinting.h"
#include "app/BoardRepaint.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/ListBoard.h"
#include "app/PageBackdrop.h"
#include "app/PartHitTests.h"
#include "app/PartPlacement.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/StartUp.h"
#include "app/WindowHints.h"
#include "app/WindowModes.h"
#include "app/WindowPicture.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"

// Takes both global slots at once, replacing whatever host or freezer was installed before; the
// window must outlive this object because every call goes through Main.
TMainForRunEngineHost::TMainForRunEngineHost(TMainForRunF& main) : Main(main) {
  SetEngineHost(this);
  SetBackdropFreezer(this);
}

TMainForRunEngineHost::~TMainForRunEngineHost() {
  // Each slot is cleared only while it still holds this object, so destroying a host that another
  // one has already replaced leaves the newer registration in place.
  if (&EngineHost() == this) SetEngineHost(nullptr);
  if (&BackdropFreezer() == this) SetBackdropFreezer(nullptr);
}

bool TMainForRunEngineHost::EditorMode() const { return Main.EditorMode(); }
bool TMainForRunEngineHost::PlayOnly() const { return Main.PlayOnly(); }
bool TMainForRunEngineHost::ListBoardMode() const { return Main.ListBoardMode(); }
bool TMainForRunEngineHost::TransparentBoard() const { return Main.SeeThrough().TransparentBoard(); }
std::int32_t TMainForRunEngineHost::WindowMode() const { return Main.WindowModes().WindowMode(); }
const TBoardViewport& TMainForRunEngineHost::Viewport() const { return Main.Viewport(); }
std::uint8_t TMainForRunEngineHost::ButtonsDown() const { return Main.Pointer().ButtonsDown(); }
TObj* TMainForRunEngineHost::ShownBoard() const { return Main.ShownBoard(); }
TObj* TMainForRunEngineHost::BoardCameraPart() const { return Main.Backdrop().BoardCameraPart(); }
// Without a view the client point comes back unchanged. Otherwise it is shifted by the board's
// screen origin; an origin of (100, 50) turns client (10, 20) into (110, 70).
TIntPoint TMainForRunEngineHost::ClientToScreen(std::int32_t x, std::int32_t y) const {
  if (!Main.View()) return {x, y};
  const TIntPoint origin = Main.View()->BoardScreenOrigin();
  return {origin.x + x, origin.y + y};
}
const std::vector<TShownPartItem>& TMainForRunEngineHost::ToolPartList() const { return Main.Repaint().ToolPartList(); }
TRect TMainForRunEngineHost::GetUsableClientRect() { return Main.WindowModes().GetUsableClientRect(); }
std::string TMainForRunEngineHost::DataFolder() const { return Main.DataFolder(); }
std::string TMainForRunEngineHost::SettingsPath() const { return Main.SettingsPath(); }
void TMainForRunEngineHost::SetSettingsPath(const std::string& path) { Main.SetSettingsPath(path); }

void TMainForRunEngineHost::SetPending() { Main.SetPending(); }
void TMainForRunEngineHost::RepaintNow() { Main.RepaintNow(); }
void TMainForRunEngineHost::PaintBoardImage(const TImg& image, const TRect& rect) {
  Main.Picture().PaintBoardImage(image, rect);
}
TImg* TMainForRunEngineHost::BoardPictureFor(const TRect& area) { return Main.Picture().BoardPictureFor(area); }
void TMainForRunEngineHost::PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) {
  Main.Commands().PostCommand(std::move(data), std::move(argument), code);
}
void TMainForRunEngineHost::RebuildListPage() { Main.ListBoard().RebuildListPage(); }

void TMainForRunEngineHost::TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging,
                                              int hintMode) {
  Main.StartUp().TakeBoardSwitches(hideRunErrors, showCalcErrors, noSpaceKeyPaging, hintMode);
}

void TMainForRunEngineHost::SetEditorFontSize(int size) { Main.Hints().SetEditorFontSize(size); }

void TMainForRunEngineHost::ResetStylusMark() { Main.Pointer().SetStylusMark(0); }
TObj* TMainForRunEngineHost::HitTestParts(double x, double y, THitZone& zone) {
  return Main.HitTests().HitTestParts(x, y, zone);
}
TObj* TMainForRunEngineHost::HitTestVisibleParts(double x, double y, bool textOrTableOnly) {
  return Main.HitTests().HitTestVisibleParts(x, y, textOrTableOnly);
}

int TMainForRunEngineHost::PressTime() const { return Main.Pointer().PressTime(); }
int TMainForRunEngineHost::ReleaseTime() const { return Main.Pointer().ReleaseTime(); }
bool TMainForRunEngineHost::WindowDragging() const { return Main.Pointer().WindowDragging(); }
bool TMainForRunEngineHost::Dragged() const { return Main.Pointer().Dragged(); }

// Succeeds only for a last point with 0 ≤ x < ClientW and 0 ≤ y < ClientH; with ClientW 800, x 799
// is inside and x 800 is not. On false, x and y keep what the caller passed.
bool TMainForRunEngineHost::PointerOverWindow(std::int32_t& x, std::int32_t& y) const {
  const TIntPoint& p = Main.Pointer().LastPoint();
  if (p.x < 0 || p.y < 0 || p.x >= Main.Viewport().ClientW || p.y >= Main.Viewport().ClientH) return false;
  x = p.x;
  y = p.y;
  return true;
}

bool TMainForRunEngineHost::RunTimeExe() const { return Main.RunTimeExe(); }
bool TMainForRunEngineHost::Closing() const { return Main.Closing(); }
// False while there is no view, so callers need no view check of their own.
bool TMainForRunEngineHost::Borderless() const { return Main.View() && Main.View()->Borderless(); }
int TMainForRunEngineHost::HintLevel() const { return Main.Hints().HintLevel(); }
void TMainForRunEngineHost::SetHintLevel(int level) { Main.Hints().SetHintLevel(level); }
void TMainForRunEngineHost::ShowHelp() { Main.Menus().ShowHelp(); }
void TMainForRunEngineHost::FullScreenMItemClick() { Main.Menus().FullScreenMItemClick(); }
void TMainForRunEngineHost::PrintMItemClick() { Main.Printing().PrintMItemClick(); }
// Reads the part-information window's visibility directly rather than through Main;
// FindWindowVisible does the same for the find window.
bool TMainForRunEngineHost::PartInfoVisible() const { return HintEditF().Visible; }
// The leading :: calls the free function of the same name; without it the call would resolve to
// this method and recurse.
void TMainForRunEngineHost::TogglePartInfoWindow(TObj* part) { ::TogglePartInfoWindow(part); }
bool TMainForRunEngineHost::FindWindowVisible() const { return FindObjF().Visible; }
void TMainForRunEngineHost::ToggleFindWindow(bool fromMenu) { ::ToggleFindWindow(fromMenu); }

// The shift argument is ignored. Hover and move are sent again at the last pointer point, so tools
// and cursor catch up with state that changed without a move.
void TMainForRunEngineHost::RefreshPointer(std::uint16_t) {
  TPointerRouting& pointer = Main.Pointer();
  pointer.RefreshPointerAt(pointer.LastPoint().x, pointer.LastPoint().y);
}

void TMainForRunEngineHost::ActivateWindow() {
  // Raises the view only when the window is inactive, a view exists and it is not minimized.
  if (!Main.Pointer().WindowActive() && Main.View() && !Main.View()->Minimized()) Main.View()->Raise();
}

void TMainForRunEngineHost::SetCatchEmptyArea(bool on) { Main.SeeThrough().SetCatchEmptyArea(on); }
void TMainForRunEngineHost::ClearTransparencyOptions() { Main.Placement().SetTransparencyOptions(0); }

void TMainForRunEngineHost::ApplyEditPanelAction(TObj* part, int action) {
  Main.EditPanel().ApplyEditPanelAction(part, action, 0);
}

TObj* TMainForRunEngineHost::InsertObjects(TObj* part, TObj* target, int placement) {
  // The insertion point is always the window's current offer point; the engine supplies only part,
  // target and placement.
  return Main.Placement().InsertObjects(part, target, placement, Main.Offer().Point);
}

// Has exactly the same effect as SetPending.
void TMainForRunEngineHost::SetPartsChanged() { Main.SetPending(); }
void TMainForRunEngineHost::EndAutoPageShow() { Main.AutoShow().EndAutoPageShow(); }
void TMainForRunEngineHost::RunPendingCommands() { Main.ProcessPending(); }
// Composes the page image for the board currently shown.
void TMainForRunEngineHost::FreezeCurrentPage() { Main.Backdrop().ComposePageImage(-1, Main.ShownBoard()); }
