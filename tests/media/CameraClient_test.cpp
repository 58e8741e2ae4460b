// The camera client of an instance: the camera parts' slots, their requests
// and the copy of frames into their pictures.

#include "media/camera/CaptureImageF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "platform/CameraLink.h"
#include "platform/LittleEndian.h"
#include "platform/SharedFrame.h"
#include "storage/FileM.h"
#include "support/TempDir.h"

namespace {

// Stands in for the instance around the client. It always reports the main window as shown, so
// registrations go out with Shown set. It records each start switch instead of launching a server
// and answers every start with the fixed value 4242.
class TRecordingHost : public TCameraClientHost {
 public:
  bool MainWindowShown() override { return true; }
  std::uint32_t StartCameraServer(const std::string& startSwitch) override {
    Started.push_back(startSwitch);
    return 4242;
  }
  std::vector<std::string> Started;
};

// A camera number no other test or running board uses.
constexpr int kCamera = 201;

// Each test runs under its own temporary XDG_RUNTIME_DIR, with a 1024 x 768 root control as the
// parent of every camera part, and a fresh client built on the recording host.
class CameraClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty saved value means the variable was unset, and TearDown unsets it again in that
    // case.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
    setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    root->Width = 1024, root->Height = 768;
    client = std::make_unique<TCaptureImageF>(host);
  }
  void TearDown() override {
    // The client goes first, while the parts it was connected to still exist, and the root with
    // its parts follows.
    client.reset();
    root.reset();
    // Removes the shared frame's name so a later test that connects to the same camera number does
    // not find this test's frame.
    if (shared) shared->RemoveName();
    if (saved.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
  // Builds a part the client handles as a camera. It has the executable kind, the camera number in
  // Tag16 and the shown flag. The nonzero PagePos is what keeps it live: a later test sets it to 0
  // to get a stopped part that receives no pictures.
  TObj* CameraPart(int width, int height, const std::string& text = "") {
    TObj* part = new TObj(root.get(), "cam", kKindExe, 0);
    part->Width = width, part->Height = height;
    part->Tag16 = kCamera;
    part->Text = text;
    part->PagePos = 0.1;
    part->RunFlags |= kRunShown;
    return part;
  }
  // The server's side: the shared memory with a frame of w x h whose pixel
  // (x, y from the bottom) is x + y.
  void Publish(int w, int h, std::size_t room = 0) {
    shared = std::make_unique<TSharedFrame>();
    // Layout: a 16-byte header with the width at byte 0 and the height at byte 4, little-endian,
    // then 3 bytes per pixel. For 8 x 6 that is 16 + 144 = 160 bytes. A nonzero room sets the size
    // apart from the frame.
    const std::size_t size = room ? room : 16 + static_cast<std::size_t>(w) * h * 3;
    ASSERT_TRUE(shared->Create(SharedFrameName(kCamera), size));
    PutLe32(shared->Bytes(), static_cast<std::uint32_t>(w));
    PutLe32(shared->Bytes() + 4, static_cast<std::uint32_t>(h));
    // The row bound skips rows that would run past a smaller room. Only the first (blue) byte of
    // each pixel is written, as x + y truncated to 8 bits.
    for (int y = 0; y < h && 16 + (static_cast<std::size_t>(y) * w + w) * 3 <= size; ++y)
      for (int x = 0; x < w; ++x) shared->Bytes()[16 + (static_cast<std::size_t>(y) * w + x) * 3] = static_cast<std::uint8_t>(x + y);
  }
  std::uint32_t FrameReady() {
    // Delivers the server's "frame ready" message for this camera straight to the client and
    // returns the client's reply code.
    return client->HandleCameraMessage(EncodeServerMessage({TCameraCode::FrameReady, kCamera}));
  }
  // What a listener at the camera's socket received, as the server would.
  std::vector<TCameraClientMessage> Received(TCameraListener& listener) {
    // Accepts one request after another until Accept returns a negative value, taken here as
    // nothing left waiting. Each request is answered with 0, and requests that are not camera
    // client messages are dropped.
    std::vector<TCameraClientMessage> list;
    for (;;) {
      TFamilyRequest request;
      pid_t sender = 0;
      const int connection = listener.Accept(request, sender);
      if (connection < 0) return list;
      TFamilyListener::Reply(connection, 0);
      TCameraClientMessage message;
      if (DecodeClientMessage(request, message)) list.push_back(message);
    }
  }

  TFileM fileM{64};
  TTempDir runtime;
  std::string saved;
  TRecordingHost host;
  std::unique_ptr<TObj> root;
  std::unique_ptr<TCaptureImageF> client;
  std::unique_ptr<TSharedFrame> shared;
};

// Each field of ReqSize falls back on its own to the part's size when missing or unusable. With
// "ReqSize=abc,480", only the width becomes 100. Values above 16 bits are held to 65535, and
// fractions are cut: 320.9 gives 320. Zero, negative, overflowing and not-a-number values fall
// back, and text without ReqSize gives the part's size.
TEST_F(CameraClient, RequestedSizeComesFromTheTextHeldTo16Bits) {
  struct TCase {
    const char* text;
    int width, height;
  };
  const TCase cases[] = {
      {"1,320x240,ReqSize=640,480,TrColor=16777216", 640, 480},
      {"", 100, 50},
      {"0.2,320x240", 100, 50},
      {"ReqSize=70000,480", 65535, 480},
      {"ReqSize=640,99999999999", 640, 65535},
      {"ReqSize=0,-5", 100, 50},
      {"ReqSize=abc,480", 100, 480},
      {"ReqSize=1e999,nan", 100, 50},
      {"ReqSize=320.9,240.9", 320, 240},
      {"ReqSize", 100, 50},
  };
  // One part serves every case, and only its text changes, so the 100 x 50 fall-back stays
  // visible.
  TObj* part = CameraPart(100, 50);
  for (const TCase& c : cases) {
    part->Text = c.text;
    int w = 0, h = 0;
    TCaptureImageF::GetRequestedSize(part, w, h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
}

TEST_F(CameraClient, PartTakesTheFramesAspectAndItsChildrenFollowTheEdges) {
  TObj* part = CameraPart(640, 480);
  TObj* above = new TObj(part, "a", kKindText, 0);
  above->SetX(100);
  above->SetY(100);
  TObj* below = new TObj(part, "b", kKindText, 0);
  below->SetX(-50);
  below->SetY(-100);
  // The width is kept and the height becomes 640 x 720 / 1280 = 360. The 120 lost rows are split
  // between top and bottom, and the children move accordingly; X is untouched.
  TCaptureImageF::FitPartToFrame(part, 1280, 720);
  EXPECT_EQ(part->Width, 640);
  EXPECT_EQ(part->Height, 360);
  // 60 toward the horizontal centre line, on both sides.
  EXPECT_DOUBLE_EQ(above->Y, 40);
  EXPECT_DOUBLE_EQ(below->Y, -40);
  EXPECT_DOUBLE_EQ(above->X, 100);
  // The page's stored state is moved too, so switching pages does not bring back the old position.
  ASSERT_NE(above->GetPageState(part->CurPage), nullptr);
  EXPECT_DOUBLE_EQ(above->GetPageState(part->CurPage)->Y, 40);
  // A frame of the part's own aspect changes nothing.
  TCaptureImageF::FitPartToFrame(part, 640, 360);
  EXPECT_EQ(part->Height, 360);
  EXPECT_DOUBLE_EQ(above->Y, 40);
}

TEST_F(CameraClient, WiderFrameLeavesBackgroundBandsAboveAndBelow) {
  // 1280 x 720 into 640 x 480: the source window is 1280 x 960 at y -120.
  std::vector<std::uint8_t> frame(1280 * 720 * 3, 0x80);
  TImg picture(640, 480);
  constexpr std::uint32_t kBack = 0xFF0000FF;
  DrawCameraFrame(picture, frame.data(), 1280, 720, false, false, kBack);
  auto at = [&](int x, int y) { return picture.Pixels[static_cast<std::size_t>(y) * 640 + x]; };
  for (const int y : {0, 59, 420, 479}) EXPECT_EQ(at(320, y), kBack) << y;
  // A grey of 0x80 in every byte comes out with full alpha.
  for (const int y : {60, 240, 419}) EXPECT_EQ(at(320, y), 0xFF808080u) << y;
}

TEST_F(CameraClient, MirroringTakesTheFarEdge) {
  // A 4 x 2 frame, bottom row first: pixel (x, row) has blue x and green row.
  std::vector<std::uint8_t> frame(4 * 2 * 3, 0);
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 4; ++x) {
      frame[(row * 4 + x) * 3] = static_cast<std::uint8_t>(x);
      frame[(row * 4 + x) * 3 + 1] = static_cast<std::uint8_t>(row);
    }
  struct TCase {
    bool mirrorX, mirrorY;
    std::uint32_t topLeft;
  };
  // Upright: the top-left pixel is column 0 of the top row (frame row 1).
  const TCase cases[] = {{false, false, 0xFF000100},
                         {true, false, 0xFF000103},
                         {false, true, 0xFF000000},
                         {true, true, 0xFF000003}};
  for (const TCase& c : cases) {
    TImg picture(4, 2);
    DrawCameraFrame(picture, frame.data(), 4, 2, c.mirrorX, c.mirrorY, 0);
    EXPECT_EQ(picture.Pixels[0], c.topLeft) << c.mirrorX << c.mirrorY;
  }
}

TEST_F(CameraClient, FrameOfThePartsSizeKeepsEveryPixelMirroredOrNot) {
  // Wide enough for the vector rows and an odd width for their tail, and
  // one large enough to be shared out in bands: pixel (x, row) of the frame,
  // bottom row first, has blue x, green row and red x + row (each mod 256).
  struct TSize {
    int w, h;
  };
  for (const TSize size : {TSize{45, 3}, TSize{1031, 1029}}) {
    const int kW = size.w, kH = size.h;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3);
    for (int row = 0; row < kH; ++row)
      for (int x = 0; x < kW; ++x) {
        std::uint8_t* p = frame.data() + (static_cast<std::size_t>(row) * kW + x) * 3;
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(row), p[2] = static_cast<std::uint8_t>(x + row);
      }
    for (const bool mirrorX : {false, true})
      for (const bool mirrorY : {false, true}) {
        TImg picture(kW, kH);
        DrawCameraFrame(picture, frame.data(), kW, kH, mirrorX, mirrorY, 0);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            // The expected source pixel is found by mirroring the column when asked. Unmirrored
            // rows are flipped from the bottom-first frame, and mirrored rows keep their order.
            // Bytes 0, 1 and 2 become blue, green and red, under an opaque alpha.
            const int fx = mirrorX ? kW - 1 - x : x, row = mirrorY ? y : kH - 1 - y;
            const std::uint32_t want = 0xFF000000u | std::uint32_t(std::uint8_t(fx + row)) << 16 |
                                       std::uint32_t(std::uint8_t(row)) << 8 | std::uint32_t(std::uint8_t(fx));
            // ASSERT stops at the first wrong pixel rather than reporting up to a million.
            ASSERT_EQ(picture.Pixels[static_cast<std::size_t>(y) * kW + x], want)
                << kW << " x " << kH << " at " << x << "," << y << " mirrored " << mirrorX << mirrorY;
          }
      }
  }
}

