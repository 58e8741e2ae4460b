// Shifting a picture's colours in bands on the worker pool, and only a part
// of it, gives the pixels a one-by-one shift gives; drawn straight over a
// target, those a shifted picture drawn over it gives.

#include "core/Recolour.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Img.h"

namespace {

// Many colours, greys and black among them, and several alphas.
TImg Varied(int w, int h) {
  TImg image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t r = (x * 7) & 0xFF, g = (y * 5) & 0xFF, b = (x % 3 == 0) ? r : (x * y) & 0xFF;
      const std::uint32_t alpha = (x + y) % 4 == 0 ? 0x40u : 0xFFu;
      image.Pixels[std::int64_t{y} * w + x] = alpha << 24 | (x % 5 == 0 ? r << 16 | r << 8 | r : r << 16 | g << 8 | b);
    }
  return image;
}

const TRecolour kShifts[] = {{0xFF0000, 0x0000FF, false}, {0x808080, 0x20C040, true}, {0x000000, 0xFFFFFF, false}};

TEST(Recolour, APictureSharedOutInBandsGivesEachPixelsOwnShift) {
  const TImg source = Varied(320, 300);  // enough pixels for several bands
  for (const TRecolour& shift : kShifts) {
    TImg whole(source), single(source);
    shift.Pixels(source.Pixels, whole.Pixels, std::int64_t{320} * 300);
    for (std::int64_t i = 0; i < std::int64_t{320} * 300; ++i) shift.Pixels(source.Pixels + i, single.Pixels + i, 1);
    ASSERT_TRUE(std::equal(whole.Pixels, whole.Pixels + 320 * 300, single.Pixels)) << shift.From;
  }
}

TEST(Recolour, AnAreaTakesTheSourcesAlphaAndTouchesNothingOutsideIt) {
  const TImg source = Varied(300, 260);
  for (const TRecolour& shift : kShifts) {
    TImg whole(source);
    shift.Pixels(source.Pixels, whole.Pixels, std::int64_t{300} * 260);
    // Without a start and with the source's.
    const TRecolourStart own = shift.StartOf(source);
    for (const TRecolourStart* start : {static_cast<const TRecolourStart*>(nullptr), &own}) {
      TImg target(250, 250);
      target.Fill(0x12345678u);
      // Source columns [20, 267) and rows [5, 245) land at (3, 7).
      shift.Area(source, 20, 5, 267, 245, target, 3, 7, start);
      for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x) {
          const std::uint32_t got = target.Pixels[std::int64_t{y} * 250 + x];
          const int sx = x - 3 + 20, sy = y - 7 + 5;
          const bool inside = x >= 3 && y >= 7 && y < 7 + 240;
          const std::uint32_t want = inside ? whole.Pixels[std::int64_t{sy} * 300 + sx] : 0x12345678u;
          ASSERT_EQ(got, want) << x << "," << y << (start ? ", with the start" : "");
        }
    }
  }
}

// A target whose pixels lie off the origin, cut by the rect on two sides,
// under translucent, opaque and transparent pixels, at full and half opacity.
TEST(Recolour, DrawingAShiftedAreaOverATargetGivesThePixelsOfTheShiftedAreaDrawnOverIt) {
  const TImg source = Varied(300, 260);
  const TRect bounds{-40, 10, 200, 250};
  const TRect rect{-60, 30, 180, 270};  // 240 x 240 from source (30, 12) on
  for (const TRecolour& shift : kShifts)
    for (const int opacity : {255, 128}) {
      TImg piece(TRect{0, 0, 240, 240});
      shift.Area(source, 30, 12, 270, 252, piece, 0, 0);
      TImg want(bounds), ground(bounds);
      for (std::int64_t i = 0; i < std::int64_t{240} * 240; ++i) {
        const std::uint32_t alpha = i % 3 == 0 ? 0x80u : i % 3 == 1 ? 0xFFu : 0u;
        want.Pixels[i] = ground.Pixels[i] = alpha << 24 | static_cast<std::uint32_t>(i * 2654435761u) >> 8;
      }
      piece.DrawTo(want, rect, opacity);
      // Without a start, with the source's, and with one for another From
      // (which is not read).
      const TRecolourStart own = shift.StartOf(source);
      const TRecolourStart other = TRecolour{shift.From ^ 0x102030, shift.To, false}.StartOf(source);
      for (const TRecolourStart* start : {static_cast<const TRecolourStart*>(nullptr), &own, &other}) {
        TImg got(bounds);
        std::copy(ground.Pixels, ground.Pixels + 240 * 240, got.Pixels);
        shift.DrawOver(source, 30, 12, got, rect, opacity, start);
        ASSERT_TRUE(std::equal(want.Pixels, want.Pixels + 240 * 240, got.Pixels))
            << shift.From << ", " << opacity << ", start " << (start == &own ? "own" : start ? "other" : "none");
      }
    }
}

}  // namespace
