// The main window as a transparent board: switched by the desktop page in
// full screen, refused without a compositor, its picture over the desktop
// and the pixels that take the pointer, and the desktop copy behind it.

#include <algorithm>
#include <vector>

#include "DesktopPageFixture.h"
#include "core/Messages.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowModes.h"
#include "app/WindowPicture.h"

namespace {

class SeeThroughWindow : public DesktopPageTest {};

TEST_F(SeeThroughWindow, ADesktopPageShowsTheBoardOverTheDesktopAndPassesClicksWithTheArrow) {
  DesktopPage();
  ASSERT_TRUE(main.SeeThrough().TransparentBoard());
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  EXPECT_TRUE(view.SeeThrough);
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Arrow);
  EXPECT_FALSE(main.SeeThrough().Picture().CatchEmptyArea);
  main.ProcessPending();
  const TImg& picture = *main.SeeThrough().Picture().LayeredBitmap;
  ASSERT_TRUE(picture.HasPixels());
  EXPECT_EQ(picture.Width, main.Viewport().ClientW);
  // Nothing of the board is fully opaque on a desktop page, and its empty
  // pixels let the pointer through.
  int empty = 0;
  for (std::int64_t i = 0; i < std::int64_t{picture.Width} * picture.Height; ++i) {
    EXPECT_LE(picture.Pixels[i] >> 24, 240u) << i;
    if (picture.Pixels[i] >> 24 > 240u) break;
    empty += picture.Pixels[i] == 0;
  }
  EXPECT_GT(empty, 0);
  ASSERT_TRUE(view.PointerArea);
  EXPECT_EQ(view.PointerArea->Width, picture.Width);

  // Another tool catches the empty pixels too.
  const int cx = picture.Width / 2, cy = picture.Height / 2;
  ASSERT_EQ(GetImagePixel(picture, cx, cy), 0u);
  dm.SelectTool(ToolButtonCode::Eraser);
  main.SeeThrough().SyncTransparentBoard();
  EXPECT_TRUE(main.SeeThrough().Picture().CatchEmptyArea);
  EXPECT_FALSE(view.PointerArea);
  EXPECT_EQ(GetImagePixel(picture, cx, cy), main.SeeThrough().Picture().CatchPixel);

  // A framed window is opaque again.
  main.WindowModes().SetWindowMode(0);
  main.SeeThrough().SyncTransparentBoard();
  EXPECT_FALSE(main.SeeThrough().Picture().On());
  EXPECT_FALSE(view.SeeThrough);
}

// The window's input shape is made from the whole picture, far slower than
// painting it: only when pixels turn empty or stop being empty.
TEST_F(SeeThroughWindow, TheInputShapeIsMadeAgainOnlyWhenEmptyPixelsChange) {
  DesktopPage();
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_FALSE(main.SeeThrough().Picture().CatchEmptyArea);
  main.ProcessPending();
  ASSERT_TRUE(view.PointerArea);
  const int set = view.PointerAreasSet;
  // The whole board painted again as it was.
  dm.InvalidateBoardRect(dm.FrontImage->Bounds);
  main.ProcessPending();
  EXPECT_EQ(view.PointerAreasSet, set);
  // Ink where the desktop showed through, then the same ink in another
  // colour.
  dm.SelectPageDrawData();
  ASSERT_NE(dm.DrawBuffer, nullptr);
  const auto ink = [this](std::uint8_t value) {
    for (int y = dm.DrawHeight / 2 - 10; y < dm.DrawHeight / 2 + 10; ++y)
      for (int x = dm.DrawWidth / 2 - 10; x < dm.DrawWidth / 2 + 10; ++x)
        dm.DrawBuffer[std::int64_t{y} * dm.DrawWidth + x] = value;
    dm.InvalidateBoardRect(dm.FrontImage->Bounds);
    view.Updated.clear();
    main.ProcessPending();
  };
  ink(0xC3);
  EXPECT_EQ(view.PointerAreasSet, set + 1);
  ink(0xF0);
  EXPECT_FALSE(view.Updated.empty()) << "the colour changed";
  EXPECT_EQ(view.PointerAreasSet, set + 1);
  const TImg& picture = *main.SeeThrough().Picture().LayeredBitmap;
  ASSERT_TRUE(view.PointerArea);
  int inked = 0;
  for (std::int64_t i = 0; i < std::int64_t{picture.Width} * picture.Height; ++i) {
    ASSERT_EQ(view.PointerArea->Pixels[i] == 0, picture.Pixels[i] == 0) << i;
    inked += picture.Pixels[i] != 0;
  }
  EXPECT_GT(inked, 0);
}

