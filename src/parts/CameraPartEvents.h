#pragma once

class TExeObjData;

// What happens to a camera part, reported to the camera client (which lives
// in a layer above the part kinds and registers itself).
enum class TCameraPartEvent : int {
  Shown = 1,        // drawn, or turned to a page position other than 0
  Clicked = 4,      // its click action ran
  SizeChanged = 5,  // its size or picture changed
  Released = 8,     // released, destroyed, or no longer a camera part
};

class TCameraPartListener {
 public:
  virtual void HandleCameraPartEvent(TCameraPartEvent event, TExeObjData& data) = 0;

 protected:
  ~TCameraPartListener() = default;
};

// Registers the listener (nullptr: none); answers the previous one.
TCameraPartListener* SetCameraPartListener(TCameraPartListener* listener);
// Hands the event to the listener, when there is one.
void ReportCameraPartEvent(TCameraPartEvent event, TExeObjData& data);
