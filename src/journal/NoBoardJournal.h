#pragma once

// The hosts a process without that module answers with: registered until
// the program registers its own, and the neutral doubles tests derive from.

#include <array>
#include <cstdint>

#include "journal/JournalHost.h"

// A process without a board: no step counter, no drawing layer, no view.
class TNoBoardJournal : public TJournalHost {
 public:
  std::int64_t StepCount() const override { return 0; }
  bool PageLayer(int page, TDrawLayerView& layer) override { return false; }
  const std::uint8_t* LayerBeforeChange(int page, std::int32_t width, std::int32_t height) override { return nullptr; }
  TRect ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) override {
    return {0, 0, layer.Width, layer.Height};
  }
  void LayerRestored(int page, const TRect& layerRect) override {}
  void SetUndoRedoState(bool canUndo, bool canRedo) override {}
  bool ViewFractions(std::array<double, 4>& view) const override { return false; }
  void ShowViewFractions(const std::array<double, 4>& view, TObj* source) override {}
  void InvalidateView(const TRect& rect) override {}
  TRect PointerViewRect(TObj& pointer, std::int32_t x, std::int32_t y) override { return {0, 0, 0, 0}; }
  void DrawPointerPart(TImg& image, const TRect& clip, TObj& pointer, std::int32_t x, std::int32_t y,
                       int page) override {}
};
