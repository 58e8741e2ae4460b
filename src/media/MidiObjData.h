#pragma once

class TObj;

// Type data of MIDI parts (kind 11).
class TMidiObjData {
 public:
  explicit TMidiObjData(TObj* part) : Part(part) {}
  // The part turned page: it plays from page 1 on and stops on page 0. There
  // is no MIDI output to start or stop yet.
  void OnPageChange() {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}

  TObj* Part;
};
