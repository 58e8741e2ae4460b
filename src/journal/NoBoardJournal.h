#pragma once

// The hosts a process without that module answers with: registered until
// the program registers its own, and the neutral doubles tests derive from.

#include <array>
#include <cstdint>
#include <string>

#include "journal/JournalHost.h"
#include "journal/RecTakeHost.h"

// A process without a board: no step counter, no drawing layer, no view.
class TNoBoardJournal : public TJournalHost {
 public:
  std::int64_t StepCount() const override { return 0; }
  bool PageLayer(int page, TDrawLayerView& layer) override { return false; }
  bool HoldsLayersOf(const TObj& board) const override { return false; }
  const std::uint8_t* LayerBeforeChange(int page, std::int32_t width, std::int32_t height) override { return nullptr; }
  TRect ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) override {
    return {0, 0, layer.Width, layer.Height};
  }
  void LayerRestored(int page, const TRect& layerRect) override {}
  void SetUndoRedoState(bool canUndo, bool canRedo) override {}
  void BeforePageDrawingsMove() override {}
  void AfterPageDrawingsMove() override {}
  bool ViewFractions(std::array<double, 4>& view) const override { return false; }
  void ShowViewFractions(const std::array<double, 4>& view, TObj* source) override {}
  void InvalidateView(const TRect& rect) override {}
  TRect PointerViewRect(TObj& pointer, std::int32_t x, std::int32_t y) override { return {0, 0, 0, 0}; }
  void DrawPointerPart(TImg& image, const TRect& clip, TObj& pointer, std::int32_t x, std::int32_t y,
                       int page) override {}
};

// A process without a window: the record clock is kept here, saved records
// go to the current folder. Nothing is shown, held, drawn or asked without a
// window, so the other operations have empty bodies on purpose.
class TNoWindowRecTake : public TRecTakeHost {
 public:
  int RecordClock() const override { return Clock; }
  void SetRecordClock(int steps) override { Clock = steps; }
  void UpdateRecordButton(int time) override {}
  void StartRecording() override {}
  void StopRecording() override {}
  bool PointerButtonHeld() const override { return false; }
  void StoreDrawLayer(TObj& record, int page) override {}
  void RestoreTakeDrawing(TObj& record, int takePage, int boardPage) override {}
  void ComposePageImage(int page, TObj* record) override {}
  bool FinishPanelWanted() const override { return false; }
  bool RecordSound() const override { return true; }
  bool RecordPointer() const override { return false; }
  bool PointerOnBoard(std::int32_t& x, std::int32_t& y) const override { return false; }
  int CursorKind() const override { return 0; }
  int CaptureFormatCode() const override { return 0; }
  int RunFinishPanel(const std::string& title, TTakeFinishChecks& checks) override { return -1; }
  std::string RecordFolder() const override { return "."; }
  bool DatedFolder() const override { return true; }
  std::string BoardFilePath() const override { return {}; }
  bool ExportTakeAsGif(TObj& record, const std::string& path) override { return false; }
  bool ExportTakeAsMovie(TObj& record, const std::string& path) override { return false; }
  void OpenSaved(const std::string& path) override {}
  void Say(const std::string& text) override {}

 private:
  int Clock = -1;
};
