#pragma once

class TObj;

// Type data of MIDI parts (kind 11).
class TMidiObjData {
 public:
  explicit TMidiObjData(TObj* part) : Part(part) {}
  // The part turned page: it plays from page 1 on and stops on page 0. There
  // is no MIDI output to start or stop yet.
  void OnPageChange() {}

  TObj* Part;
};
