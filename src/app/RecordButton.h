#pragma once

#include "app/MainFeature.h"

// The record button's session: its first press starts the board record, the
// press that ends it saves, places or discards the takes.
class TRecordButton : private TMainFeature {
 public:
  // Registers the end of the session (40) and turning a recording part into
  // a picture (39).
  explicit TRecordButton(TMainForRunF& main);

  void StartRecording();
  void StopRecording();
  // The record clock: engine steps of the record button's recording, -1
  // while the button is idle.
  int RecordTime() const { return Clock; }
  void SetRecordTime(int steps) { Clock = steps; }

 private:
  int Clock = -1;
};