// While see-through the window shows only the see-through picture; switched
// off, it shows the board as it is now, painted while see-through too.
TEST_F(SeeThroughWindow, SwitchedOffTheWindowShowsTheBoardAsItIsNow) {
  DesktopPage();
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  main.ProcessPending();
  dm.SelectPageDrawData();
  ASSERT_NE(dm.DrawBuffer, nullptr);
  std::fill_n(dm.DrawBuffer, std::int64_t{dm.DrawWidth} * dm.DrawHeight, std::uint8_t{0xC3});
  dm.InvalidateBoardRect(dm.FrontImage->Bounds);
  main.ProcessPending();
  main.WindowModes().SetWindowMode(0);
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_FALSE(main.SeeThrough().Picture().On());
  main.ProcessPending();
  ASSERT_TRUE(main.Picture().ScreenImage());
  const TImg& shown = *main.Picture().ScreenImage();
  const std::vector<std::uint32_t> before(shown.Pixels, shown.Pixels + std::int64_t{shown.Width} * shown.Height);
  // Painted anew in full, the window shows nothing else.
  main.ShownBoard()->SetChangeFlags(kChangedAll);
  dm.InvalidateBoardRect(dm.FrontImage->Bounds);
  main.ProcessPending();
  ASSERT_EQ(main.Picture().ScreenImage(), &shown);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), shown.Pixels));
}

// Over the desktop the window shows a premultiplied picture made from the
// painted one: the engine paints into a picture of its own.
TEST_F(SeeThroughWindow, OverTheDesktopTheWindowOffersNoPictureToPaintIn) {
  DesktopPage();
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  EXPECT_EQ(main.Picture().BoardPictureFor(main.Viewport().ClientRect()), nullptr);
  main.WindowModes().SetWindowMode(0);
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_FALSE(main.SeeThrough().Picture().On());
  EXPECT_NE(main.Picture().BoardPictureFor(main.Viewport().ClientRect()), nullptr);
}

TEST_F(SeeThroughWindow, WithoutACompositorTheBoardSaysSoAndStaysOpaque) {
  view.CanSeeThrough = false;
  DesktopPage();
  main.SeeThrough().SyncTransparentBoard();
  EXPECT_FALSE(main.SeeThrough().Picture().On());
  EXPECT_FALSE(main.SeeThrough().TransparentBoard());
  ASSERT_EQ(desktop.boxes().size(), 1u);
  const std::string& text = desktop.boxes()[0].text;
  EXPECT_NE(text.find("透明ｳｨﾝﾄﾞｳの作成に失敗しました。"), std::string::npos);
  EXPECT_NE(text.find("ｳｨﾝﾄﾞｳﾏﾈｰｼﾞｬ"), std::string::npos);
  EXPECT_EQ(text.find("Windows"), std::string::npos);
  // It asks once, not every tick.
  main.SeeThrough().SyncTransparentBoard();
  EXPECT_EQ(desktop.boxes().size(), 1u);
}

