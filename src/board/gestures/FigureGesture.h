#pragma once

#include "board/PointD.h"
#include "board/gestures/Gesture.h"
#include "model/ObjRef.h"

class TObj;
class TDrawObjData;
class TTmExeDM;

// The figure pen (and the bucket of size 2 and up): the press starts a
// figure part at the pressed point, every move shapes it (a line, a
// rectangle, an ellipse, or a polygon placed point by point), the release
// finishes it or, for a polygon, keeps it for the next point. Runs while the
// engine's mode is the pen slot's; a figure in progress outlives the press.
class TFigureGesture : public TGesture {
 public:
  explicit TFigureGesture(TTmExeDM& engine) : Engine(engine) {}

  // The figure part at the pressed point in board units, snapped to the
  // pen's grid; a polygon in progress only moves its origin.
  void Press(const TPenSample& sample) override;
  void Move(const TPenSample& sample) override;
  // EndsRelease tells whether the rest of the release is left out.
  void Release(const TPenSample& sample) override;
  // A secondary press takes back the last point placed, or the figure
  // itself when it has one point left.
  void TakeBackPoint();
  // The figure in progress leaves the page.
  void Discard();

  TObjRef FigureInProgress;
  // The point a polygon's next click places (negative: the point a move
  // drags).
  int FigurePointIndex = 0;
  // Board units, grid-snapped.
  TPointD FigureOrigin;
  // The last release finished the figure or its press: nothing else of the
  // release runs.
  bool EndsRelease = false;

 private:
  // Closes a polygon on a quick second click; false: it goes on.
  bool FinishPolygon(TDrawObjData& data, int lasted);
  // The figure becomes a part of the page, reported to the change hub.
  void Complete(TObj& figure, TDrawObjData& data);

  TTmExeDM& Engine;
};
