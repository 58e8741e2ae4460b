/*
 * Answers the command dialog's requests by delegating to the main form's helpers, such as the
 * command queue, slide show, file drops, saving and window modes, and does nothing or returns an
 * empty value when no main form exists.
 */
#include "app/MainFormCommandDialogHost.h"

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/StylusDM.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"
#include "app/FileDrops.h"
#include "app/ProgramArguments.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowModes.h"
#include "storage/FileM.h"

std::string TMainFormCommandDialogHost::DocumentPath() const {
  return MainForRunF ? MainForRunF->DocumentPath() : std::string();
}

bool TMainFormCommandDialogHost::StayOnTop() const { return MainForRunF && MainForRunF->WindowModes().StayOnTop(); }

bool TMainFormCommandDialogHost::PresentationRunning() const {
  return MainForRunF && MainForRunF->SlideShow().Mode() != 0;
}

void TMainFormCommandDialogHost::PostCommandText(TCommandCode code, const std::string& text) {
  if (MainForRunF) MainForRunF->Commands().PostCommandText(nullptr, nullptr, text, code);
}

void TMainFormCommandDialogHost::SetPresentationFile(const std::string& path) {
  if (MainForRunF) MainForRunF->SlideShow().SetPendingPresentation(path);
}

void TMainFormCommandDialogHost::OpenInNewInstance(const std::string& path) {
  if (!MainForRunF || !FileM || MainForRunF->Arguments().ExePath().empty()) return;
  // The path is wrapped in double quotes so a path with spaces stays one argument; nothing is
  // queued when the executable path is empty.
  FileM->QueueFileLaunch(MainForRunF->Arguments().ExePath(), "\"" + path + "\"", TLaunchConsent::Given);
}

void TMainFormCommandDialogHost::AddFiles(const std::vector<std::string>& paths) {
  if (MainForRunF) MainForRunF->Drops().PostFileList(paths);
}

void TMainFormCommandDialogHost::SaveSeparateBoard(TObj* board) {
  if (MainForRunF && board) MainForRunF->Saving().SaveAs(10, board);
}

// One bounds rectangle per monitor, in the view's order, and an empty list without a view.
std::vector<TRect> TMainFormCommandDialogHost::MonitorBounds() const {
  std::vector<TRect> bounds;
  if (MainForRunF && MainForRunF->View())
    for (const TMonitor& monitor : MainForRunF->View()->Monitors()) bounds.push_back(monitor.Bounds);
  return bounds;
}

// The window is first refit to the new board size, then the form's resize handling runs with the
// new client area.
void TMainFormCommandDialogHost::BoardResized() {
  if (!MainForRunF) return;
  MainForRunF->WindowModes().FitWindowToBoard();
  MainForRunF->FormResize();
}

void TMainFormCommandDialogHost::ApplyStylusSettings(bool useStylus) {
  // The stylus is switched only when its state differs from the request, so a repeated call does
  // nothing.
  if (StylusDM && StylusDM->RtsEnabled != useStylus) StylusDM->EnableRealTimeStylus(useStylus);
}
