// The board camera's life after it started: lost servers, the live switch
// of the page-down button, and its end with the board.
#include "media/camera/CaptureImageF.h"
#include "model/Obj.h"
#include "platform/CameraLink.h"

bool TCaptureImageF::ServerListening(int camera) const { return SomeoneListensAt(CameraSocketPath(camera)); }

bool TCaptureImageF::IsBoardCameraLost() const {
  if (!BoardCamera || IsCameraStarting()) return false;
  const int camera = CameraOf(BoardCamera.get());
  for (const TSlot& slot : Slots) {
    if (!slot.Part || slot.Camera != camera) continue;
    return !(slot.View && ServerListening(camera));
  }
  return false;
}

void TCaptureImageF::ReconnectBoardCamera(bool forceLive) {
  if (!BoardCamera) return;
  if (IsBoardCameraLost()) {
    // Waiting for the leave lets the server forget the old registration
    // before the new one arrives.
    DisconnectCamera(BoardCamera.get(), false);
    ConnectCamera(BoardCamera.get());
  }
  BoardCameraLive = forceLive || !BoardCameraLive;
}

void TCaptureImageF::EndBoardCamera() {
  if (!BoardCamera) return;
  DisconnectCamera(BoardCamera.get(), true);
  BoardCamera.reset();
  BoardCameraLive = false;
  BoardCameraFrameShown = false;
}
