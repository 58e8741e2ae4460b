#pragma once

class TMainForRunF;

// The record button's session: its first press starts the board record, the
// press that ends it saves, places or discards the takes.
class TRecordButton {
 public:
  // Registers the end of the session (40) and turning a recording part into
  // a picture (39).
  explicit TRecordButton(TMainForRunF& main);
  TRecordButton(const TRecordButton&) = delete;
  TRecordButton& operator=(const TRecordButton&) = delete;

  void StartRecording();
  void StopRecording();
  // The record clock: engine steps of the record button's recording, -1
  // while the button is idle.
  int RecordTime() const { return Clock; }
  void SetRecordTime(int steps) { Clock = steps; }

 private:
  TMainForRunF& Main;
  int Clock = -1;
};
