#pragma once

#include "board/gestures/Gesture.h"
#include "model/ObjRef.h"

class TTmExeDM;

// The selected part dragged by the arrow or by an eraser stroke that
// reaches it: while the pointer stays on the part the run engine moves it;
// once it leaves, a copy of the part is carried out of it and follows the
// pointer, and the release leaves the copy where it is (joining its
// connectors). A key typed during the press drops the selection at the
// release.
class TPartDragGesture : public TGesture {
 public:
  explicit TPartDragGesture(TTmExeDM& engine) : Engine(engine) {}

  // The drag of the selected part begins (the press itself went to the arrow
  // or the eraser).
  void Press(const TPenSample& sample) override;
  void Move(const TPenSample& sample) override;
  void Release(const TPenSample& sample) override;

  // The copy carried out of the selected part, the part it came from, and
  // whether the release places it on every page of its parent.
  TObjRef CarriedCopy;
  TObjRef CarriedSource;
  bool CarriedOnPages = false;

 private:
  void StartCarryingCopy();
  void FollowWithCarriedCopy(double x, double y);

  TTmExeDM& Engine;
};
