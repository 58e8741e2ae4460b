#pragma once

#include <string>

#include "board/PenSample.h"
#include "model/ObjRef.h"

class TObj;
class TPressRecord;

// What the part drag asks of the board the part lies on.
class TPartDragHost {
 public:
  virtual ~TPartDragHost() = default;
  // Whether the pointer (window pixels) is on the selected part as drawn,
  // with a margin in pixels.
  virtual bool IsOnSelectedPart(double x, double y, int margin) const = 0;
  // The part, moving out of source's frame into the board part, keeps its
  // look.
  virtual void KeepAppearanceOnReparent(TObj* part, TObj* source) = 0;
  // The window's cursor ("" the default arrow).
  virtual void SetCursor(const std::string& name) = 0;
};

// The selected part dragged by the arrow or by an eraser stroke that
// reaches it: while the pointer stays on the part the run engine moves it;
// once it leaves, a copy of the part is carried out of it and follows the
// pointer, and the release leaves the copy where it is (joining its
// connectors).
class TPartDragGesture {
 public:
  // The drag of the selected part on board begins (the press itself went to
  // the arrow or the eraser).
  void Press(const TPenSample& sample, TObj* board, TPressRecord& press, TPartDragHost& host);
  // The drag goes on from a drag of the desktop's that came back: as a
  // press, with the cursor left as it is.
  void Resume(TObj* board, TPressRecord& press, TPartDragHost& host);
  void Move(const TPenSample& sample);
  // Every release: a copy carried is left where it is.
  void Release();

  // The copy carried out of the selected part, none when there is none.
  TObj* CarriedCopy() const { return Copy.Get(); }

 private:
  void StartCarryingCopy();
  void FollowWithCarriedCopy(double x, double y);

  TObjRef Board;
  TPressRecord* Pressed = nullptr;
  TPartDragHost* Host = nullptr;
  // The copy carried out of the selected part and the part it came from.
  TObjRef Copy;
  TObjRef Source;
};
