#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/camera/CameraChoice.h"
#include "media/camera/CameraProtocol.h"
#include "platform/CameraDevice.h"
#include "platform/CameraLink.h"
#include "platform/SharedFrame.h"

// The camera server: the one process that owns a camera. It captures into
// the camera's shared memory, tells every listed client instance of each
// frame, captures at the size that best fits the largest request, and ends
// when no client is left. Frames arrive on the device's thread; everything
// else runs on the server's own loop (a listener and a 5 ms tick).
class TCaptureServerF : private TCameraFrameSink {
 public:
  // How a message reaches a client instance and its answer comes back; the
  // default is the family socket of the client's process with a short
  // deadline (no answer is a gone client).
  using TSender = std::function<std::uint32_t(std::uint32_t client, const TFamilyRequest& request)>;
  // Whether the client's process still runs; default: asks the system.
  using TAlive = std::function<bool(std::uint32_t client)>;

  TCaptureServerF();
  ~TCaptureServerF();
  TCaptureServerF(const TCaptureServerF&) = delete;
  TCaptureServerF& operator=(const TCaptureServerF&) = delete;

  // The text after "/*2": registers its client and opens the camera.
  void AddClientFromCommandLine(const std::string& text);
  // A client's message; the answer is always FrameReady.
  std::uint32_t HandleClientMessage(const TFamilyRequest& request, std::uint32_t sender);
  // The 5 ms tick: serves a reopen request and publishes a waiting frame.
  void CaptureServerTimerTimer();
  // (Re)opens the camera; formatIndex -1 is a first open with the survey
  // and the shared memory.
  bool OpenCamera(int formatIndex, int camera, int width, int height);
  void ChooseFormat();
  void CloseCamera(bool keepShared);

  void LogLine(const std::string& text);
  void LogError(const std::string& text);

  // Serves one waiting request of the listener, if any.
  void ServeListener(TCameraListener& listener);

  struct TClient {
    std::uint32_t Id = 0;
    int Width = 0;
    int Height = 0;
    int Interval = 0;
    // Frames in a row the client's process lived but did not answer.
    int Misses = 0;
  };

  int OpenCameraNumber = -1;
  int ConfiguredCamera = 0;
  int AppliedWidth = 0;
  int AppliedHeight = 0;
  std::vector<TClient> Clients;
  std::vector<TCaptureEntry> Entries;
  int LastCamera = 0;
  int LastWidth = 640;
  int LastHeight = 480;
  std::chrono::steady_clock::time_point StartTime;
  TSharedFrame Shared;
  std::uint64_t FrameCount = 0;
  bool TimerEnabled = false;
  // Set once the last client left: the process ends.
  bool Ended = false;
  std::vector<std::string> Memo;
  std::string ApplicationTitle;
  std::string WindowTitle;
  TSender Sender;
  TAlive Alive;
  // Survey maxima: the shared memory holds a frame of this size.
  int MaxWidth = 0;
  int MaxHeight = 0;

  // Hand-over with the device's thread: 0 idle, 1 copying (the device
  // writes the frame into the shared memory), 2 ready, 3 publishing.
  enum class TSampleState : int { Idle = 0, Copying = 1, Ready = 2, Publishing = 3 };
  std::atomic<int> SampleState{0};
  // -1 at start, 0 after an all-black frame, 1 after the first real picture.
  std::atomic<int> BlackState{-1};
  std::atomic<bool> ReopenRequest{false};
  std::atomic<int> FrameWidth{0};
  std::atomic<int> FrameHeight{0};

 private:
  std::span<std::uint8_t> BeginSample() override;
  void EndSample(std::size_t written) override;
  void MaxRequest(int& width, int& height) const;
  // The titles after an open, and SetupFailed to every client when it failed.
  void ReportOpen(int camera);
  void Broadcast(TCameraCode code);
  TClient* FindClient(std::uint32_t id);
  void RemoveClient(std::uint32_t id);
  // With clients left a new choice, else the end.
  void AfterClientLeft();

  std::unique_ptr<TCameraDevice> Device;
  std::uint8_t* FramePointer = nullptr;
  bool WindowReady = false;
};

// The longest the server waits for one client's answer.
constexpr int kCameraReplyMs = 500;
// A client whose process runs but answers no frame this many times in a row
// (a board being saved, a modal wait) is taken for gone; one whose process
// ended goes at its first unanswered frame.
constexpr int kCameraMissLimit = 10;
