#include <gtest/gtest.h>

#include <memory>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

class StartWindowRect : public ::testing::Test {
 protected:
  StartWindowRect() {
    desktop.workArea = {100, 50, 1124, 818};  // 1024 x 768 at (100, 50)
    form.FrameWidth = 10;
    form.FrameHeight = 40;
  }
  void Board(int w, int h) {
    form.BoardRoot = std::make_unique<TObj>(nullptr, "b", 1, -1);
    form.BoardRoot->Width = w;
    form.BoardRoot->Height = h;
  }
  TRect Centred(int clientW, int clientH) {
    const int w = clientW + 10, h = clientH + 40;
    return {100 + (1024 - w) / 2, 50 + (768 - h) / 2, 100 + (1024 - w) / 2 + w, 50 + (768 - h) / 2 + h};
  }

  TRecordingDesktop desktop;
  TFileM fileM{64};
  TTmExeDM engine;
  TMainForRunF form;
};

}  // namespace

TEST_F(StartWindowRect, FittedSizes) {
  struct TCase {
    int w, h;
    bool editor;
    int clientW, clientH;
  } cases[] = {
      {800, 600, true, 800, 600},     // fits whole
      {320, 240, true, 640, 480},     // an editable board is enlarged to 640 x 480
      {320, 240, false, 320, 240},    // a play-only one is not
      {1000, 240, true, 1000, 240},   // 2000 x 480: 3/4 is too wide, 1/2 fits
      {1200, 900, true, 900, 675},    // 3/4
      {2000, 1500, true, 750, 562},   // 1/2 does not fit, 3/8 does
      {1100, 740, true, 825, 555},    // the frame tips it over at full size
      {4000, 3000, true, 750, 562},   // 1/4 is too high with the frame, 3/16 fits
  };
  for (const TCase& c : cases) {
    Board(c.w, c.h);
    form.EditorMode = c.editor;
    engine.WindowRect = {};
    const TRect r = form.GetStartWindowRect();
    EXPECT_EQ(r, Centred(c.clientW, c.clientH)) << c.w << " x " << c.h;
    EXPECT_EQ(engine.WindowRect, (TConfigRect{r.left, r.top, r.right, r.bottom}));
  }
}

TEST_F(StartWindowRect, NothingFitsAfterTwentyHalvings) {
  desktop.workArea = {0, 0, 5, 5};
  Board(10000, 10000);
  const TRect r = form.GetStartWindowRect();
  // 10000 halved 20 times is 0; the window is only its frame.
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 40);
}

TEST_F(StartWindowRect, SavedRectangle) {
  Board(800, 600);
  // Its body leaves the work area but its title band meets it: kept.
  engine.WindowRect = {1000, 700, 1900, 1400};
  EXPECT_EQ(form.GetStartWindowRect(), (TRect{1000, 700, 1900, 1400}));
  // The title band wholly above the work area (body below it): replaced and saved.
  engine.WindowRect = {200, 0, 900, 600};
  const TRect r = form.GetStartWindowRect();
  EXPECT_EQ(r, Centred(800, 600));
  EXPECT_EQ(engine.WindowRect, (TConfigRect{r.left, r.top, r.right, r.bottom}));
  // Wholly on another screen to the right: replaced.
  engine.WindowRect = {2000, 100, 2600, 600};
  EXPECT_EQ(form.GetStartWindowRect(), Centred(800, 600));
}
