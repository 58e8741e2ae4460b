/*
 * Runs the capture server's work for one camera, with four parts that feed each other. Clients
 * arrive from the start switch or by message, and the camera opens at the largest size any client
 * asks for, in a shared memory sized for the largest size the camera offers. The device thread and
 * the tick hand each frame over through SampleState: BeginSample and EndSample move it Idle,
 * Copying, Ready, and the tick moves it Ready, Publishing, Idle while it sends FrameReady to each
 * client and drops one that is gone. When the last client leaves, the camera closes, the memory's
 * name is removed and Ended is set.
 */
#include "media/camera/CaptureServerF.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// LogLine empties the memo once it holds more than this many lines; LogError never does, so the
// memo can pass the limit until the next LogLine.
constexpr std::size_t kMemoLimit = 200;

// Every client answer is compared with this word, and it is also the answer this server gives to
// every client message.
std::uint32_t FrameReadyWord() { return static_cast<std::uint32_t>(TCameraCode::FrameReady); }

// The default Sender: the family socket of the client's process id, waiting at most kCameraReplyMs
// for the answer.
std::uint32_t SendOverSocket(std::uint32_t client, const TFamilyRequest& request) {
  return SendFamilyRequestTo(FamilySocketPath(client), request, kCameraReplyMs);
}

// Signal 0 only checks the process. EPERM means the process exists but may not be signalled, so it
// still counts as running. Id 0 never counts, since kill with 0 would address the caller's own
// process group.
bool ProcessRuns(std::uint32_t client) {
  return client != 0 && (kill(static_cast<pid_t>(client), 0) == 0 || errno == EPERM);
}

}  // namespace

TCaptureServerF::TCaptureServerF() : Sender(SendOverSocket), Alive(ProcessRuns) {}

// The camera and its shared memory close first, and only then is the memory's name removed.
TCaptureServerF::~TCaptureServerF() {
  CloseCamera(false);
  Shared.RemoveName();
}

void TCaptureServerF::LogLine(const std::string& text) {
  // The memo is emptied, not trimmed: the line that would make 202 lines starts a memo of one.
  if (Memo.size() > kMemoLimit) Memo.clear();
  Memo.push_back(text);
}

void TCaptureServerF::LogError(const std::string& text) { Memo.push_back(text); }

// Linear search; the pointer points into Clients and is invalid after any push_back or erase.
TCaptureServerF::TClient* TCaptureServerF::FindClient(std::uint32_t id) {
  for (TClient& client : Clients)
    if (client.Id == id) return &client;
  return nullptr;
}

void TCaptureServerF::RemoveClient(std::uint32_t id) {
  Clients.erase(std::remove_if(Clients.begin(), Clients.end(), [id](const TClient& c) { return c.Id == id; }),
                Clients.end());
}

// Each dimension is maxed on its own: requests of 640x360 and 320x480 give 640x480. No clients
// give 0x0.
void TCaptureServerF::MaxRequest(int& width, int& height) const {
  width = height = 0;
  for (const TClient& client : Clients) {
    width = std::max(width, client.Width);
    height = std::max(height, client.Height);
  }
}

void TCaptureServerF::AddClientFromCommandLine(const std::string& text) {
  const TCameraStartRequest request = ParseCameraStart(text);
  // A switch for another camera than the open one is ignored; -1 on either side lets it through.
  if (OpenCameraNumber != -1 && request.Camera != -1 && request.Camera != OpenCameraNumber) return;
  if (!FindClient(request.Client)) Clients.push_back({request.Client, 0, 0, 0});
  TClient& client = *FindClient(request.Client);
  client.Width = request.Width;
  client.Height = request.Height;
  client.Interval = request.Interval;
  int width = 0, height = 0;
  MaxRequest(width, height);
  // Nothing reopens when the same camera is already open and the largest request still equals the
  // size last applied.
  if (request.Camera == OpenCameraNumber && width == AppliedWidth && height == AppliedHeight) return;
  AppliedWidth = width;
  AppliedHeight = height;
  ApplicationTitle = "ｶﾒﾗ設定中";
  ConfiguredCamera = request.Camera;
  // A malformed switch names camera -1: nothing is opened, and the client
  // learns it from SetupFailed.
  if (request.Camera >= 0) OpenCamera(-1, request.Camera, width, height);
  // ReportOpen reads TimerEnabled, which only a successful start sets, so a failed open also ends
  // in SetupFailed.
  ReportOpen(request.Camera);
}

