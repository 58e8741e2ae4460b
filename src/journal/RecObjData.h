#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/TypeData.h"

class TObj;

// Type data of record parts (kind 6): the change journal a record part records and plays.
class TRecObjData : public TTypeData {
 public:
  explicit TRecObjData(TObj* part) : Part(part) {}
  // The click cycle (waiting, recording, recorded, playing, paused), run when
  // the record part turns page. There is no journal to start or stop yet.
  void Click(TObj*) {}
  void OnPageChange(TObj* source) override { Click(source); }
  // Stops recording or playing; there is no journal to stop yet.
  void Stop(bool) override {}
  // The journal's length in ms (its waits × 10); an empty journal lasts 0.
  int GetRecordLengthMs() const override { return 0; }

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}
  std::vector<std::pair<std::string, int>>* TextWarnings() override { return &Messages; }

  TObj* Part;
  // Warnings about the part's text: each line with the value its reporter
  // gave (the byte length of the offending token, or 0).
  std::vector<std::pair<std::string, int>> Messages;
};
