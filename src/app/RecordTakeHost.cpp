/*
 * Answers the record-take layer through the main window. The clock and session start and stop go
 * to the record button. Drawing layers are written to and read back from the record part's and the
 * board's streams, and settings come from the board engine, with defaults when there is no engine.
 * RunFinishPanel shows the finishing panel with engine stepping halted. A movie or GIF choice
 * first asks for a clip, which ClipChosen and Clip keep until an export or the next panel run
 * forgets it. Exports size their output from the clip or, without one, from the record part.
 */
#include "app/RecordTakeHost.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainForRun.h"
#include "app/BoardSaving.h"
#include "app/EditPanelActions.h"
#include "app/PageBackdrop.h"
#include "app/PointerRouting.h"
#include "app/RecordButton.h"
#include "board/CursorChoice.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "ui/panels/MovieExport.h"
#include "ui/panels/SaveImageF.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

// OptionFlags bit 11: no finishing panel; NetOptionBits bit 3: records go
// straight into the record folder.
constexpr std::uint16_t kNoFinishPanel = 0x800;
constexpr std::int32_t kNoDatedFolder = 0x8;
constexpr int kFinishPanelMode = 8;
// The finishing panel's values that save the takes as a movie or a GIF.
constexpr int kFinishMovie = 1;
constexpr int kFinishGif = 3;

}  // namespace

int TRecordTakeHost::RecordClock() const { return Main.Recording().RecordTime(); }

void TRecordTakeHost::SetRecordClock(int steps) { Main.Recording().SetRecordTime(steps); }

void TRecordTakeHost::UpdateRecordButton(int time) {
  if (TTmExeDM* engine = Main.Engine()) engine->UpdateRecordButton(time, true);
}

void TRecordTakeHost::StartRecording() { Main.Recording().StartRecording(); }

void TRecordTakeHost::StopRecording() { Main.Recording().StopRecording(); }

// Any held pointer button counts.
bool TRecordTakeHost::PointerButtonHeld() const { return Main.Pointer().ButtonsDown() != 0; }

// Writes the currently selected draw layer to the record's stream "DrawData.<page>". It does
// nothing without an engine, a record file or a selected layer.
void TRecordTakeHost::StoreDrawLayer(TObj& record, int page) {
  if (!Main.Engine() || !record.GetPFile()) return;
  TTmDrawDataCache* layer = Main.Engine()->SelectPageDrawData();
  if (!layer) return;
  TVFile stream(record.GetPFile(), "DrawData." + std::to_string(page));
  layer->WriteTo(stream);
}

void TRecordTakeHost::RestoreTakeDrawing(TObj& record, int takePage, int boardPage) {
  TObj* board = Main.Engine() ? Main.Engine()->BoardPart : nullptr;
  if (!board || !board->GetPFile() || !record.GetPFile()) return;
  TTmDrawDataCache* layer = Main.Engine()->GetPageDrawData(boardPage);
  if (!layer) return;
  // The board page's layer is first written to the board's own stream, so the comparison sees its
  // current pixels. Equal streams end the call with nothing changed.
  TVFile own(board->GetPFile(), "DrawData." + std::to_string(boardPage));
  layer->WriteTo(own);
  TVFile taken(record.GetPFile(), "DrawData." + std::to_string(takePage));
  if (own.SameContent(taken)) return;
  // The colour plane before the copy, for the change mask below. It is empty without a plane, in
  // which case every pixel would count as changed.
  const std::vector<std::uint8_t> before = layer->HasPlane()
                                               ? std::vector<std::uint8_t>(layer->ColourPlane(),
                                                                           layer->ColourPlane() + layer->PixelCount())
                                               : std::vector<std::uint8_t>();
  // Undo takes the pixels from before a change out of the engine's snapshot.
  const bool shown = board->CurPage == boardPage;
  if (shown) Main.Engine()->SaveFullDrawSnapshot();
  // The take's stream replaces the board's, and the layer is reloaded from it at the engine's
  // plane size.
  taken.CopyTo(own);
  std::int32_t width = 0, height = 0;
  Main.Engine()->DrawPlaneSize(width, height);
  layer->Load(width, height);
  TTmDrawDataCache* current = Main.Engine()->SelectPageDrawData();
  // Only a shown, selected page with a plane reports the change and is redrawn; other pages only
  // get the new stream.
  if (!shown || current != layer || !layer->HasPlane()) return;
  // The pixels the take's start differs in are the change the board is told of.
  std::uint8_t* colour = layer->ColourPlane();
  std::uint8_t* changed = layer->ChangedPlane();
  const std::int64_t pixels = layer->PixelCount();
  // The mask is cleared, marked for each differing pixel, sent with the notification, and then
  // cleared again so the next change starts empty.
  std::fill(changed, changed + pixels, 0);
  for (std::int64_t i = 0; i < pixels; ++i)
    if (static_cast<std::size_t>(i) >= before.size() || colour[i] != before[static_cast<std::size_t>(i)]) changed[i] = 1;
  if (CommToBLinkF) CommToBLinkF->NotifyDrawingChange(boardPage, nullptr, nullptr, true);
  std::fill(changed, changed + pixels, 0);
  // A fresh snapshot, so that a later undo starts from the restored drawing.
  if (shown) Main.Engine()->SaveFullDrawSnapshot();
  Main.Engine()->InvalidateBoardRect({0, 0, board->Width, board->Height});
}

