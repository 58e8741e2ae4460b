/*
 * Holds one listener pointer: SetCameraPartListener swaps it in, and ReportCameraPartEvent
 * forwards an event only while one is set.
 */
#include "parts/CameraPartEvents.h"

namespace {

TCameraPartListener* Listener = nullptr;

}  // namespace

TCameraPartListener* SetCameraPartListener(TCameraPartListener* listener) {
  TCameraPartListener* previous = Listener;
  Listener = listener;
  return previous;
}

void ReportCameraPartEvent(TCameraPartEvent event, TExeObjData& data) {
  if (Listener) Listener->HandleCameraPartEvent(event, data);
}