TEST_F(CameraClient, TwoPartsShareOneServerOneRegistrationAndOneView) {
  TCameraListener server;
  // A listener at the camera's socket makes the client see a running server, so nothing is
  // started.
  ASSERT_TRUE(server.Open(CameraSocketPath(kCamera)));
  TObj* first = CameraPart(320, 240);
  TObj* second = CameraPart(640, 480);
  // The first part sends a registration and then its size.
  client->ConnectCamera(first);
  std::vector<TCameraClientMessage> got = Received(server);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Kind, TCameraClientMessage::TKind::Register);
  EXPECT_TRUE(got[0].Shown);
  EXPECT_EQ(got[1].Kind, TCameraClientMessage::TKind::Size);
  client->ConnectCamera(second);
  got = Received(server);
  // Sent with the larger of the two requests.
  ASSERT_EQ(got.size(), 1u) << "the second part only posts the size";
  EXPECT_EQ(got[0].Kind, TCameraClientMessage::TKind::Size);
  EXPECT_EQ(got[0].Width, 640) << "the larger of the two requests";
  EXPECT_EQ(got[0].Height, 480);
  EXPECT_TRUE(host.Started.empty()) << "a listening server is never started again";

  Publish(320, 240);
  // One frame gives both parts' slots the same view of the shared memory.
  EXPECT_EQ(FrameReady(), 0xCA77u);
  ASSERT_EQ(client->Slots.size(), 2u);
  ASSERT_TRUE(client->Slots[0].View);
  EXPECT_EQ(client->Slots[0].View, client->Slots[1].View);

  // The last part going tells the server once.
  Received(server);
  // Nothing is sent while the second part still uses the camera.
  client->DisconnectCamera(first, true);
  EXPECT_TRUE(Received(server).empty());
  client->DisconnectCamera(second, true);
  got = Received(server);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Kind, TCameraClientMessage::TKind::Unregister);
  // A reply of 0 is what tells the server to drop this instance.
  EXPECT_EQ(FrameReady(), 0u) << "without a part the instance lets the server drop it";
}

