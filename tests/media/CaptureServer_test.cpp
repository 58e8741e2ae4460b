// The camera server's decisions, with a device whose frames the test hands
// over itself and clients that answer through a recorded sender.

#include "media/camera/CaptureServerF.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

// A device of fixed formats; Deliver plays the capture thread.
class TFakeDevice : public TCameraDevice {
 public:
  explicit TFakeDevice(std::vector<TCameraCapability> caps) : Caps(std::move(caps)) {}
  std::vector<TCameraCapability> Capabilities() override { return Caps; }
  // Start records every call, so tests can see which capability and size the server chose; it
  // keeps the sink for Deliver and always reports success.
  bool Start(int capability, int width, int height, TCameraFrameSink& sink) override {
    Started.push_back({capability, width, height});
    Sink = &sink;
    return true;
  }
  // Clearing the sink makes any Deliver after a stop a no-op, like frames delivered before Start.
  void Stop() override { Sink = nullptr; }
  void Deliver(const std::vector<std::uint8_t>& frame) {
    if (Sink) DeliverSample(*Sink, frame.data(), frame.size());
  }

  struct TStart {
    int Capability, Width, Height;
  };
  std::vector<TCameraCapability> Caps;
  std::vector<TStart> Started;
  TCameraFrameSink* Sink = nullptr;
};

// The backend the server opens camera 0 from; every open gives the same
// fake so that the test can see all starts.
class TFakeBackend : public TCameraBackend {
 public:
  explicit TFakeBackend(std::vector<TCameraCapability> caps) : Caps(std::move(caps)) {}
  std::vector<std::string> DeviceNames() override { return {"fake"}; }
  // Each open builds a new device from the same formats and remembers it in Last, so tests reach
  // the device the server holds now; Opens counts the opens, which the black-frame test uses to
  // see a restart.
  std::unique_ptr<TCameraDevice> OpenDevice(int) override {
    auto device = std::make_unique<TFakeDevice>(Caps);
    Last = device.get();
    ++Opens;
    return device;
  }
  std::vector<TCameraCapability> Caps;
  TFakeDevice* Last = nullptr;
  int Opens = 0;
};

// Writes w x h into both size pairs of the capability, with true first and the bit depth last;
// CameraWithoutUsableFormatReportsFailure shows the form with false first.
TCameraCapability Fixed(int w, int h, int bits) { return {true, w, h, w, h, bits}; }

class CaptureServer : public ::testing::Test {
 protected:
  // The fake backend is installed before the server is made, and the backend it replaces is kept
  // for TearDown.
  void Install(std::vector<TCameraCapability> caps) {
    backend = std::make_unique<TFakeBackend>(std::move(caps));
    previous = InstallCameraBackend(backend.get());
    server = std::make_unique<TCaptureServerF>();
    server->Sender = [this](std::uint32_t client, const TFamilyRequest& request) -> std::uint32_t {
      TCameraServerMessage message;
      // A message that does not decode fails the test, but its code is still recorded.
      EXPECT_TRUE(DecodeServerMessage(request, message));
      received[client].push_back(message.Code);
      // FrameReady counts as an answer; 0 counts as none, which is how a client that stops
      // answering is simulated.
      return answering[client] ? static_cast<std::uint32_t>(TCameraCode::FrameReady) : 0;
    };
    // std::map::operator[] yields false for a client never set, so unknown clients count as not
    // running.
    server->Alive = [this](std::uint32_t client) { return alive[client]; };
  }
  // The server goes first, while the fake backend it opened from is still installed.
  void TearDown() override {
    server.reset();
    InstallCameraBackend(previous);
  }
  std::uint32_t Say(std::uint32_t client, TCameraClientMessage message) {
    return server->HandleClientMessage(EncodeClientMessage(message), client);
  }
  // The first two little-endian 32-bit words of the shared block are the width and height
  // announced to clients; the pixels start at offset 16.
  int HeaderWidth() const { return static_cast<int>(GetLe32(server->Shared.Bytes())); }
  int HeaderHeight() const { return static_cast<int>(GetLe32(server->Shared.Bytes() + 4)); }
  // One frame captured and published.
  void Frame(std::uint8_t value = 0x40) {
    // A full frame at 3 bytes a pixel, e.g. 320 x 240 x 3 = 230400 bytes; the timer call that
    // follows publishes it to the clients.
    backend->Last->Deliver(std::vector<std::uint8_t>(
        static_cast<std::size_t>(server->FrameWidth.load()) * server->FrameHeight.load() * 3, value));
    server->CaptureServerTimerTimer();
  }
  std::string Switch(std::uint32_t client, int w, int h) {
    return CameraStartSwitch(client, 0, w, h).substr(3);
  }

