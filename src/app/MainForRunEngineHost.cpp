#include "app/MainForRunEngineHost.h"

#include <utility>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "script/run/SimMain.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"

TMainForRunEngineHost::TMainForRunEngineHost(TMainForRunF& main) : Main(main) {
  SetEngineHost(this);
  SetBackdropFreezer(this);
}

TMainForRunEngineHost::~TMainForRunEngineHost() {
  if (&EngineHost() == this) SetEngineHost(nullptr);
  if (&BackdropFreezer() == this) SetBackdropFreezer(nullptr);
}

bool TMainForRunEngineHost::EditorMode() const { return Main.EditorMode; }
bool TMainForRunEngineHost::PlayOnly() const { return Main.PlayOnly; }
bool TMainForRunEngineHost::ListBoardMode() const { return Main.ListBoardMode; }
bool TMainForRunEngineHost::TransparentBoard() const { return Main.TransparentBoard; }
std::int32_t TMainForRunEngineHost::WindowMode() const { return Main.WindowMode; }
const TBoardViewport& TMainForRunEngineHost::Viewport() const { return Main.Viewport; }
std::uint8_t TMainForRunEngineHost::ButtonsDown() const { return Main.ButtonsDown; }
TObj* TMainForRunEngineHost::ShownBoard() const { return Main.ShownBoard; }
TObj* TMainForRunEngineHost::BoardCameraPart() const { return Main.BoardCameraPart; }
TIntPoint TMainForRunEngineHost::ClientToScreen(std::int32_t x, std::int32_t y) const {
  if (!Main.View) return {x, y};
  const TIntPoint origin = Main.View->BoardScreenOrigin();
  return {origin.x + x, origin.y + y};
}
const std::vector<TShownPartItem>& TMainForRunEngineHost::ToolPartList() const { return Main.ToolPartList; }
TRect TMainForRunEngineHost::GetUsableClientRect() { return Main.GetUsableClientRect(); }
std::string TMainForRunEngineHost::DataFolder() const { return Main.DataFolder; }
std::string TMainForRunEngineHost::SettingsPath() const { return Main.SettingsPath; }
void TMainForRunEngineHost::SetSettingsPath(const std::string& path) { Main.SettingsPath = path; }

void TMainForRunEngineHost::SetPending() { Main.SetPending(); }
void TMainForRunEngineHost::RepaintNow() { Main.RepaintNow(); }
void TMainForRunEngineHost::PaintBoardImage(const TImg& image, const TRect& rect) {
  Main.PaintBoardImage(image, rect);
}
TImg* TMainForRunEngineHost::BoardPictureFor(const TRect& area) { return Main.BoardPictureFor(area); }
void TMainForRunEngineHost::PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) {
  Main.PostCommand(std::move(data), std::move(argument), code);
}
void TMainForRunEngineHost::RebuildListPage() { Main.RebuildListPage(); }

void TMainForRunEngineHost::TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging,
                                              int hintMode) {
  Main.HideRunErrorsCopy = hideRunErrors;
  // Named for the header bit it mirrors, which is set when errors show.
  Main.HideCalcErrorsCopy = showCalcErrors;
  Main.NoSpaceKeyPagingCopy = noSpaceKeyPaging;
  if (SimMainF) SimMainF->PageKeysOff = noSpaceKeyPaging;
  Main.HintLevel = hintMode;
}

void TMainForRunEngineHost::SetEditorFontSize(int size) { Main.SetEditorFontSize(size); }

void TMainForRunEngineHost::ResetStylusMark() { Main.ResetStylusMark(); }
TObj* TMainForRunEngineHost::HitTestParts(double x, double y, THitZone& zone) {
  return Main.HitTestParts(x, y, zone);
}
TObj* TMainForRunEngineHost::HitTestVisibleParts(double x, double y, bool textOrTableOnly) {
  return Main.HitTestVisibleParts(x, y, textOrTableOnly);
}

int TMainForRunEngineHost::PressTime() const { return Main.PressTime; }
int TMainForRunEngineHost::ReleaseTime() const { return Main.ReleaseTime; }
bool TMainForRunEngineHost::WindowDragging() const { return Main.WindowDragging; }
bool TMainForRunEngineHost::Dragged() const { return Main.Dragged; }

bool TMainForRunEngineHost::PointerOverWindow(std::int32_t& x, std::int32_t& y) const {
  const TIntPoint& p = Main.LastPoint;
  if (p.x < 0 || p.y < 0 || p.x >= Main.Viewport.ClientW || p.y >= Main.Viewport.ClientH) return false;
  x = p.x;
  y = p.y;
  return true;
}

bool TMainForRunEngineHost::RunTimeExe() const { return Main.RunTimeExe; }
bool TMainForRunEngineHost::Closing() const { return Main.Closing; }
bool TMainForRunEngineHost::Borderless() const { return Main.View && Main.View->Borderless(); }
int TMainForRunEngineHost::HintLevel() const { return Main.HintLevel; }
void TMainForRunEngineHost::SetHintLevel(int level) { Main.SetHintLevel(level); }
void TMainForRunEngineHost::ShowHelp() { Main.ShowHelp(); }
void TMainForRunEngineHost::FullScreenMItemClick() { Main.FullScreenMItemClick(); }
void TMainForRunEngineHost::PrintMItemClick() { Main.PrintMItemClick(); }
bool TMainForRunEngineHost::PartInfoVisible() const { return HintEditF().Visible; }
void TMainForRunEngineHost::TogglePartInfoWindow(TObj* part) { ::TogglePartInfoWindow(part); }
bool TMainForRunEngineHost::FindWindowVisible() const { return FindObjF().Visible; }
void TMainForRunEngineHost::ToggleFindWindow(bool fromMenu) { ::ToggleFindWindow(fromMenu); }

void TMainForRunEngineHost::RefreshPointer(std::uint16_t) { Main.RefreshPointerAt(Main.LastPoint.x, Main.LastPoint.y); }

void TMainForRunEngineHost::ActivateWindow() {
  if (!Main.WindowActive && Main.View && !Main.View->Minimized()) Main.View->Raise();
}

void TMainForRunEngineHost::SetCatchEmptyArea(bool on) { Main.SetCatchEmptyArea(on); }
void TMainForRunEngineHost::ClearTransparencyOptions() { Main.TransparencyOptions = 0; }

void TMainForRunEngineHost::ApplyEditPanelAction(TObj* part, int action) {
  Main.ApplyEditPanelAction(part, action, 0);
}

TObj* TMainForRunEngineHost::InsertObjects(TObj* part, TObj* target, int placement) {
  return Main.InsertObjects(part, target, placement, Main.DropPoint);
}

void TMainForRunEngineHost::SetPartsChanged() { Main.SetPending(); }
void TMainForRunEngineHost::EndAutoPageShow() { Main.EndAutoPageShow(); }
void TMainForRunEngineHost::RunPendingCommands() { Main.ProcessPending(); }
void TMainForRunEngineHost::FreezeCurrentPage() { Main.ComposePageImage(-1, Main.ShownBoard); }