TEST_F(CameraClient, WithoutServerOneIsStartedOnceWithTheLargestRequest) {
  // With no listener at the socket, the first connect starts a server through the host. The switch
  // carries the 800 x 600 from the first part's ReqSize, which is larger than the second part's
  // 640 x 480. The second connect starts nothing.
  TObj* first = CameraPart(320, 240, "1,320x240,ReqSize=800,600,TrColor=16777216");
  client->ConnectCamera(first);
  client->ConnectCamera(CameraPart(640, 480));
  ASSERT_EQ(host.Started.size(), 1u);
  EXPECT_EQ(host.Started[0], CameraStartSwitch(OwnInstanceId(), kCamera, 800, 600));
  EXPECT_TRUE(client->IsCameraStarting());
  Publish(8, 6);
  FrameReady();
  // The instance counts as starting only until the first frame arrives.
  EXPECT_FALSE(client->IsCameraStarting());
}

TEST_F(CameraClient, LivePartsGetTheFrameAndStoppedOnesKeepTheirSlot) {
  TObj* live = CameraPart(8, 6);
  TObj* stopped = CameraPart(8, 6);
  stopped->PagePos = 0;
  client->ConnectCamera(live);
  client->ConnectCamera(stopped);
  Publish(8, 6);
  FrameReady();
  // Only live parts get a picture. The stopped part still keeps its slot, so both slots remain.
  client->UpdateCameraParts();
  auto* liveData = live->GetTypeData<TExeObjData>();
  ASSERT_TRUE(liveData->EditPicture);
  // Frame pixel (x, bottom row 0) has blue x: the picture's bottom-left.
  EXPECT_EQ(liveData->EditPicture->Pixels[5 * 8 + 3], 0xFF000003u);
  EXPECT_FALSE(stopped->GetTypeData<TExeObjData>()->EditPicture);
  EXPECT_EQ(client->Slots.size(), 2u);
}

