#pragma once

#include "board/ToolButtonCode.h"
#include "board/gestures/Gesture.h"

class TTmExeDM;

// A press on the tool-button bar: the press chooses a tool or holds a
// command, dialog, record or page button; a held button dragged 64 pixels
// or more scrubs through the undo history, counts pages away from the page
// buttons, or (another button) leaves the bar; the release acts on the
// button under the pointer, and a second click on the current tool's button
// opens its panel.
class TButtonGesture : public TGesture {
 public:
  explicit TButtonGesture(TTmExeDM& engine) : Engine(engine) {}

  // The bar button under the sample, or the one a function key's press
  // names (buttons 256, x carrying the code); the engine's pointer mode
  // tells what the press started (None: no button took it).
  void Press(const TPenSample& sample) override;
  void Move(const TPenSample& sample) override;
  // The ending of a button dragged far or clicked as the current tool.
  void Release(const TPenSample& sample) override;

  // Steps of the engine's release, in its order. A page-number drag ends on
  // its target page.
  void EndPageNumberDrag();
  // A bar command button is current only while it is held: its release runs
  // its command. False when no command button was held.
  bool ReleaseCommandButton();
  // The dialog, record, page and eraser buttons act on the release over
  // them (the sample as given: buttons 256 name the button by its code);
  // true when a bar button took the release.
  bool ReleaseOnBar(const TPenSample& given);
  // Every slot shows pressed exactly when it holds the current tool.
  void ShowCurrentToolPressed();
  // A tool chosen during a zoomed press on the magnifier gives it back.
  void KeepMagnifierOfZoomedPress();
  // The page-number drag stops where it is.
  void CancelPageNumberDrag();
  // The board goes one page back (the page-up button, a secondary click on
  // the page-down button).
  void StepPageBack();

  // The bar button the press took.
  ToolButtonCode PressedButtonCode = ToolButtonCode::None;
  // Page-number drag: -1 none, else the page it started from, and its target.
  int PageNumberDrag = -1;
  int PageNumberTarget = -1;
  // The release of a page-number drag moved to another page.
  bool PageDragElsewhere = false;
  // The current eraser's button pressed over a restorable snapshot, and a
  // tool button pressed while zoomed.
  bool EraserRestoreMarker = false;
  bool ZoomedPressMarker = false;

 private:
  void StartPageNumberDrag();
  // Undo and redo buttons and the page buttons dragged away from the bar:
  // the distance beyond 64 pixels counts steps or pages.
  void DragHeldButton(double dx, double dy);
  // A second click on the current tool's button opens its panel or clears.
  void SecondClickOnTool();
  // A click on the record button: starts a recording, begins its waiting
  // first take, or ends it.
  void PressRecordButton();

  TTmExeDM& Engine;
};
