#pragma once

#include "journal/JournalHost.h"

class TTmExeDM;

// What the change journal asks of the board engine: the pages' drawing
// layers, the copy of the shown page's layer from before a change, the undo
// and redo buttons, and the run engine's step counter.
class TJournalBoardHost : public TJournalHost {
 public:
  explicit TJournalBoardHost(TTmExeDM& engine) : Engine(engine) {}

  std::int64_t StepCount() const override;
  bool PageLayer(int page, TDrawLayerView& layer) override;
  bool HoldsLayersOf(const TObj& board) const override;
  const std::uint8_t* LayerBeforeChange(int page, std::int32_t width, std::int32_t height) override;
  TRect ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) override;
  void LayerRestored(int page, const TRect& layerRect) override;
  void SetUndoRedoState(bool canUndo, bool canRedo) override;
  void BeforePageDrawingsMove() override;
  void AfterPageDrawingsMove() override;
  bool ViewFractions(std::array<double, 4>& view) const override;
  void ShowViewFractions(const std::array<double, 4>& view, TObj* source) override;
  void InvalidateView(const TRect& rect) override;
  TRect PointerViewRect(TObj& pointer, std::int32_t x, std::int32_t y) override;
  void DrawPointerPart(TImg& image, const TRect& clip, TObj& pointer, std::int32_t x, std::int32_t y,
                       int page) override;

 private:
  TTmExeDM& Engine;
};
