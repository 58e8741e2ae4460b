#pragma once

#include "journal/RecTakeHost.h"
#include "ui/panels/SaveClipF.h"

class TMainForRunF;

// The record button's takes served by the main window: its record clock,
// its held buttons, the board engine's settings and drawing layers, the
// finishing panel and the launch queue.
class TRecordTakeHost : public TRecTakeHost {
 public:
  explicit TRecordTakeHost(TMainForRunF& main) : Main(main) {}

  int RecordClock() const override;
  void SetRecordClock(int steps) override;
  void UpdateRecordButton(int time) override;
  void StartRecording() override;
  void StopRecording() override;
  bool PointerButtonHeld() const override;
  void StoreDrawLayer(TObj& record, int page) override;
  void RestoreTakeDrawing(TObj& record, int takePage, int boardPage) override;
  void ComposePageImage(int page, TObj* record) override;
  bool FinishPanelWanted() const override;
  bool RecordSound() const override;
  bool RecordPointer() const override;
  bool PointerOnBoard(std::int32_t& x, std::int32_t& y) const override;
  int CursorKind() const override;
  int CaptureFormatCode() const override;
  int RunFinishPanel(const std::string& title, TTakeFinishChecks& checks) override;
  std::string RecordFolder() const override;
  bool DatedFolder() const override;
  std::string BoardFilePath() const override;
  bool ExportTakeAsGif(TObj& record, const std::string& path) override;
  bool ExportTakeAsMovie(TObj& record, const std::string& path) override;
  void OpenSaved(const std::string& path) override;
  void Say(const std::string& text) override;

 private:
  // The clip settings dialog asked before a movie or GIF of the takes;
  // false when it was cancelled.
  bool AskClip(bool gif);
  // The chosen output size, or the record's own when none was chosen.
  std::int32_t ClipWidth(const TObj& record) const;
  std::int32_t ClipHeight(const TObj& record) const;
  void ForgetClip();

  TMainForRunF& Main;
  // What the clip settings dialog answered for the take being finished.
  bool ClipChosen = false;
  TClipSettings Clip;
};
