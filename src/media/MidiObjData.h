#pragma once

#include "model/TypeData.h"

class TObj;

// Type data of MIDI parts (kind 11).
class TMidiObjData : public TTypeData {
 public:
  explicit TMidiObjData(TObj* part) : Part(part) {}
  // The part turned page: it plays from page 1 on and stops on page 0. There
  // is no MIDI output to start or stop yet.
  void OnPageChange(TObj*) override {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;
};
