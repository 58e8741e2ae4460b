#pragma once

#include "board/PenSample.h"
#include "board/PointD.h"
#include "board/gestures/PenSettings.h"
#include "model/ObjRef.h"

class TObj;
class TDrawObjData;
class TPressRecord;

// What a figure's release leaves to the pointer routing.
struct TFigureRelease {
  // The release is the figure's: nothing else of it runs.
  bool EndsRelease = false;
  // A polygon was finished: its part buttons may be offered.
  bool OffersPartButtons = false;
};

// The figure pen (and the bucket of size 2 and up): the press starts a
// figure part at the pressed point, every move shapes it (a line, a
// rectangle, an ellipse, or a polygon placed point by point), the release
// finishes it or, for a polygon, keeps it for the next point. A figure in
// progress outlives the press; every press hands the gesture the pen and
// the press again.
class TFigureGesture {
 public:
  // The figure part on the board's current page at the pressed point in
  // board units, snapped to the pen's grid; a polygon in progress only moves
  // its origin.
  void Press(const TPenSample& sample, const TPenSettings& settings, TObj* board, TPressRecord& press);
  void Move(const TPenSample& sample);
  TFigureRelease Release(const TPenSample& sample);
  // A secondary press takes back the last point placed, or the figure
  // itself when it has one point left: true then.
  bool TakeBackPoint();
  // The figure in progress leaves the page.
  void Discard();

  TObj* InProgress() const { return FigureInProgress.Get(); }
  // The point a polygon's next click places (negative: the point a move
  // drags).
  int PointIndex() const { return FigurePointIndex; }

 private:
  // Closes a polygon on a quick second click; false: it goes on.
  bool FinishPolygon(TDrawObjData& data, int lasted);
  // The figure becomes a part of the page, reported to the change hub.
  void Complete(TObj& figure, TDrawObjData& data);

  TPenSettings Pen;
  TPressRecord* Pressed = nullptr;
  TObjRef FigureInProgress;
  int FigurePointIndex = 0;
  // Board units, grid-snapped.
  TPointD FigureOrigin;
};
