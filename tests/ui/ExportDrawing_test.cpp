// What the teacher wrote on the pages is in the frames of an animation, as
// it is in a printed sheet or a saved picture.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardEnvironment.h"
#include "board/EngineFixture.h"
#include "parts/PartKinds.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "ui/panels/SaveImageF.h"

namespace {

// The colour of each frame's middle pixel, frame after frame, as a viewer
// shows them (each frame drawn over the ones before).
std::vector<std::uint32_t> MiddleColours(const std::string& path) {
  std::vector<std::uint32_t> colours;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return colours;
  if (DGifSlurp(gif) == GIF_OK) {
    const int x = gif->SWidth / 2, y = gif->SHeight / 2;
    std::uint32_t shown = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (map && x >= d.Left && x < d.Left + d.Width && y >= d.Top && y < d.Top + d.Height) {
        const int index = image.RasterBits[(y - d.Top) * d.Width + (x - d.Left)];
        if (index < map->ColorCount) {
          const GifColorType& c = map->Colors[index];
          shown = static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 | c.Blue;
        }
      }
      colours.push_back(shown);
    }
  }
  DGifCloseFile(gif, &error);
  return colours;
}

// A drawing layer of width x height, every pixel drawn.
TBytes Covered(std::int32_t width, std::int32_t height) {
  TBytes codes;
  for (std::int32_t row = 0; row < height; ++row) {
    codes.push_back(static_cast<std::uint8_t>(width - 1));
    codes.push_back(0xC5);
  }
  return LayerStream(width, height, codes);
}

class ExportDrawing : public EngineTest {
 protected:
  ExportDrawing() { SetBoardHost(&boardHost); }
  ~ExportDrawing() override { SetBoardHost(nullptr); }

  TEngineOnlyBoardHost boardHost;
  TProgF compiler;
  TExecDM exec;
  TPrintF print;
};

}  // namespace

TEST_F(ExportDrawing, EachPagesDrawingIsInItsFrames) {
  RegisterPartKinds();
  TObj* board = Attached(40, 30, 3);
  for (int page = 0; page < 3; ++page) board->SetPageTime(page, 100);
  // Page 1 carries a drawing that covers it; pages 0 and 2 are bare.
  PutStream(board, DrawDataStreamName(1), Covered(40, 30));

  TSaveImageF dialog;
  dialog.OpenAfterSave = dialog.OpenAfterSave2 = false;
  dialog.Subject = board;
  dialog.Fps = 10;
  const std::string path = folder.File("drawn.gif");
  ASSERT_TRUE(dialog.SaveAnimatedGif(path, true, board->Width, board->Height));

  const std::vector<std::uint32_t> colours = MiddleColours(path);
  ASSERT_EQ(colours.size(), 3u) << "the drawn page is a frame of its own between the bare ones";
  EXPECT_EQ(colours[0], colours[2]);
  EXPECT_NE(colours[1], colours[0]);
}