  std::unique_ptr<TFakeBackend> backend;
  TCameraBackend* previous = nullptr;
  std::unique_ptr<TCaptureServerF> server;
  // The codes each client was sent, in order; answering and alive are false for any client not
  // set.
  std::map<std::uint32_t, std::vector<TCameraCode>> received;
  std::map<std::uint32_t, bool> answering;
  std::map<std::uint32_t, bool> alive;
};

TEST_F(CaptureServer, SizeFollowsTheLargestRequestThenTheSurvivors) {
  Install({Fixed(320, 240, 24), Fixed(640, 480, 24), Fixed(1280, 720, 24)});
  answering[100] = answering[200] = true;
  server->AddClientFromCommandLine(Switch(100, 320, 240));
  // One client from the command line is enough to start capture at its size.
  ASSERT_TRUE(server->TimerEnabled);
  EXPECT_EQ(HeaderWidth(), 320);
  EXPECT_EQ(server->ApplicationTitle, "ｶﾒﾗ0 取込み中");
  // The shared memory holds the largest format from the start.
  EXPECT_GE(server->Shared.Size(), 16u + 1280 * 720 * 3);
  // A shown instance registers and asks for more.
  EXPECT_EQ(Say(200, {TCameraClientMessage::TKind::Register, true, 0, 0}), 0xCA77u);
  // The size follows the largest request, so 1280 x 720 replaces 320 x 240.
  EXPECT_EQ(Say(200, {TCameraClientMessage::TKind::Size, true, 1280, 720}), 0xCA77u);
  EXPECT_EQ(HeaderWidth(), 1280);
  EXPECT_EQ(HeaderHeight(), 720);
  Frame();
  // Each registered client is sent one message per published frame.
  EXPECT_EQ(received[100].size(), 1u);
  EXPECT_EQ(received[200].size(), 1u);
  // 200 goes without a word: dropped at the next frame, 100's size decides.
  answering[200] = false;
  // 200 is not marked alive, so a single unanswered frame drops it; compare
  // BusyInstanceIsKeptUntilItMissedTooManyFrames.
  Frame();
  EXPECT_EQ(server->Clients.size(), 1u);
  EXPECT_EQ(HeaderWidth(), 320);
  EXPECT_FALSE(server->Ended);
  answering[100] = false;
  // The last client gone ends the server.
  Frame();
  EXPECT_TRUE(server->Ended) << "the last client gone ends the server";
}

TEST_F(CaptureServer, BusyInstanceIsKeptUntilItMissedTooManyFrames) {
  Install({Fixed(320, 240, 24)});
  answering[100] = answering[200] = true;
  alive[200] = true;
  server->AddClientFromCommandLine(Switch(100, 320, 240));
  Say(200, {TCameraClientMessage::TKind::Register, true, 0, 0});
  // 200 saves a board: its process runs but it answers nothing for a while.
  answering[200] = false;
  // Because 200's process is alive, missed frames are counted instead of dropping it at once;
  // kCameraMissLimit - 1 misses still keep it.
  for (int i = 0; i < kCameraMissLimit - 1; ++i) Frame();
  EXPECT_EQ(server->Clients.size(), 2u);
  answering[200] = true;
  // One answered frame resets the miss count.
  Frame();
  answering[200] = false;
  for (int i = 0; i < kCameraMissLimit - 1; ++i) Frame();
  EXPECT_EQ(server->Clients.size(), 2u) << "an answer starts the count again";
  // This is the kCameraMissLimit-th miss in a row, which drops the client.
  Frame();
  EXPECT_EQ(server->Clients.size(), 1u);
}