TEST_F(CameraClient, HeaderThatDoesNotFitKeepsTheLastPicture) {
  TObj* part = CameraPart(8, 6);
  client->ConnectCamera(part);
  Publish(8, 6);
  FrameReady();
  client->UpdateCameraParts();
  auto* data = part->GetTypeData<TExeObjData>();
  ASSERT_TRUE(data->EditPicture);
  const std::uint32_t before = data->EditPicture->Pixels[0];
  // A damaged peer announces a frame far larger than its memory.
  PutLe32(shared->Bytes(), 70000);
  PutLe32(shared->Bytes() + 4, 70000);
  // A new value in the first pixel would show up if the frame were copied anyway.
  shared->Bytes()[16] = 0x55;
  FrameReady();
  client->UpdateCameraParts();
  EXPECT_EQ(data->EditPicture->Pixels[0], before);
  EXPECT_EQ(part->Width, 8);
}

}  // namespace

TEST_F(CameraClient, TheBoardCameraReconnectsOnlyWhenItsServerIsGoneAndEndsWithTheBoard) {
  auto server = std::make_unique<TCameraListener>();
  ASSERT_TRUE(server->Open(CameraSocketPath(kCamera)));
  TObj* camera = client->StartBoardCamera({0, 0, kCamera, 0}, 1024, 768);
  ASSERT_NE(camera, nullptr);
  Publish(8, 6);
  FrameReady();
  // Drains the registration messages so the checks below see only new ones.
  Received(*server);
  EXPECT_FALSE(client->IsBoardCameraLost());
  // Served: the page-down button only stills and frees the picture.
  client->ReconnectBoardCamera(false);
  EXPECT_FALSE(client->BoardCameraLive);
  EXPECT_TRUE(Received(*server).empty());
  client->ReconnectBoardCamera(true);
  EXPECT_TRUE(client->BoardCameraLive);

  // The server went away: the camera registers anew, which starts one.
  server.reset();
  // The board camera counts as lost once no listener answers at its socket.
  EXPECT_TRUE(client->IsBoardCameraLost());
  // Registering anew finds no server and starts one, so the host records exactly one start.
  client->ReconnectBoardCamera(false);
  EXPECT_FALSE(client->BoardCameraLive);
  ASSERT_EQ(host.Started.size(), 1u);
  EXPECT_FALSE(client->IsBoardCameraLost()) << "never lost while its server starts";

  // A listener is back in place to receive the unregistration that ending the board camera sends.
  server = std::make_unique<TCameraListener>();
  ASSERT_TRUE(server->Open(CameraSocketPath(kCamera)));
  client->EndBoardCamera();
  EXPECT_EQ(client->BoardCamera, nullptr);
  // Ending the board camera clears the board camera, its slot and the camera's in-use entry.
  EXPECT_TRUE(client->Slots.empty());
  EXPECT_EQ(client->CamerasInUse.count(kCamera), 0u);
  const std::vector<TCameraClientMessage> got = Received(*server);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Kind, TCameraClientMessage::TKind::Unregister);
}
