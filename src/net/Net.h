#pragma once

#include <vector>

#include "model/ObjRef.h"

class TObj;

// Live sharing between boards. One instance for the whole process (`NetF`,
// null while none exists).
class TNetF {
 public:
  TNetF();
  ~TNetF();
  TNetF(const TNetF&) = delete;
  TNetF& operator=(const TNetF&) = delete;

  // Joined to a shared board (states 8 and 9).
  bool IsClient() const { return State == 8 || State == 9; }
  // Lists the part among those whose data is to be sent, once, while
  // something is shared: with nothing shared no one would ever take the
  // list, and a long lesson would only grow it.
  void AddChangedPart(TObj* part);

  int State = 0;
  // This board's number among the boards sharing one board; 0 on the host
  // and while nothing is shared. New page ids are taken from its thousand.
  int Participant = 0;
  // The journal part through which remote changes are applied; it is the
  // source of every change that sharing makes to the board.
  TObj* ShareSource = nullptr;
  // The parts whose data is to be sent to the other boards.
  std::vector<TObjRef> ChangedParts;
  // A set-top box is connected.
  bool SetTopBoxMark = false;
};

extern TNetF* NetF;