TEST_F(CaptureServer, HiddenInstancesAndStrangersAreIgnored) {
  Install({Fixed(640, 480, 24)});
  answering[100] = answering[300] = true;
  server->AddClientFromCommandLine(Switch(100, 640, 480));
  // A false second field marks a hidden instance: neither its register nor its size request adds
  // it.
  Say(300, {TCameraClientMessage::TKind::Register, false, 0, 0});
  Say(300, {TCameraClientMessage::TKind::Size, false, 640, 480});
  // An unregister from a client that never registered changes nothing.
  Say(400, {TCameraClientMessage::TKind::Unregister, true, 0, 0});
  EXPECT_EQ(server->Clients.size(), 1u);
  Frame();
  EXPECT_TRUE(received[300].empty());
  EXPECT_FALSE(server->Ended);
}

TEST_F(CaptureServer, FirstBlackFramesRestartTheCameraExactlyOnce) {
  Install({Fixed(320, 240, 24)});
  answering[100] = true;
  server->AddClientFromCommandLine(Switch(100, 320, 240));
  ASSERT_EQ(backend->Opens, 1);
  // All-black frames at the start do not reopen the camera.
  Frame(0);
  Frame(0);
  EXPECT_EQ(backend->Opens, 1);
  Frame(0x30);  // the first real picture: a reopen is requested
  // The reopen asked for by the first real picture happens on the next timer tick, not at once.
  server->CaptureServerTimerTimer();
  EXPECT_EQ(backend->Opens, 2);
  // Black frames after the one restart do not lead to a second one.
  Frame(0);
  Frame(0x30);
  server->CaptureServerTimerTimer();
  EXPECT_EQ(backend->Opens, 2) << "at most once";
}

TEST_F(CaptureServer, PictureAtOnceIsNeverRestarted) {
  Install({Fixed(320, 240, 24)});
  answering[100] = true;
  server->AddClientFromCommandLine(Switch(100, 320, 240));
  // The first frame (i = 0) already has a picture, so the later black ones never trigger a reopen;
  // each of the five frames still publishes one message.
  for (int i = 0; i < 5; ++i) Frame(i % 2 ? 0 : 0x30);
  EXPECT_EQ(backend->Opens, 1);
  EXPECT_EQ(received[100].size(), 5u);
}

TEST_F(CaptureServer, ShortSampleIsCopiedAsFarAsItGoesAndTheRestIsBlack) {
  Install({Fixed(4, 2, 24)});
  answering[100] = true;
  server->AddClientFromCommandLine(Switch(100, 4, 2));
  // A 4 x 2 frame at 3 bytes a pixel is 24 bytes; this full sample waits to be published.
  backend->Last->Deliver(std::vector<std::uint8_t>(24, 0x77));
  backend->Last->Deliver(std::vector<std::uint8_t>(5, 0x11));  // dropped: the first waits
  server->CaptureServerTimerTimer();
  // Only these 5 bytes are copied; the 19 bytes after them are blacked, as frame[5] and frame[23]
  // show.
  backend->Last->Deliver(std::vector<std::uint8_t>(5, 0x11));
  const std::uint8_t* frame = server->Shared.Bytes() + 16;
  EXPECT_EQ(frame[4], 0x11);
  EXPECT_EQ(frame[5], 0);
  EXPECT_EQ(frame[23], 0);
}

