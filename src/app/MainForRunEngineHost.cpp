#include "app/MainForRunEngineHost.h"

#include <utility>

#include "app/MainForRun.h"

TMainForRunEngineHost::TMainForRunEngineHost(TMainForRunF& main) : Main(main) { SetEngineHost(this); }

TMainForRunEngineHost::~TMainForRunEngineHost() {
  if (&EngineHost() == this) SetEngineHost(nullptr);
}

bool TMainForRunEngineHost::EditorMode() const { return Main.EditorMode; }
bool TMainForRunEngineHost::PlayOnly() const { return Main.PlayOnly; }
bool TMainForRunEngineHost::ListBoardMode() const { return Main.ListBoardMode; }
bool TMainForRunEngineHost::TransparentBoard() const { return Main.TransparentBoard; }
std::int32_t TMainForRunEngineHost::WindowMode() const { return Main.WindowMode; }
bool TMainForRunEngineHost::ZoomActive() const { return Main.ZoomActive; }
std::int32_t TMainForRunEngineHost::ClientW() const { return Main.ClientW; }
std::int32_t TMainForRunEngineHost::ClientH() const { return Main.ClientH; }
std::uint8_t TMainForRunEngineHost::ButtonsDown() const { return Main.ButtonsDown; }
TObj* TMainForRunEngineHost::ShownBoard() const { return Main.ShownBoard; }
TObj* TMainForRunEngineHost::BoardCameraPart() const { return Main.BoardCameraPart; }
double TMainForRunEngineHost::BoardScaleX() const { return Main.BoardScaleX; }
double TMainForRunEngineHost::BoardScaleY() const { return Main.BoardScaleY; }
std::int32_t TMainForRunEngineHost::BoardOriginX() const { return Main.BoardOriginX; }
std::int32_t TMainForRunEngineHost::BoardOriginY() const { return Main.BoardOriginY; }
const std::vector<TShownPartItem>& TMainForRunEngineHost::ToolPartList() const { return Main.ToolPartList; }
TRect TMainForRunEngineHost::GetUsableClientRect() { return Main.GetUsableClientRect(); }
std::string TMainForRunEngineHost::DataFolder() const { return Main.DataFolder; }
std::string TMainForRunEngineHost::SettingsPath() const { return Main.SettingsPath; }
void TMainForRunEngineHost::SetSettingsPath(const std::string& path) { Main.SettingsPath = path; }

void TMainForRunEngineHost::SetPending() { Main.SetPending(); }
void TMainForRunEngineHost::PaintBoardImage(const TImg& image, const TRect& rect) {
  Main.PaintBoardImage(image, rect);
}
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
  Main.HintLevel = hintMode;
}

void TMainForRunEngineHost::ResetStylusMark() { Main.ResetStylusMark(); }
TObj* TMainForRunEngineHost::HitTestParts(double x, double y, THitZone& zone) {
  return Main.HitTestParts(x, y, zone);
}
TObj* TMainForRunEngineHost::HitTestVisibleParts(double x, double y, bool textOrTableOnly) {
  return Main.HitTestVisibleParts(x, y, textOrTableOnly);
}
