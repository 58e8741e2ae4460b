#pragma once

#include "model/TypeData.h"

class TObj;

// Type data of sound parts (kind 10).
class TSoundObjData : public TTypeData {
 public:
  explicit TSoundObjData(TObj* part) : Part(part) {}
  // The part turned page: it plays from page 1 on and stops on page 0. There
  // is no sound output to start or stop yet.
  void OnPageChange(TObj*) override {}
  // Stops playing and, with release, frees the loaded sound. No sound is
  // loaded or played yet.
  void Stop(bool) override {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;
};