// The device writes its frame where the boards read it; while that frame is
// being published the next has nowhere to go, and is dropped unconverted.
TEST_F(CaptureServer, TheDeviceWritesIntoTheSharedFrameOnlyWhileNoFrameWaits) {
  Install({Fixed(4, 2, 24)});
  answering[100] = true;
  server->AddClientFromCommandLine(Switch(100, 4, 2));
  TCameraFrameSink& sink = *backend->Last->Sink;
  // The span points straight into the shared memory after its 16-byte header, so the device writes
  // no separate copy.
  std::span<std::uint8_t> frame = sink.BeginSample();
  ASSERT_EQ(frame.data(), server->Shared.Bytes() + 16);
  ASSERT_EQ(frame.size(), 24u);
  EXPECT_TRUE(sink.BeginSample().empty()) << "a second frame while the first is written";
  std::fill(frame.begin(), frame.end(), 0x55);
  sink.EndSample(frame.size());
  EXPECT_TRUE(sink.BeginSample().empty()) << "a frame while the last waits to be published";
  EXPECT_EQ(server->Shared.Bytes()[16 + 23], 0x55);
  server->CaptureServerTimerTimer();
  EXPECT_EQ(received[100].back(), TCameraCode::FrameReady);
  frame = sink.BeginSample();
  ASSERT_FALSE(frame.empty()) << "published: the device may write again";
  // A sample of 0 bytes leaves the whole frame black, overwriting the earlier 0x55.
  sink.EndSample(0);
  EXPECT_EQ(server->Shared.Bytes()[16], 0);
}

TEST_F(CaptureServer, CameraWithoutUsableFormatReportsFailure) {
  // Neither format is usable: one is 12-bit and the other has false first.
  Install({Fixed(640, 480, 12), {false, 0, 0, 0, 0, 24}});
  answering[100] = true;
  server->AddClientFromCommandLine(Switch(100, 640, 480));
  // With no format started the timer stays off, and the client is told once with SetupFailed.
  EXPECT_FALSE(server->TimerEnabled);
  EXPECT_EQ(server->ApplicationTitle, "ｶﾒﾗ0 設定ｴﾗｰ");
  ASSERT_EQ(received[100].size(), 1u);
  EXPECT_EQ(received[100][0], TCameraCode::SetupFailed);
  // The header never announced -10000.
  EXPECT_FALSE(server->Shared.IsOpen() && static_cast<std::int32_t>(GetLe32(server->Shared.Bytes())) < 0);
  // The server keeps answering, and its last client's leave ends it.
  EXPECT_EQ(Say(100, {TCameraClientMessage::TKind::Size, true, 320, 240}), 0xCA77u);
  // Unregistering the only client ends the server even though capture never started.
  Say(100, {TCameraClientMessage::TKind::Unregister, true, 0, 0});
  EXPECT_TRUE(server->Ended);
}

TEST_F(CaptureServer, NoBetterMatchReopensAtTheFallBack) {
  Install({Fixed(20000, 10, 24), Fixed(320, 240, 24)});
  answering[100] = true;
  server->AddClientFromCommandLine(Switch(100, 320, 240));
  ASSERT_TRUE(server->TimerEnabled);
  // Only the giant entry competes now: the fall-back 320 x 120 is a first
  // open that surveys again and takes the nearest, 320 x 240.
  server->Entries = {{6000000, 6000000, 24}};
  server->ChooseFormat();
  ASSERT_FALSE(backend->Last->Started.empty());
  EXPECT_EQ(server->LastWidth, 320);
  EXPECT_EQ(server->LastHeight, 120);
  // Capability 1 is the second entry given to Install, the 320 x 240 one.
  EXPECT_EQ(backend->Last->Started.back().Capability, 1);
}

TEST_F(CaptureServer, MemoKeepsAtMost201Lines) {
  Install({Fixed(320, 240, 24)});
  std::size_t most = 0;
  for (int i = 0; i < 1000; ++i) {
    server->LogLine("line " + std::to_string(i));
    // The size is checked after every call, so the test sees both that Memo reaches 201 lines and
    // that it never goes past them.
    most = std::max(most, server->Memo.size());
  }
  EXPECT_EQ(most, 201u);
}

}  // namespace
