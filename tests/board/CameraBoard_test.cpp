// Camera parts made on the board and the board camera behind camera pages.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/EngineFixture.h"
#include "board/NewParts.h"
#include "media/camera/CaptureImageF.h"
#include "parts/ImageObjData.h"

namespace {

class TNoServerHost : public TCameraClientHost {
 public:
  bool MainWindowShown() override { return true; }
  std::uint32_t StartCameraServer(const std::string&) override { return ++Started; }
  std::uint32_t Started = 0;
};

// A camera number no running board uses; its sockets live in the test's
// own runtime folder.
constexpr std::int32_t kCamera = 203;

class CameraBoardTest : public EngineTest {
 protected:
  CameraBoardTest() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
    setenv("XDG_RUNTIME_DIR", folder.Path.c_str(), 1);
    board = Shown(1024, 768, 2);
  }
  ~CameraBoardTest() override {
    if (saved.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
  TObj* Child(TObj* parent, const std::string& name) {
    for (TObj* child : parent->Children)
      if (child->Name == name) return child;
    return nullptr;
  }

  std::string saved;
  TObj* board = nullptr;
  TNoServerHost host;
  TCaptureImageF cameras{host};
  // Defaults: display 640 x 480 of a 1280 x 960 capture on camera kCamera.
  std::array<std::int32_t, 4> defaults{0, 0, kCamera, 0};
};

TEST_F(CameraBoardTest, ANewCameraPartGetsRecordAndPauseButtonsBelowItsLowerLeftCorner) {
  TObj* camera = AddNewCameraPart(board, defaults, board->Width, board->Height);
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->Width, 1280);
  ASSERT_DOUBLE_EQ(camera->GetLocalScaleX(), 0.5);
  struct Case {
    const char* name;
    double x;
    // Pixels of the picture (x, y from its top) and their colours.
    std::vector<std::array<std::uint32_t, 3>> pixels;
  };
  // Scale 2 keeps 64 pixels on the screen; y = -480 - 64 - 2.
  const Case cases[] = {
      {"$Rec", 64 - 640, {{0, 0, 0x40808080}, {6, 6, 0x40E0E0E0}, {32, 32, 0x80FF0000}, {12, 12, 0x40E0E0E0}}},
      {"$Pause", 192 - 640, {{0, 63, 0x40808080}, {12, 32, 0x80008000}, {31, 32, 0x40E0E0E0}, {35, 51, 0x80008000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObj* button = Child(camera, c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Kind, kKindImage);
    EXPECT_EQ(button->PageCount(), 2);
    EXPECT_DOUBLE_EQ(button->X, c.x);
    EXPECT_DOUBLE_EQ(button->Y, -546);
    EXPECT_DOUBLE_EQ(button->GetLocalScaleX(), 2);
    EXPECT_DOUBLE_EQ(button->GetLocalScaleY(), 2);
    EXPECT_EQ(button->GetMouseMode(), 1);
    auto picture = button->GetTypeData<TImageObjData>()->FramePicture(0);
    ASSERT_TRUE(picture && picture->HasPixels());
    ASSERT_EQ(picture->Width, 64);
    for (const auto& p : c.pixels) EXPECT_EQ(picture->Pixels[p[1] * 64 + p[0]], p[2]) << p[0] << "," << p[1];
  }
}

TEST_F(CameraBoardTest, PageDownOnACameraPageSwitchesTheBoardCameraInsteadOfTurning) {
  board->SetPageBackground(3, nullptr);
  TObj* boardCamera = cameras.StartBoardCamera(defaults, board->Width, board->Height);
  main.BoardCamera = boardCamera;
  ASSERT_TRUE(cameras.BoardCameraLive);
  dm.NextPage();
  EXPECT_EQ(board->CurPage, 0);
  EXPECT_FALSE(cameras.BoardCameraLive) << "the picture stands still";
  dm.NextPage();
  EXPECT_TRUE(cameras.BoardCameraLive);
  // A camera page that holds text is turned as any page.
  new TObj(board, "Text", kKindText, 0);
  dm.NextPage();
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_TRUE(cameras.BoardCameraLive);
}

}  // namespace
