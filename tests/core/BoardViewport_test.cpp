/*
 * Checks how TBoardViewport maps points between client, image and board coordinates. Fitted sets
 * the client size and zoom, then lets FitBoard derive the scale and origin. Table cases then check
 * each mapping and its inverse against one worked client point. Further tests cover fitting
 * without an engine view, the fallback when a scale is unusable, and integer shifts of rectangles
 * and pixels, which clamp at 32 bits.
 */
#include "core/BoardViewport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Used only by the unusable-scale cases, together with zero and NaN.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A viewport as the main window fits it: a board of boardW x boardH units in
// a client area of cw x ch, zoomed through the engine's view when zx > 0.
TBoardViewport Fitted(int cw, int ch, double boardW, double boardH, double zx = 0, double zy = 0, TRect view = {}) {
  // The client size and zoom must be set before FitBoard, because the scale and origin the cases
  // check are derived from them.
  TBoardViewport v;
  v.ClientW = cw;
  v.ClientH = ch;
  v.ZoomActive = zx > 0;
  // A factor of zero or below means no zoom and leaves that axis at 1.
  v.ZoomFactorX = zx > 0 ? zx : 1;
  v.ZoomFactorY = zy > 0 ? zy : 1;
  // The view is passed by address even when it is empty; a null view is covered by
  // ZoomIsIgnoredWithoutAnEngineView.
  v.FitBoard(boardW, boardH, &view);
  return v;
}

// Traced for the first case: the origin (-400, -300) centres the board, so client (10, 20) becomes
// image (-390, -280). Dividing by the scale and negating y gives board (-390, 280).
TEST(BoardViewport, MapsClientPointsToTheBoardAndBack) {
  struct TCase {
    const char* name;
    TBoardViewport view;
    double cx, cy;  // a client point
    double scaleX, scaleY;
    int originX, originY;
    double bx, by;  // the board point under it, y upwards
  };
  // For the odd client, a half width of 200.5 still gives origin -200. The board of no size keeps
  // scale 1, so HasScale holds even then.
  const TCase cases[] = {
      {"board fills the client area", Fitted(800, 600, 800, 600), 10, 20, 1, 1, -400, -300, -390, 280},
      {"half size", Fitted(400, 300, 800, 600), 0, 300, 0.5, 0.5, -200, -150, -400, -300},
      {"odd client", Fitted(401, 301, 800, 600), 0, 0, 401.0 / 800, 301.0 / 600, -200, -150,
       -200 / (401.0 / 800), 150 / (301.0 / 600)},
      // floor((100 + 500 - 800) * 2 * 0.5 - 400 + 0.5) = -600, and the same
      // with 50, 350, 3 and 300.
      {"zoomed", Fitted(800, 600, 800, 600, 2, 3, {100, 50, 500, 350}), 700, 300, 2, 3, -600, -600, 50, 100},
      {"board of no size", Fitted(640, 480, 0, 0), 320, 0, 1, 1, -320, -240, 0, 240},
  };
  for (const TCase& c : cases) {
    const TBoardViewport& v = c.view;
    EXPECT_DOUBLE_EQ(v.BoardScaleX, c.scaleX) << c.name;
    EXPECT_DOUBLE_EQ(v.BoardScaleY, c.scaleY) << c.name;
    EXPECT_EQ(v.BoardOriginX, c.originX) << c.name;
    EXPECT_EQ(v.BoardOriginY, c.originY) << c.name;
    EXPECT_TRUE(v.HasScale()) << c.name;
    // ClientToBoard has y pointing upwards; ClientToBoardDown gives the same x with y negated.
    const TViewPoint up = v.ClientToBoard(c.cx, c.cy);
    EXPECT_DOUBLE_EQ(up.x, c.bx) << c.name;
    EXPECT_DOUBLE_EQ(up.y, c.by) << c.name;
    const TViewPoint down = v.ClientToBoardDown(c.cx, c.cy);
    EXPECT_DOUBLE_EQ(down.x, c.bx) << c.name;
    EXPECT_DOUBLE_EQ(down.y, -c.by) << c.name;
    // Mapping back divides and then multiplies, so a tolerance absorbs rounding.
    const TViewPoint back = v.BoardToClient(c.bx, c.by);
    EXPECT_NEAR(back.x, c.cx, 1e-9) << c.name;
    EXPECT_NEAR(back.y, c.cy, 1e-9) << c.name;
    // Image coordinates are the client point plus the integer origin, whatever the scale.
    const TViewPoint image = v.ClientToImage(c.cx, c.cy);
    EXPECT_DOUBLE_EQ(image.x, c.cx + c.originX) << c.name;
    EXPECT_DOUBLE_EQ(image.y, c.cy + c.originY) << c.name;
    const TViewPoint client = v.ImageToClient(image.x, image.y);
    EXPECT_DOUBLE_EQ(client.x, c.cx) << c.name;
    EXPECT_DOUBLE_EQ(client.y, c.cy) << c.name;
  }
}