// The main window composes no picture of a see-through page yet: a take
// made on one keeps the drawn page without the desktop behind it.
void TRecordTakeHost::ComposePageImage(int page, TObj* record) { Main.Backdrop().ComposePageImage(page, record); }

bool TRecordTakeHost::FinishPanelWanted() const { return Main.Engine() && !(Main.Engine()->OptionFlags & kNoFinishPanel); }

// Sound is recorded by default without an engine; the pointer is not.
bool TRecordTakeHost::RecordSound() const { return !Main.Engine() || Main.Engine()->RecordSound != 0; }

bool TRecordTakeHost::RecordPointer() const { return Main.Engine() && Main.Engine()->RecordPointer != 0; }

// Returns false only without an engine or front image. A pointer outside the board area, or a view
// without scale, gives kPointerOutside for both values and still returns true.
bool TRecordTakeHost::PointerOnBoard(std::int32_t& x, std::int32_t& y) const {
  if (!Main.Engine() || !Main.Engine()->FrontImage) return false;
  const TIntPoint cursor = Main.EditPanel().CursorInClient();
  const std::int32_t cx = cursor.x - Main.Viewport().BoardArea.left, cy = cursor.y - Main.Viewport().BoardArea.top;
  const TBoardViewport& view = Main.Viewport();
  if (cx < 0 || cy < 0 || cx > view.ClientW || cy > view.ClientH || !view.HasScale()) {
    x = y = kPointerOutside;
    return true;
  }
  // As the pointer handlers map client pixels to board units.
  const TViewPoint at = view.ClientToBoard(cx, cy);
  // Clamping to ±1e9 keeps the cast to int32 from overflowing at extreme zoom.
  x = static_cast<std::int32_t>(std::clamp(at.x, -1e9, 1e9));
  y = static_cast<std::int32_t>(std::clamp(at.y, -1e9, 1e9));
  return true;
}

int TRecordTakeHost::CursorKind() const { return ClassifyCursor(); }

// Gives 0 without an engine.
int TRecordTakeHost::CaptureFormatCode() const { return Main.Engine() ? Main.Engine()->SoundFormat : 0; }

