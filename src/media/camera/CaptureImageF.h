#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/camera/CameraFrame.h"
#include "media/camera/CameraProtocol.h"
#include "model/ObjRef.h"
#include "parts/CameraPartEvents.h"
#include "platform/SharedFrame.h"

class TExeObjData;
class TObj;

// What the camera client needs of the program around it.
class TCameraClientHost {
 public:
  // Whether this instance shows its main window (a server ignores the
  // registration of a hidden one).
  virtual bool MainWindowShown() = 0;
  // Starts a camera server with the start switch as its argument; its
  // process id, 0 when it could not be started.
  virtual std::uint32_t StartCameraServer(const std::string& startSwitch) = 0;

 protected:
  ~TCameraClientHost() = default;
};

// The client side of the camera servers for the whole instance: the camera
// part of each slot and the camera it shows, the server of each camera
// (found by its socket, or started), one view of each camera's shared memory
// shared by the slots of that camera, and the copy of new frames into the
// pictures of live camera parts once per engine step.
class TCaptureImageF : public TCameraPartListener {
 public:
  explicit TCaptureImageF(TCameraClientHost& host);
  ~TCaptureImageF();
  TCaptureImageF(const TCaptureImageF&) = delete;
  TCaptureImageF& operator=(const TCaptureImageF&) = delete;

  void HandleCameraPartEvent(TCameraPartEvent event, TExeObjData& data) override;
  void ConnectCamera(TObj* part);
  // post false waits for the server to take the leave.
  void DisconnectCamera(TObj* part, bool post);
  void SendRequestedSize(TObj* part);
  // A server's message; the answer the server expects.
  std::uint32_t HandleCameraMessage(const TFamilyRequest& request);
  void UpdateCameraParts();
  void CopyFrameToPart(TObj* part);

  // The camera number a part shows: the low byte of its camera word.
  static int CameraOf(const TObj* part);
  // The capture size a part asks for: its "ReqSize=" numbers (each held to
  // 1..65535), else its own size.
  static void GetRequestedSize(const TObj* part, int& width, int& height);
  // The part becomes the frame's aspect ratio within its requested size;
  // its children on the current page move outward with its edges.
  static void FitPartToFrame(TObj* part, int frameWidth, int frameHeight);
  // The part's current frame in the shared memory (checked against the
  // mapping); false without one.
  bool GetCameraFrame(const TObj* part, const std::uint8_t*& pixels, int& width, int& height);

  bool IsCameraStarting() const { return !CamerasStarting.empty(); }

  // The board camera shown behind camera pages: made once with the board's
  // default camera words and connected; when it exists it only goes live.
  TObj* StartBoardCamera(const std::array<std::int32_t, 4>& defaults, int boardWidth, int boardHeight);
  // Whether the board camera's server went away (never while one starts).
  bool IsBoardCameraLost() const;
  // Connects a lost board camera again; it goes live with forceLive, else
  // live and still take turns.
  void ReconnectBoardCamera(bool forceLive);
  // The board closes: its camera leaves the server and is deleted.
  void EndBoardCamera();

  struct TSlot {
    TObjRef Part;
    std::uint32_t ServerProcess = 0;
    bool ServerKnown = false;
    int Camera = -1;
    std::shared_ptr<TSharedFrame> View;
    bool NewFrame = false;
  };
  std::vector<TSlot> Slots;
  std::set<int> CamerasInUse;
  std::set<int> CamerasStarting;
  bool FramesArrived = false;
  // The board camera; its live flag and whether it showed a frame.
  std::unique_ptr<TObj> BoardCamera;
  bool BoardCameraLive = false;
  bool BoardCameraFrameShown = false;

 private:
  TSlot* SlotOf(const TObj* part);
  void LargestRequest(int camera, int& width, int& height) const;
  void Post(int camera, const TCameraClientMessage& message);
  bool ServerListening(int camera) const;

  TCameraClientHost& Host;
  TCameraPartListener* PreviousListener = nullptr;
};

// The instance's client, when it was made.
extern TCaptureImageF* CaptureImageF;
