#pragma once

class TObj;

// Type data of record parts (kind 6): the change journal a record part records and plays.
class TRecObjData {
 public:
  explicit TRecObjData(TObj* part) : Part(part) {}
  // The click cycle (waiting, recording, recorded, playing, paused), run when
  // the record part turns page. There is no journal to start or stop yet.
  void Click(TObj*) {}

  TObj* Part;
};