void TCaptureServerF::ReportOpen(int camera) {
  if (TimerEnabled) {
    ApplicationTitle = "ｶﾒﾗ" + std::to_string(camera) + " 取込み中";
    return;
  }
  ApplicationTitle = "ｶﾒﾗ" + std::to_string(camera) + " 設定ｴﾗｰ";
  Broadcast(TCameraCode::SetupFailed);
}

void TCaptureServerF::Broadcast(TCameraCode code) {
  // The camera word is never negative: a ConfiguredCamera of -1 is sent as 0.
  const TFamilyRequest request = EncodeServerMessage({code, std::max(0, ConfiguredCamera)});
  // The loop runs over a copy of Clients, so a change to the list during a send cannot invalidate
  // it.
  for (const TClient& client : std::vector<TClient>(Clients)) Sender(client.Id, request);
}

// The camera and size are kept so that the tick's reopen can repeat them. A reopen skips the
// survey and keeps the shared memory, so formatIndex must index the Entries from the first open.
// Each failure resets Device and leaves TimerEnabled false.
bool TCaptureServerF::OpenCamera(int formatIndex, int camera, int width, int height) {
  const bool reopen = formatIndex != -1;
  LastCamera = camera;
  LastWidth = width;
  LastHeight = height;
  StartTime = std::chrono::steady_clock::now();
  TimerEnabled = false;
  // A reopen keeps the shared memory; a first open drops it and makes a new one below.
  if (OpenCameraNumber != -1) CloseCamera(reopen);
  if (!WindowReady) {
    WindowReady = true;
    WindowTitle = "Camera" + std::to_string(camera) + " Capture\t ｶﾒﾗ接続用ｳｨﾝﾄﾞｳ ";
  }
  LogLine(std::string(reopen ? "カメラ取込みサイズ変更 " : "カメラ初期化開始 ") + " デバイス番号 = " +
          std::to_string(camera) + " サイズ = " + std::to_string(width) + "x" + std::to_string(height));
  Device = OpenCameraDevice(camera);
  if (!Device) {
    LogLine("カメラ" + std::to_string(camera) + " が見つかりません");
    return false;
  }
  const std::vector<TCameraCapability> capabilities = Device->Capabilities();
  int chosen = formatIndex;
  int frameWidth = width, frameHeight = height;
  if (!reopen) {
    const TCaptureSurvey survey = SurveyCapabilities(capabilities, width, height);
    Entries = survey.Entries;
    chosen = survey.Chosen;
    frameWidth = survey.Width;
    frameHeight = survey.Height;
    MaxWidth = survey.MaxWidth;
    MaxHeight = survey.MaxHeight;
    for (std::size_t i = 0; i < capabilities.size(); ++i) {
      const TCameraCapability& c = capabilities[i];
      if (!c.VideoInfo) continue;
      LogLine("ｷｬﾌﾟﾁｬｰ設定可能ｻｲｽﾞ(" + std::to_string(i) + ") = " + std::to_string(c.MinWidth) + "x" +
              std::to_string(c.MinHeight) + "-" + std::to_string(c.MaxWidth) + "x" + std::to_string(c.MaxHeight) +
              " " + std::to_string(c.Bits) + "Bits");
    }
  }
  LogLine("ｷｬﾌﾟﾁｬｰ設定要求番号 = " + std::to_string(chosen));
  // A camera without a usable format captures nothing: no size it offers
  // can be announced in the header.
  if (chosen < 0 || chosen >= static_cast<int>(Entries.size()) || !Entries[static_cast<std::size_t>(chosen)].Usable()) {
    LogError("使用可能なｷｬﾌﾟﾁｬｰ形式がありません");
    Device.reset();
    return false;
  }
  chosen = PreferTwentyFourBits(Entries, chosen, frameWidth, frameHeight);
  LogLine("ｷｬﾌﾟﾁｬｰ設定要求ｻｲｽﾞ(" + std::to_string(chosen) + ") = " + std::to_string(frameWidth) + "x" +
          std::to_string(frameHeight));
  if (!reopen) {
    // For example, survey maxima of 1920x1080 give the header plus 6,220,800 pixel bytes.
    const std::size_t size =
        kSharedFrameHeader + static_cast<std::size_t>(MaxWidth) * static_cast<std::size_t>(MaxHeight) * 3;
    if (!Shared.Create(SharedFrameName(camera), size)) {
      LogError("共有メモリ作成エラー");
      Device.reset();
      return false;
    }
    std::memset(Shared.Bytes() + kSharedFrameHeader, 0, size - kSharedFrameHeader);
  }
  if (!Shared.WriteHeader(frameWidth, frameHeight, camera)) {
    LogError("共有メモリサイズエラー");
    Device.reset();
    return false;
  }
  FrameWidth = frameWidth;
  FrameHeight = frameHeight;
  FramePointer = Shared.Bytes() + kSharedFrameHeader;
  LogLine("ｷｬﾌﾟﾁｬｰ設定ｻｲｽﾞ = " + std::to_string(frameWidth) + "x" + std::to_string(frameHeight) + " " +
          std::to_string(Entries[static_cast<std::size_t>(chosen)].Bits) + "Bits");
  LogLine("カメラ初期化正常終了");
  LogLine("カメラ取込み開始");
  // Idle must be set before Start, so that the device thread's first BeginSample can claim the
  // frame; a state left Ready or Copying would refuse every sample.
  SampleState = static_cast<int>(TSampleState::Idle);
  if (!Device->Start(chosen, frameWidth, frameHeight, *this)) {
    LogError("MediaControl->Run() Failed!");
    Device.reset();
    FramePointer = nullptr;
    return false;
  }
  // Reset after the start, so the reopen's dt counts from a running camera.
  StartTime = std::chrono::steady_clock::now();
  TimerEnabled = true;
  OpenCameraNumber = camera;
  return true;
}

