#include "app/MainFormCommandDialogHost.h"

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/StylusDM.h"
#include "storage/FileM.h"

std::string TMainFormCommandDialogHost::DocumentPath() const {
  return MainForRunF ? MainForRunF->DocumentPath : std::string();
}

bool TMainFormCommandDialogHost::StayOnTop() const { return MainForRunF && MainForRunF->StayOnTop; }

bool TMainFormCommandDialogHost::PresentationRunning() const {
  return MainForRunF && MainForRunF->PowerPointMode != 0;
}

void TMainFormCommandDialogHost::PostCommandText(TCommandCode code, const std::string& text) {
  if (MainForRunF) MainForRunF->PostCommandText(nullptr, nullptr, text, code);
}

void TMainFormCommandDialogHost::SetPresentationFile(const std::string& path) {
  if (MainForRunF) MainForRunF->PresentationFile = path;
}

void TMainFormCommandDialogHost::OpenInNewInstance(const std::string& path) {
  if (!MainForRunF || !FileM || MainForRunF->ExePath.empty()) return;
  FileM->QueueFileLaunch(MainForRunF->ExePath, "\"" + path + "\"", TLaunchConsent::Given);
}

void TMainFormCommandDialogHost::AddFiles(const std::vector<std::string>& paths) {
  if (MainForRunF) MainForRunF->PostFileList(paths);
}

void TMainFormCommandDialogHost::SaveSeparateBoard(TObj* board) {
  if (MainForRunF && board) MainForRunF->SaveAs(10, board);
}

std::vector<TRect> TMainFormCommandDialogHost::MonitorBounds() const {
  std::vector<TRect> bounds;
  if (MainForRunF && MainForRunF->View)
    for (const TMonitor& monitor : MainForRunF->View->Monitors()) bounds.push_back(monitor.Bounds);
  return bounds;
}

void TMainFormCommandDialogHost::BoardResized() {
  if (!MainForRunF) return;
  MainForRunF->FitWindowToBoard();
  MainForRunF->FormResize();
}

void TMainFormCommandDialogHost::ApplyStylusSettings(bool useStylus) {
  if (StylusDM && StylusDM->RtsEnabled != useStylus) StylusDM->EnableRealTimeStylus(useStylus);
}
