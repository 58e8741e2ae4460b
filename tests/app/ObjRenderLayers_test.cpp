// What a rendering adds around the parts of a board page: the part the main
// window shows behind the page, the desktop behind a see-through page, and
// the page's drawing layer in front.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowModes.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PictureParts.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kGrey = 0xFF808080;

// Fixture: a 64 x 64 control board with one page, which the main window shows, holding an 8 x 8
// red picture part "middle". Render draws the whole board into a 64 x 64 image whose pixel
// coordinates put (0, 0) at the page's middle and y = -32 at its top row, so (0, 0) always lands
// on "middle" and points away from it show what lies behind or in front of the parts.
class ObjRenderLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    root->Width = root->Height = 64;
    AddPage(root.get());
    mainForm.SetShownBoard(root.get());
    middle = Solid(root.get(), "middle", 8, 8, kRed);
  }

  // Every pixel of the made picture takes the one colour, since the pixel callback ignores its x
  // and y.
  TObj* Solid(TObj* parent, const char* name, int w, int h, std::uint32_t colour) {
    return pictures.Add(parent, name, kKindImage, w, h, [colour](int, int) { return colour; });
  }

  // The position goes straight to Draw; the tests leave -1 for the shown page and pass 1 to draw
  // page 1 instead.
  TImg Render(double position = -1) {
    TImg img(64, 64);
    root->Draw(root.get(), img, position, 1, 1);
    return img;
  }

  // A blue stroke across the top row of the page's drawing.
  void DrawTopRow(int page) {
    // Only the first 64 bytes are set, and they become the layer's top row, which a rendering puts
    // at y = -32; y = -31 stays empty.
    std::vector<std::uint8_t> layer((64 + 2) * 64, 0);
    for (int x = 0; x < 64; ++x) layer[x] = 0xF0;
    EncodeDrawData(*root->GetPFile(), page, 64, 64, layer.data());
  }

  TFileM fileM{64};
  TPictureParts pictures;
  TMainForRunF mainForm;
  // The board is owned here; the parts that Solid adds under it are made with it as their parent.
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* middle = nullptr;
};

}  // namespace

TEST_F(ObjRenderLayers, CameraPageShowsTheBackdropBehindTheParts) {
  root->SetPageEffect(0, 3u << 24);
  // The camera part is made with no parent and owned by the test; the check that its Parent is
  // still null after a render shows that the backdrop draws it without adopting it into the board.
  std::unique_ptr<TObj> camera(Solid(nullptr, "camera", 32, 16, kGreen));
  mainForm.Backdrop().SetBoardCameraPart(camera.get());

  // Fitted: scale 2 both ways, 64 x 32 in the middle.
  const TImg fitted = Render();
  // Worked: the 32 x 16 camera scaled by 2 covers 64 x 32 centred, so y from -16 to 16; y = -14
  // falls inside it and shows green, y = -20 falls above it and stays empty, and (0, 0) shows the
  // red part drawn in front.
  EXPECT_EQ(GetImagePixel(fitted, 0, -20), 0u);
  EXPECT_EQ(GetImagePixel(fitted, 0, -14), kGreen);
  EXPECT_EQ(GetImagePixel(fitted, 0, 0), kRed);
  EXPECT_EQ(camera->Parent, nullptr);

  // Stretched with the absolute-scale flag.
  camera->Lock = 1;
  // Stretched over the whole 64 x 64 page, the camera now also reaches y = -28, which the fitted
  // picture left empty.
  EXPECT_EQ(GetImagePixel(Render(), 0, -28), kGreen);

  // Another page, or a board the window does not show: nothing behind.
  EXPECT_EQ(GetImagePixel(Render(1), 0, -14), 0u);
  mainForm.SetShownBoard(nullptr);
  EXPECT_EQ(GetImagePixel(Render(), 0, -14), 0u);
}