// With a null view the zoom flags are ignored: the board is fitted at scale 1 and centred.
TEST(BoardViewport, ZoomIsIgnoredWithoutAnEngineView) {
  TBoardViewport v;
  v.ClientW = 800;
  v.ClientH = 600;
  v.ZoomActive = true;
  v.ZoomFactorX = v.ZoomFactorY = 2;
  v.FitBoard(800, 600, nullptr);
  EXPECT_DOUBLE_EQ(v.BoardScaleX, 1);
  EXPECT_EQ(v.BoardOriginX, -400);
  EXPECT_EQ(v.BoardOriginY, -300);
}

// An axis with an unusable scale maps as if its scale were 1. For example, "zero y" takes image
// (4, 4) to x = 4 / 2 = 2 and y = -4 / 1 = -4.
TEST(BoardViewport, AnUnusableScaleNeverYieldsAnInfinitePoint) {
  struct TCase {
    const char* name;
    double scaleX, scaleY;
    double bx, by;  // client (6, 8) at origin (-2, -4), y upwards
  };
  const TCase cases[] = {
      {"zero x", 0, 2, 4, -2},
      {"zero y", 2, 0, 2, -4},
      {"infinite", kInf, -kInf, 4, -4},
      {"not a number", kNaN, 0.5, 4, -8},
  };
  for (const TCase& c : cases) {
    TBoardViewport v;
    v.BoardScaleX = c.scaleX;
    v.BoardScaleY = c.scaleY;
    v.BoardOriginX = -2;
    v.BoardOriginY = -4;
    // One unusable axis is enough to make HasScale false.
    EXPECT_FALSE(v.HasScale()) << c.name;
    const TViewPoint up = v.ClientToBoard(6, 8);
    EXPECT_DOUBLE_EQ(up.x, c.bx) << c.name;
    EXPECT_DOUBLE_EQ(up.y, c.by) << c.name;
    const TViewPoint down = v.ClientToBoardDown(6, 8);
    EXPECT_DOUBLE_EQ(down.x, c.bx) << c.name;
    EXPECT_DOUBLE_EQ(down.y, -c.by) << c.name;
  }
  TBoardViewport usable;
  usable.BoardScaleX = -0.5;
  // A negative scale still counts as usable; only zero, infinite and NaN values fail.
  EXPECT_TRUE(usable.HasScale()) << "a mirrored scale is still a scale";
}

TEST(BoardViewport, RectanglesAndPixelsMoveByTheOrigin) {
  TBoardViewport v;
  v.ClientW = 401;
  v.ClientH = 301;
  v.BoardOriginX = -200;
  v.BoardOriginY = -150;
  // Both corners of a rectangle shift by the origin; ClientRect is just (0, 0, ClientW, ClientH).
  const TRect client{10, 20, 30, 50};
  const TRect image = v.ClientToImage(client);
  EXPECT_EQ(image, (TRect{-190, -130, -170, -100}));
  EXPECT_EQ(v.ImageToClient(image), client);
  EXPECT_EQ(v.ClientRect(), (TRect{0, 0, 401, 301}));

  // (7, 9) + (-200, -150) = (-193, -141).
  const TIntPoint pixel = v.ClientToImagePixel(7, 9);
  EXPECT_EQ(pixel.x, -193);
  EXPECT_EQ(pixel.y, -141);
  // A far point and a far origin stay within 32 bits rather than wrapping.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  v.BoardOriginX = kMax - 5;
  v.BoardOriginY = kMin + 5;
  // 100 + (kMax - 5) would overflow, so the result clamps to kMax; likewise -100 + (kMin + 5)
  // clamps to kMin.
  const TIntPoint far = v.ClientToImagePixel(100, -100);
  EXPECT_EQ(far.x, kMax);
  EXPECT_EQ(far.y, kMin);
}

}  // namespace