TEST_F(SeeThroughWindow, TheDesktopCopyIsTheScreenBehindTheWindowWholeOrABandAtATime) {
  DesktopPage();
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  const TIntPoint origin = view.BoardScreenOrigin();
  desktop.screen = std::make_unique<TImg>(TRect{0, 0, 1920, 1080});
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x)
      desktop.screen->Pixels[y * 1920 + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFFFFFF);
  desktop.grabs.clear();
  EXPECT_TRUE(main.SeeThrough().CaptureDesktopBehind(-1, true));
  const TImg& copy = *main.SeeThrough().Picture().DesktopImage;
  ASSERT_EQ(desktop.grabs.size(), 1u);
  EXPECT_EQ(desktop.grabs[0].Height(), copy.Height);
  for (const auto& [x, y] : {std::pair{0, 0}, {100, 200}, {copy.Width - 1, copy.Height - 1}})
    EXPECT_EQ(GetImagePixel(copy, x, y), desktop.screen->Pixels[(origin.y + y) * 1920 + origin.x + x]) << x << "," << y;

  // A band is an eighth of the window, from its row.
  desktop.grabs.clear();
  main.SeeThrough().CaptureDesktopBehind(3, false);
  ASSERT_EQ(desktop.grabs.size(), 1u);
  const int h8 = (copy.Height + 7) / 8;
  EXPECT_EQ(desktop.grabs[0].top, origin.y + 3 * h8);
  EXPECT_EQ(desktop.grabs[0].Height(), h8);
  // A failed grab leaves the copy as it was.
  desktop.screen.reset();
  const std::uint32_t before = GetImagePixel(copy, 100, 200);
  EXPECT_FALSE(main.SeeThrough().CaptureDesktopBehind(-1, true));
  EXPECT_EQ(GetImagePixel(copy, 100, 200), before);
}

TEST_F(SeeThroughWindow, AFrozenPictureMakesTheBoardOpaqueAndHoldsTheDesktopCopy) {
  TObj* board = DesktopPage();
  main.SeeThrough().SyncTransparentBoard();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  // Opaque ink across the drawing.
  for (std::int32_t y = 100; y < 110; ++y)
    std::fill_n(dm.DrawBuffer + std::int64_t{y} * dm.DrawWidth, dm.DrawWidth, std::uint8_t{0xFF});
  const auto alphaCount = [&](std::uint32_t alpha) {
    const TImg& shown = *main.SeeThrough().Picture().LayeredBitmap;
    return std::count_if(shown.Pixels, shown.Pixels + std::int64_t{shown.Width} * shown.Height,
                         [alpha](std::uint32_t p) { return p >> 24 == alpha; });
  };
  const auto repaint = [&] {
    board->SetChangeFlags(kChangedAll);
    dm.InvalidateBoardRect(dm.FrontImage->Bounds);
    main.ProcessPending();
  };
  repaint();
  EXPECT_GT(alphaCount(240), 0);
  EXPECT_EQ(alphaCount(255), 0);

  TObj* picture = new TObj(board, "$TrImage", kKindImage, board->CurPage);
  picture->MouseFlags = 7;
  EXPECT_TRUE(main.Backdrop().PageHasBackdropPictures(-1, false));
  repaint();
  EXPECT_GT(alphaCount(255), 0);
  int band = 0;
  main.SeeThrough().Picture().DesktopBand = 0;
  EXPECT_EQ(main.SeeThrough().Picture().NextRefresh(main.SeeThrough().Picture().DesktopRefreshTime + 10000, dm.ReservedInterval, false,
                                        main.Backdrop().PageHasBackdropPictures(-1, false), band),
            TSeeThroughBoard::TRefresh::None);
  EXPECT_EQ(main.SeeThrough().Picture().DesktopBand, -2);
  EXPECT_FALSE(main.Backdrop().PageHasBackdropPictures(-1, true));
  EXPECT_FALSE(main.Backdrop().PageHasBackdropPictures(-1, false));
  EXPECT_FALSE(board->Contains(picture));
}

}  // namespace
