#pragma once

class TObj;

// The run engine's selection: the part shown with a selection frame at run
// time. Board, window, editors and statements reach it here without
// depending on the rest of the run engine.
class TRunSelection {
 public:
  virtual ~TRunSelection() = default;
  virtual TObj* GetSelectedPart() const = 0;
  virtual void SelectPart(TObj* part) = 0;
  // Selects the part and turns its ancestors to a page that shows it.
  virtual void SelectAndRevealPart(TObj* part) = 0;
};

// The run engine's selection; while none exists, nothing is selected.
TRunSelection& RunSelection();

// RunSelection().GetSelectedPart() and RunSelection().SelectPart(part).
TObj* SelectedPart();
void SelectPart(TObj* part);
