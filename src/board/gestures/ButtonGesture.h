#pragma once

#include <cstdint>

#include "board/PenSample.h"
#include "board/PointD.h"
#include "board/ToolButtonCode.h"

class TObj;
class TPressRecord;

// The tool-button bar as its gesture sees it: the slots, the buttons shown
// pressed, and the current tool.
class TToolBar {
 public:
  virtual ~TToolBar() = default;
  // Code of the first slot whose rectangles hold the window point; None
  // when none does or the bar is hidden.
  virtual ToolButtonCode ButtonAt(double x, double y) const = 0;
  // The first slot holding the code (-1 none), the code a slot holds, and
  // the number of slots.
  virtual int FindSlot(ToolButtonCode code) const = 0;
  virtual ToolButtonCode SlotCode(int slot) const = 0;
  virtual int SlotCount() const = 0;
  virtual bool IsDown(ToolButtonCode code) const = 0;
  // state 0 or 1, or -1 to toggle; the first slot holding the code.
  virtual void SetDown(ToolButtonCode code, int state) = 0;
  // One slot shows pressed or not.
  virtual void ShowSlotDown(int slot, bool down) = 0;
  virtual void RepaintButton(ToolButtonCode code) = 0;
  // A button let go at a window point off the bar becomes a button part
  // there.
  virtual void MakeButtonPart(ToolButtonCode code, double x, double y) = 0;
  virtual ToolButtonCode CurrentTool() const = 0;
  // The tool current at the last press of a drawing tool.
  virtual ToolButtonCode PreviousTool() const = 0;
  virtual void SetCurrentTool(ToolButtonCode code) = 0;
  // A command button held as the current tool gives the previous tool back,
  // shown pressed.
  virtual void RestorePreviousTool() = 0;
};

// What the bar's buttons do to the board, and the settings they follow.
class TBarActions {
 public:
  virtual ~TBarActions() = default;
  virtual TObj* Board() const = 0;
  // A click on the current tool's button acts at once (option 0x20).
  virtual bool OneClickTools() const = 0;
  // 1: a second click on the eraser clears the page; 2: choosing it does.
  virtual int EraserClearMode() const = 0;
  virtual bool UndoAvailable() const = 0;
  virtual bool RedoAvailable() const = 0;
  // A function key is pressing a button.
  virtual bool FunctionKeyHeld() const = 0;
  // A quick button is being pressed.
  virtual bool QuickButtonPressed() const = 0;
  virtual bool SnapshotRestorable() const = 0;
  virtual void RestoreSnapshot() = 0;
  // Clears the page's drawing when it holds any; true when it did.
  virtual bool ClearPageDrawingIfAny() = 0;
  virtual bool IsZoomed() const = 0;
  // The view shows the whole board again.
  virtual void ZoomOut() = 0;
  virtual void ToggleGrid() = 0;
  virtual void HideQuickButtons() = 0;
  // The record button shows the recording stopping.
  virtual void ShowRecordStopping() = 0;
  // A figure being drawn point by point leaves the page.
  virtual void DiscardFigure() = 0;
};

// A press on the tool-button bar: the press chooses a tool or holds a
// command, dialog, record or page button; a held button dragged 64 pixels
// or more scrubs through the undo history, counts pages away from the page
// buttons, or (another button) leaves the bar; the release acts on the
// button under the pointer, and a second click on the current tool's button
// opens its panel. Every release of the board runs the bar's steps too,
// handed the bar and the board there.
class TButtonGesture {
 public:
  // The bar button under the sample, or the one a function key's press
  // names (buttons 256, x carrying the code); the press's mode tells what
  // it started (None: no button took it).
  void Press(const TPenSample& sample, TPressRecord& press, TToolBar& bar, TBarActions& actions);
  void Move(const TPenSample& sample);
  // The ending of a button dragged far or clicked as the current tool.
  void Release(const TPenSample& sample);

  // Every press starts with no page-number drag and no marks.
  void StartPress();
  void EndPress() { EraserRestoreMarker = ZoomedPressMarker = false; }

  // Steps of every release, in its order. A page-number drag ends on its
  // target page.
  void EndPageNumberDrag(TBarActions& actions);
  // A bar command button is current only while it is held: its release runs
  // its command. False when no command button was held.
  bool ReleaseCommandButton(const TPointD& release, const TPressRecord& press, TToolBar& bar, TBarActions& actions);
  // The dialog, record, page and eraser buttons act on the release over
  // them (the sample as given: buttons 256 name the button by its code);
  // true when a bar button took the release.
  bool ReleaseOnBar(const TPenSample& given, const TPointD& release, TPressRecord& press, TToolBar& bar,
                    TBarActions& actions);
  // Every slot shows pressed exactly when it holds the current tool.
  void ShowCurrentToolPressed(const TPressRecord& press, TToolBar& bar);
  // A tool chosen during a zoomed press on the magnifier gives it back.
  void KeepMagnifierOfZoomedPress(const TPressRecord& press, TToolBar& bar);
  // The page-number drag stops where it is.
  void CancelPageNumberDrag(TToolBar& bar, TBarActions& actions);
  // The board goes one page back (the page-up button, a secondary click on
  // the page-down button).
  static void StepPageBack(TObj* board);

  // The page a page-number drag has reached; -1 when none is going on.
  int DraggedToPage() const { return PageNumberDrag >= 0 ? PageNumberTarget : -1; }

 private:
  void StartPageNumberDrag();
  // Undo and redo buttons and the page buttons dragged away from the bar:
  // the distance beyond 64 pixels counts steps or pages.
  void DragHeldButton(double dx, double dy);
  // A second click on the current tool's button opens its panel or clears.
  void SecondClickOnTool(const TPointD& release);
  // A click on the record button: starts a recording, begins its waiting
  // first take, or ends it.
  void PressRecordButton(TBarActions& actions);

  TPressRecord* Pressed = nullptr;
  TToolBar* Bar = nullptr;
  TBarActions* Actions = nullptr;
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
};