int TRecordTakeHost::RunFinishPanel(const std::string& title, TTakeFinishChecks& checks) {
  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  panel.Mode = kFinishPanelMode;
  panel.Title = title;
  panel.RecordChecks.KeepSound = checks.KeepSound;
  // No engine step, take split or hub tick while the panel is open.
  const bool stepping = RunControl().IsOfflineStepping();
  if (SimMainF) SimMainF->OfflineStepping = true;
  // A clip from an earlier run is dropped, so ClipChosen reflects only this panel's answer.
  ForgetClip();
  int choice = -1;
  {
    TMessagePumpBlock blocked;
    // A movie or GIF first asks for the area and size; cancelling that
    // brings the panel back.
    for (;;) {
      // Reset before each showing, so a panel closed without a choice gives -1.
      panel.Choice = -1;
      panel.ShowModal();
      choice = panel.Choice;
      // Any other choice, or a confirmed clip dialog, ends the loop.
      if ((choice != kFinishMovie && choice != kFinishGif) || AskClip(choice == kFinishGif)) break;
    }
  }
  if (SimMainF) SimMainF->OfflineStepping = stepping;
  // The panel's check values are handed back through checks.
  checks = panel.RecordChecks;
  panel.Choice = -1;
  return choice;
}

bool TRecordTakeHost::AskClip(bool gif) {
  TSaveClipF clip;
  clip.Target = Main.Engine() ? Main.Engine()->BoardPart : nullptr;
  clip.GifMode = gif;
  clip.ShowModal();
  // On cancel nothing is kept, and the panel is shown again.
  if (!clip.Ok) return false;
  ClipChosen = true;
  Clip = clip.Settings;
  // The export shows the chosen area only.
  if (SimMainF) SimMainF->ZoomRect = Clip.Area;
  return true;
}

std::int32_t TRecordTakeHost::ClipWidth(const TObj& record) const {
  return ClipChosen ? Clip.OutWidth : record.Width;
}

std::int32_t TRecordTakeHost::ClipHeight(const TObj& record) const {
  return ClipChosen ? Clip.OutHeight : record.Height;
}

void TRecordTakeHost::ForgetClip() {
  ClipChosen = false;
  Clip = TClipSettings();
  if (SimMainF) SimMainF->ZoomRect = TRect{};
}

std::string TRecordTakeHost::RecordFolder() const {
  const std::string fallback = ".\\記録";
  // Uses the engine's record folder, or the fallback without an engine; WriteFolderSetting gets
  // the same fallback as its second argument.
  return Main.Saving().WriteFolderSetting(Main.Engine() ? Main.Engine()->RecordFolder : fallback, fallback);
}

// Dated folders are on without an engine, and with one unless bit kNoDatedFolder is set.
bool TRecordTakeHost::DatedFolder() const { return !Main.Engine() || !(Main.Engine()->NetOptionBits & kNoDatedFolder); }

std::string TRecordTakeHost::BoardFilePath() const { return Main.DocumentPath(); }

bool TRecordTakeHost::ExportTakeAsGif(TObj& record, const std::string& path) {
  // Without a clip choice the export's settings are a new board's clip:
  // whole, full size, opaque, 10 frames a second, endless.
  TSaveImageF exporter;
  exporter.Subject = &record;
  // The clip's values override the exporter's only when a clip was chosen.
  if (ClipChosen) {
    exporter.GifTransparent2 = Clip.Transparent();
    exporter.Fps = Clip.Fps();
    exporter.LoopCount = std::to_string(Clip.LoopCount());
  }
  const bool written = exporter.SaveAnimatedGif(path, true, ClipWidth(record), ClipHeight(record));
  // The clip is forgotten whether or not writing succeeded.
  ForgetClip();
  if (!written) ShowErrorMessage("ﾌｧｲﾙ保存ｴﾗｰが発生しました。 " + path);
  // True only when the file was written and the exporter reports no failure; the error message
  // covers only a failed write.
  return written && !exporter.ExportFailed;
}

bool TRecordTakeHost::ExportTakeAsMovie(TObj& record, const std::string& path) {
  const std::filesystem::path target(path);
  // The movie exporter gets the path without its extension: "/r/take.mp4" becomes "/r/take".
  const bool written =
      ExportMovie(record, (target.parent_path() / target.stem()).string(), ClipWidth(record), ClipHeight(record), true);
  ForgetClip();
  return written;
}

void TRecordTakeHost::OpenSaved(const std::string& path) {
  // Queued rather than opened at once; nothing happens without FileM.
  if (FileM) FileM->QueueFileLaunch(path, "");
}

void TRecordTakeHost::Say(const std::string& text) { ShowInfoMessage(text); }
