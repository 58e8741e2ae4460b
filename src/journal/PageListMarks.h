#pragma once

#include "model/ChangeCode.h"

class TObj;

// The page list's marks: the change hub tells it which pages of the board
// look different now, and it renders their thumbnails later. Marking never
// renders.
class TPageListMarks {
 public:
  virtual ~TPageListMarks() = default;
  // The drawing of a page of the board shown changed.
  virtual void InvalidatePage(int page) = 0;
  // A part's children changed (page -1: wherever the part shows).
  virtual void PartChanged(TObj* part, int page) = 0;
  // A named stream of the part changed.
  virtual void PartTextChanged(TObj* part) = 0;
  virtual void PartAttributeChanged(TObj* part, TChangeCode code) = 0;
  // A part was made, deleted or replaced (either may be none).
  virtual void PartReplaced(TObj* oldPart, TObj* newPart) = 0;
  // The part's page list changed: a page added (oldId none), deleted
  // (newId none) or moved (ids as TObj::GetPageId gives them).
  virtual void PageOrderChanged(TObj* part, int oldId, int newId) = 0;
};

// The page list registered by the program; none: nothing is marked.
void SetPageListMarks(TPageListMarks* marks);
TPageListMarks* PageListMarks();
