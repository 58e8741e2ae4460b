#pragma once

class TObj;

// Parts the window adds to a running board enter the run here.
class TPartVisibility {
 public:
  virtual ~TPartVisibility() = default;
  // Prepares a tree for a run: moving parts registered, run flags cleared,
  // auto-run animations started.
  virtual void ResetPartTree(TObj* part) = 0;
  // The part and the children on its current page become visible.
  virtual void ShowPart(TObj* part) = 0;
  // The part and the shown children on its current page become invisible.
  virtual void HidePart(TObj* part) = 0;
};

// The run engine's visibility of parts; while none exists, nothing is shown.
TPartVisibility& PartVisibility();
