#include "app/RecordTakeHost.h"

#include "app/MainForRun.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

// OptionFlags bit 11: no finishing panel; NetOptionBits bit 3: records go
// straight into the record folder.
constexpr std::uint16_t kNoFinishPanel = 0x800;
constexpr std::int32_t kNoDatedFolder = 0x8;
constexpr int kFinishPanelMode = 8;

}  // namespace

int TRecordTakeHost::RecordClock() const { return Main.RecordTime; }

void TRecordTakeHost::SetRecordClock(int steps) { Main.RecordTime = steps; }

void TRecordTakeHost::UpdateRecordButton(int time) {
  if (TmExeDM) TmExeDM->UpdateRecordButton(time, true);
}

void TRecordTakeHost::StartRecording() { Main.StartRecording(); }

void TRecordTakeHost::StopRecording() { Main.StopRecording(); }

bool TRecordTakeHost::PointerButtonHeld() const { return Main.ButtonsDown != 0; }

void TRecordTakeHost::StoreDrawLayer(TObj& record, int page) {
  if (!TmExeDM || !record.GetPFile()) return;
  TTmDrawDataCache* layer = TmExeDM->SelectPageDrawData();
  if (!layer) return;
  TVFile stream(record.GetPFile(), "DrawData." + std::to_string(page));
  layer->WriteTo(stream);
}

bool TRecordTakeHost::FinishPanelWanted() const { return TmExeDM && !(TmExeDM->OptionFlags & kNoFinishPanel); }

bool TRecordTakeHost::RecordSound() const { return !TmExeDM || TmExeDM->RecordSound != 0; }

int TRecordTakeHost::CaptureFormatCode() const { return TmExeDM ? TmExeDM->SoundFormat : 0; }

int TRecordTakeHost::RunFinishPanel(const std::string& title, TTakeFinishChecks& checks) {
  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  panel.Mode = kFinishPanelMode;
  panel.Title = title;
  panel.RecordChecks.KeepSound = checks.KeepSound;
  // No engine step, take split or hub tick while the panel is open.
  const bool stepping = SimMainF && SimMainF->OfflineStepping;
  if (SimMainF) SimMainF->OfflineStepping = true;
  {
    TMessagePumpBlock blocked;
    panel.ShowModal();
  }
  if (SimMainF) SimMainF->OfflineStepping = stepping;
  checks = panel.RecordChecks;
  const int choice = panel.Choice;
  panel.Choice = -1;
  return choice;
}

std::string TRecordTakeHost::RecordFolder() const {
  return Main.ResolveFolderSetting(TmExeDM ? TmExeDM->RecordFolder : std::string(".\\記録"));
}

bool TRecordTakeHost::DatedFolder() const { return !TmExeDM || !(TmExeDM->NetOptionBits & kNoDatedFolder); }

std::string TRecordTakeHost::BoardFilePath() const { return Main.DocumentPath; }

void TRecordTakeHost::OpenSaved(const std::string& path) {
  if (FileM) FileM->QueueFileLaunch(path, "");
}

void TRecordTakeHost::Say(const std::string& text) { ShowInfoMessage(text); }
