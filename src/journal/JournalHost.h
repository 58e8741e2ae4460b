#pragma once

#include <array>
#include <cstdint>

#include "core/Rect.h"

class TImg;
class TObj;

// One page's drawing layer as the board engine holds it: a colour byte a
// pixel, and a changed flag a pixel (bit 0: changed since the change hub
// last forwarded it).
struct TDrawLayerView {
  std::uint8_t* Colour = nullptr;
  std::uint8_t* Changed = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// What the change journal asks of the board engine and the run engine above
// it. The defaults answer for a process without a board.
class TJournalHost {
 public:
  virtual ~TJournalHost() = default;
  // The run engine's step counter: changes of one step form one undo unit.
  virtual std::int64_t StepCount() const = 0;
  // The drawing layer of a page of the shown board; false when it has none.
  virtual bool PageLayer(int page, TDrawLayerView& layer) = 0;
  // Whether PageLayer gives the board's pages. Any other board (a board
  // record being exported, an export's copy of the board) keeps its drawing
  // in its own streams.
  virtual bool HoldsLayersOf(const TObj& board) const = 0;
  // The copy of the page's layer from before the change being reported, of
  // width x height; none when there is none of that size (the engine keeps
  // one for the shown page only).
  virtual const std::uint8_t* LayerBeforeChange(int page, std::int32_t width, std::int32_t height) = 0;
  // The rectangle of a drawing report (view pixels; none: the whole layer)
  // in layer pixels, before clipping.
  virtual TRect ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) = 0;
  // Pixels of the page's layer were put back: repaint them and keep the
  // layer to be written.
  virtual void LayerRestored(int page, const TRect& layerRect) = 0;
  // The undo and redo buttons.
  virtual void SetUndoRedoState(bool canUndo, bool canRedo) = 0;
  // The board's page drawings are about to be renamed with their pages:
  // the engine writes back and drops the ones it holds; afterwards it takes
  // up the current page's layer again.
  virtual void BeforePageDrawingsMove() = 0;
  virtual void AfterPageDrawingsMove() = 0;

  // The shown board's view rectangle as fractions of the board (left, top,
  // right, bottom); false without a shown board.
  virtual bool ViewFractions(std::array<double, 4>& view) const = 0;
  // Moves the view to the fractions on the source's behalf.
  virtual void ShowViewFractions(const std::array<double, 4>& view, TObj* source) = 0;
  // Repaints a rectangle of the board image (view pixels).
  virtual void InvalidateView(const TRect& rect) = 0;
  // Where a recorded pointer part stands in the board image when its top
  // left corner is at (x, y) board units (origin at the centre, y up).
  virtual TRect PointerViewRect(TObj& pointer, std::int32_t x, std::int32_t y) = 0;
  // Draws the pointer part's page there, inside clip.
  virtual void DrawPointerPart(TImg& image, const TRect& clip, TObj& pointer, std::int32_t x, std::int32_t y,
                               int page) = 0;
};

TJournalHost& JournalHost();
// Registered at start-up; none restores the defaults.
void SetJournalHost(TJournalHost* host);
