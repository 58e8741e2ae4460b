// A finished time-lapse recording of a camera part becomes an image part
// whose pages are its frames.

#include "board/RecordingToImage.h"

#include "board/EngineFixture.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/TimeLapse.h"

namespace {

class RecordingToImageTest : public EngineTest {
 protected:
  // A camera part of the board with frames of three colours recorded.
  TObj* RecordedPart(TObj* board, int frames) {
    TObj* part = new TObj(board, "cam", kKindExe, 0);
    part->Width = 320, part->Height = 240;
    part->Text = "1,160x120";
    TExeObjData* data = part->GetTypeData<TExeObjData>();
    data->DeviceMode = static_cast<std::int32_t>(TExeDeviceMode::Camera);
    data->StartRecording();
    const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int k = 0; k < frames; ++k) {
      TImg picture(TRect{0, 0, 320, 240}, colours[k % 3]);
      data->Recording->Step(data->Recording->NextTick, picture, *board->GetPFile(), part->GetPath());
    }
    return part;
  }
};

TEST_F(RecordingToImageTest, PagesAreTheFramesAndThePartGoes) {
  TObj* board = Attached(640, 480);
  TObj* camera = RecordedPart(board, 3);
  const TObjRef cameraRef = camera;
  TObj* image = TurnRecordingIntoImagePart(camera);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(cameraRef);
  EXPECT_EQ(image->Kind, kKindImage);
  EXPECT_EQ(image->Parent, board);
  EXPECT_EQ(image->PageCount(), 3);
  EXPECT_EQ(image->Width, 160);
  EXPECT_EQ(image->Height, 120);
  // It keeps the size it had on the board through its scale.
  EXPECT_DOUBLE_EQ(image->GetLocalScaleX(), 2.0);
  TImageObjData* data = image->GetTypeData<TImageObjData>();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FrameCount(), 3);
  EXPECT_FALSE(board->GetPFile()->Exists(image->GetPath() + "!rec1"));
}

TEST_F(RecordingToImageTest, NothingWithoutARecordedFrame) {
  TObj* board = Attached(640, 480);
  TObj* camera = RecordedPart(board, 0);
  EXPECT_EQ(TurnRecordingIntoImagePart(camera), nullptr);
  EXPECT_EQ(camera->Kind, kKindExe);
  TObj* text = new TObj(board, "t", kKindText, 0);
  EXPECT_EQ(TurnRecordingIntoImagePart(text), nullptr);
}

}  // namespace