TEST_F(ObjRenderLayers, SeeThroughPageShowsTheDesktop) {
  root->SetPageEffect(0, 1u << 24);
  TTmExeDM engine;
  engine.FrontImage = std::make_unique<TImg>(64, 64);
  mainForm.AttachEngine(&engine);
  mainForm.SeeThrough().Picture().SizeDesktop(64, 64);
  mainForm.SeeThrough().Picture().DesktopImage->Fill(kGrey);
  mainForm.SeeThrough().SetTransparentBoard(true);
  mainForm.WindowModes().NoteWindowMode(2);

  // (20, 20) lies outside the 8 x 8 part, so it shows whatever is behind the page; the middle
  // still shows the part in front.
  const TImg img = Render();
  EXPECT_EQ(GetImagePixel(img, 20, 20), kGrey);
  EXPECT_EQ(GetImagePixel(img, 0, 0), kRed);
  EXPECT_EQ(mainForm.Backdrop().BackdropKind(), 1);

  struct TCase {
    const char* why;
    void (*change)(TMainForRunF&, TTmExeDM&);
  };
  // Each case starts from the setup that showed the desktop and changes one condition; every one
  // of them must leave the desktop out.
  const TCase cases[] = {
      {"window mode", [](TMainForRunF& m, TTmExeDM&) { m.WindowModes().NoteWindowMode(0); }},
      {"engine's own render", [](TMainForRunF&, TTmExeDM& e) { e.OffscreenRender = true; }},
      {"front image size", [](TMainForRunF&, TTmExeDM& e) { e.FrontImage = std::make_unique<TImg>(32, 64); }},
      // The window over the desktop shows the desktop itself.
      {"see-through window", [](TMainForRunF& m, TTmExeDM&) { m.SeeThrough().Picture().SwitchOn(64, 64); }},
  };
  // A fresh engine with a 64 x 64 front image is attached and window mode 2 noted again on each
  // pass, so that only the case's own change differs; switching the see-through picture off
  // afterwards undoes the last case before the next one.
  for (const TCase& c : cases) {
    TTmExeDM other;
    other.FrontImage = std::make_unique<TImg>(64, 64);
    mainForm.AttachEngine(&other);
    mainForm.WindowModes().NoteWindowMode(2);
    c.change(mainForm, other);
    EXPECT_EQ(GetImagePixel(Render(), 20, 20), 0u) << c.why;
    mainForm.SeeThrough().Picture().SwitchOff();
  }
  mainForm.AttachEngine(nullptr);
}

// The layer is read from the board's own file; the cases show it drawn whenever the engine has any
// board and does not render offscreen, whether that board is this one or another, and left out
// when the board is null or the render is offscreen.
TEST_F(ObjRenderLayers, DrawingLayerOfTheEnginesBoardOrFromTheStreams) {
  DrawTopRow(0);
  // No engine: no drawing.
  EXPECT_EQ(GetImagePixel(Render(), 0, -32), 0u);

  TTmExeDM engine;
  std::unique_ptr<TObj> otherBoard = std::make_unique<TObj>(nullptr, "other", kKindControl, 0);
  struct TCase {
    TObj* board;
    bool offscreen;
    std::uint32_t top;
  };
  const TCase cases[] = {
      {root.get(), false, kBlue},
      {otherBoard.get(), false, kBlue},
      {root.get(), true, 0},
      {nullptr, false, 0},
  };
  for (const TCase& c : cases) {
    engine.BoardPart = c.board;
    engine.OffscreenRender = c.offscreen;
    const TImg img = Render();
    EXPECT_EQ(GetImagePixel(img, 0, -32), c.top);
    // Only the top row was drawn, so the row below it must stay empty, and the part in front must
    // be unchanged.
    EXPECT_EQ(GetImagePixel(img, 0, -31), 0u);
    EXPECT_EQ(GetImagePixel(img, 0, 0), kRed);
  }

  // A part's rendering and the rendering without the layer leave it out.
  engine.BoardPart = root.get();
  engine.OffscreenRender = false;
  TImg children(64, 64);
  // Drawing only the children goes without the layer even though the engine would show it on a
  // full render.
  root->DrawChildren(root.get(), children, 1, 1);
  EXPECT_EQ(GetImagePixel(children, 0, -32), 0u);
  // This image spans the whole page, -32 to 32 both ways, so a missing blue at y = -32 means the
  // part's own rendering adds no layer.
  TImg part(TRect{-32, -32, 32, 32});
  middle->Draw(root.get(), part, -1, 1, 1);
  EXPECT_EQ(GetImagePixel(part, 0, -32), 0u);
  // Page 1 has no drawing.
  EXPECT_EQ(GetImagePixel(Render(1), 0, -32), 0u);
}

TEST_F(ObjRenderLayers, ReadingUpToAPartAddsTheLiveDrawingAtBoardScale) {
  std::vector<std::uint8_t> layer((64 + 2) * 64, 0);
  // Worked: row 10, column 40 of the 64-wide layer is board point (40 - 32, 10 - 32) = (8, -22),
  // which lies inside the region (0, -30)-(16, -14) read below.
  layer[10 * 64 + 40] = 0xF0;  // board point (8, -22)
  EncodeDrawData(*root->GetPFile(), 0, 64, 64, layer.data());
  TTmExeDM engine;
  engine.BoardPart = root.get();

  TImg region(TRect{0, -30, 16, -14});
  // With no part to stop at, the reading runs through everything and adds the live drawing at
  // board scale, one board pixel per layer byte, so the neighbours at x = 9 and y = -21 stay
  // empty.
  root->DrawUpTo(region, nullptr);
  EXPECT_EQ(GetImagePixel(region, 8, -22), kBlue);
  EXPECT_EQ(GetImagePixel(region, 9, -22), 0u);
  EXPECT_EQ(GetImagePixel(region, 8, -21), 0u);

  TImg upTo(TRect{0, -30, 16, -14});
  // Stopping at "middle" reads only what lies behind that part, and the drawing layer is not
  // added.
  root->DrawUpTo(upTo, middle);
  EXPECT_EQ(GetImagePixel(upTo, 8, -22), 0u);
}
