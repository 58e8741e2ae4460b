#pragma once

#include "app/MainFeature.h"
#include "core/Geometry.h"

class TObj;

// The edit panel's offer of a part (a new child, a pasted or dropped part,
// a part released by the pointer) and the choice carried out on it.
class TEditPanelActions : private TMainFeature {
 public:
  // Registers inserting or changing a part (1).
  explicit TEditPanelActions(TMainForRunF& main);

  // Offers part in the edit panel at the pointer (or at the client point
  // at) and carries out the choice (kind 0 new child, 1 new or pasted part,
  // 3 pointer release).
  void AskInsertObject(TObj* part, int kind, bool paste = false, const TIntPoint* at = nullptr);
  // The edit panel's choice carried out on a part: the placement code to
  // insert with, -1 when the action is done.
  int ApplyEditPanelAction(TObj* part, int action, int placement);
  // The pointer in client pixels.
  TIntPoint CursorInClient() const;

 private:
  // Choices 101, 119 and 127 on the part offered: its page or the part.
  void DeleteOffered(int action);

};