void TCaptureServerF::CloseCamera(bool keepShared) {
  // Does nothing when nothing is open. With keepShared only the device stops; FramePointer, the
  // memory and OpenCameraNumber stay for the reopen.
  if (OpenCameraNumber == -1 && !Device) return;
  TimerEnabled = false;
  LogLine("カメラ動作停止");
  if (Device) Device->Stop();
  Device.reset();
  if (keepShared) return;
  FramePointer = nullptr;
  Shared.Close();
  OpenCameraNumber = -1;
}

std::span<std::uint8_t> TCaptureServerF::BeginSample() {
  int idle = static_cast<int>(TSampleState::Idle);
  // A sample is claimed only from Idle. While a frame waits Ready or is being published, the empty
  // span refuses the sample, so the frame in the memory is not overwritten while clients are told
  // of it.
  if (!SampleState.compare_exchange_strong(idle, static_cast<int>(TSampleState::Copying))) return {};
  if (!FramePointer) {
    SampleState = static_cast<int>(TSampleState::Idle);
    return {};
  }
  // The span covers width times height times 3 bytes: 640x480 gives 921,600.
  return {FramePointer, static_cast<std::size_t>(FrameWidth.load()) * static_cast<std::size_t>(FrameHeight.load()) * 3};
}

void TCaptureServerF::EndSample(std::size_t written) {
  // Expects a preceding BeginSample that returned a non-empty span, so FramePointer is set.
  const std::size_t frame = static_cast<std::size_t>(FrameWidth.load()) * static_cast<std::size_t>(FrameHeight.load()) * 3;
  // A short sample is kept as far as it goes; the rest of the frame is black.
  const std::size_t kept = std::min(written, frame);
  std::memset(FramePointer + kept, 0, frame - kept);
  // The scan runs only until the first real picture (BlackState -1 or 0). A non-black frame after
  // an all-black one asks the tick for a reopen, but a first frame that is already non-black does
  // not. After state 1 no frame is scanned.
  if (BlackState.load() < 1) {
    const bool black = std::all_of(FramePointer, FramePointer + frame, [](std::uint8_t b) { return b == 0; });
    if (black) {
      BlackState = 0;
    } else {
      if (BlackState.load() == 0) ReopenRequest = true;
      BlackState = 1;
    }
  }
  SampleState = static_cast<int>(TSampleState::Ready);
}

