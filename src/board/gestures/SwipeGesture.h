#pragma once

#include <array>
#include <string>

#include "board/PenSample.h"
#include "board/ToolButtonCode.h"
#include "board/gestures/LayerMapping.h"

class TPressRecord;
struct TPageTurn;

// What the page-turn swipe asks of the board it turns.
class TSwipeHost {
 public:
  virtual ~TSwipeHost() = default;
  // Whether an arrow drag turns pages at all, and the tool current now.
  virtual bool DragTurnsPages() const = 0;
  virtual ToolButtonCode CurrentTool() const = 0;
  virtual TLayerMapping Mapping() const = 0;
  virtual bool IsOnQuickButton(double x, double y) const = 0;
  virtual bool IsOnSelectedPart(double x, double y, int margin) const = 0;
  // The press drags the selected part instead.
  virtual void DragSelectedPart(const TPenSample& sample) = 0;
  // The turn begins at a window point: the neighbouring page is made ready
  // and the press becomes a page turn.
  virtual void BeginPageTurn(std::int32_t x, std::int32_t y, int direction) = 0;
  // The board shows a page position again (a turn given back).
  virtual void ShowPagePosition(double position) = 0;
  virtual void RepaintBoard() = 0;
  // The window's cursor ("" the default arrow).
  virtual void SetCursor(const std::string& name) = 0;
};

// The arrow's page-turn swipe: a sideways drag of a third of the board
// recognised as a swipe, the neighbouring page sliding in while the pointer
// moves, the turn given back when the pointer comes back past its start.
// The turn itself is the board's, handed to the gesture at the press.
class TSwipeGesture {
 public:
  void Press(const TPenSample& sample, TPageTurn& turn, TPressRecord& press, TSwipeHost& host);
  // Only moves of a primary press.
  void Move(const TPenSample& sample);
  // True when the pointer gave back a turn that had begun: the page buttons
  // are then offered. A turn still going is the routing's to finish.
  bool Release() const;

 private:
  // Recognises the swipe while nothing else took the press.
  void Track(const TPenSample& sample);
  // The page position the turn shows for the pointer.
  void Follow(double x, double y);

  TPageTurn* Turn = nullptr;
  TPressRecord* Pressed = nullptr;
  TSwipeHost* Host = nullptr;
  // 0 undecided, 1 no swipe, 2 leftward (next page), 3 rightward.
  int SwipeState = 0;
  // Least and greatest dx, least and greatest dy from the press.
  std::array<int, 4> SwipeExtents{};
};