void TCaptureServerF::CaptureServerTimerTimer() {
  if (!TimerEnabled) return;
  // The exchange serves each request once. The reopen is a full close and first open with the last
  // camera and size, and no waiting frame is published in this tick.
  if (ReopenRequest.exchange(false)) {
    const auto dt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - StartTime);
    LogLine("ゼロ以外時間 dt = " + std::to_string(dt.count()));
    LogLine("カメラ再オープン");
    const int camera = LastCamera;
    CloseCamera(false);
    OpenCamera(-1, camera, LastWidth, LastHeight);
    return;
  }
  int ready = static_cast<int>(TSampleState::Ready);
  // Only a Ready frame is published, and Publishing keeps the device thread out until the state
  // returns to Idle.
  if (!SampleState.compare_exchange_strong(ready, static_cast<int>(TSampleState::Publishing))) return;
  ++FrameCount;
  const TFamilyRequest request = EncodeServerMessage({TCameraCode::FrameReady, OpenCameraNumber});
  std::uint32_t gone = 0;
  bool anyGone = false;
  for (TClient& client : Clients) {
    if (Sender(client.Id, request) == FrameReadyWord()) {
      client.Misses = 0;
      continue;
    }
    // A client whose process ended goes at its first unanswered frame; a living one is kept until
    // kCameraMissLimit misses in a row.
    if (Alive(client.Id) && ++client.Misses < kCameraMissLimit) continue;
    LogLine("カメラメッセージエラー");
    // Only the last gone id is kept; the other gone clients go on later ticks.
    gone = client.Id;
    anyGone = true;
  }
  // At most one client goes a frame.
  if (anyGone) {
    RemoveClient(gone);
    AfterClientLeft();
  }
  // Idle lets the device thread write the next frame.
  SampleState = static_cast<int>(TSampleState::Idle);
}

void TCaptureServerF::AfterClientLeft() {
  if (Clients.empty()) {
    Ended = true;
    CloseCamera(false);
    Shared.RemoveName();
    return;
  }
  ChooseFormat();
}

void TCaptureServerF::ChooseFormat() {
  int wantedWidth = 0, wantedHeight = 0;
  MaxRequest(wantedWidth, wantedHeight);
  TCaptureChoice choice = ChooseCapture(Entries, wantedWidth, wantedHeight);
  // A stopped camera (TimerEnabled false) is reopened even at an unchanged size.
  if (choice.Width == FrameWidth.load() && choice.Height == FrameHeight.load() && TimerEnabled) {
    LogLine("カメラ設定変更なし");
    return;
  }
  ApplicationTitle = "ｶﾒﾗ設定中";
  // Without an entry the reopen is a first open at the fall-back size.
  // A server whose first open failed tries the camera it was asked for.
  const int camera = OpenCameraNumber >= 0 ? OpenCameraNumber : ConfiguredCamera;
  OpenCamera(choice.Index, camera, choice.Width, choice.Height);
  ReportOpen(ConfiguredCamera);
}

std::uint32_t TCaptureServerF::HandleClientMessage(const TFamilyRequest& request, std::uint32_t sender) {
  TCameraClientMessage message;
  // Even an undecodable message is answered with FrameReady.
  if (!DecodeClientMessage(request, message)) return FrameReadyWord();
  const std::string who = "pid " + std::to_string(sender);
  switch (message.Kind) {
    case TCameraClientMessage::TKind::Unregister:
      LogLine("カメラ接続解除メッセージ受信 " + who);
      // An Unregister from an unknown sender changes nothing.
      if (!FindClient(sender)) break;
      RemoveClient(sender);
      AfterClientLeft();
      break;
    case TCameraClientMessage::TKind::Register:
      LogLine("カメラ接続追加メッセージ受信 " + who);
      // Only a shown instance is added, at 320x240 with interval 10; a repeated Register changes
      // nothing.
      if (!FindClient(sender) && message.Shown) Clients.push_back({sender, 320, 240, 10});
      break;
    case TCameraClientMessage::TKind::Size:
      // A Size from a sender that never registered is ignored.
      if (TClient* client = FindClient(sender)) {
        LogLine("カメラ設定メッセージ受信 " + std::to_string(message.Width) + "x" + std::to_string(message.Height) +
                " " + who);
        client->Width = message.Width;
        client->Height = message.Height;
        ChooseFormat();
      }
      break;
  }
  return FrameReadyWord();
}

void TCaptureServerF::ServeListener(TCameraListener& listener) {
  TFamilyRequest request;
  pid_t sender = 0;
  const int connection = listener.Accept(request, sender);
  // A negative connection means no request was waiting; the sender's process id from Accept names
  // the client.
  if (connection < 0) return;
  TFamilyListener::Reply(connection, HandleClientMessage(request, static_cast<std::uint32_t>(sender)));
}
