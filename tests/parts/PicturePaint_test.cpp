// Painting the pictures of image and executable parts: where pixels land,
// that only the needed pixels are read, and that the clip rectangle holds.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/PartStreams.h"
#include "parts/PicturePainter.h"
#include "storage/FileM.h"

namespace {

// A picture whose every pixel differs from its neighbours, half transparent
// in one corner.
TImg Pattern(int w, int h) {
  // For kW = 23 and kH = 14, w / 3 is 7 and h / 3 is 4, so the half-transparent corner is x 0..6,
  // y 0..3, which makes every paint blend as well as copy.
  TImg image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t alpha = x < w / 3 && y < h / 3 ? 0x80 : 0xFF;
      image.Pixels[y * w + x] = alpha << 24 | std::uint32_t(x * 37 % 256) << 16 | std::uint32_t(y * 53 % 256) << 8 |
                                std::uint32_t((x + y) * 11 % 256);
    }
  return image;
}

// Scale, turn and move: local point to target pixel.
TPartTransform Placed(double sx, double sy, double angle, double x, double y) {
  // The forward fields map a local point to a target pixel: x' = c*sx*lx + s*sy*ly + x and y' =
  // -s*sx*lx + c*sy*ly + y. Reference reads ia..if_ as the way back, so they are filled from
  // these.
  TPartTransform m;
  const double c = std::cos(angle), s = std::sin(angle);
  m.fa = c * sx, m.fb = s * sy, m.fc = x;
  m.fd = -s * sx, m.fe = c * sy, m.ff = y;
  m.InvertForward();
  return m;
}

class PicturePaint : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    image = new TObj(root.get(), "img", kKindImage, 0);
    exe = new TObj(root.get(), "exe", kKindExe, 0);
    // Both parts get the picture's own size, so neither is stretched before the transform applies.
    for (TObj* part : {image, exe}) part->Width = kW, part->Height = kH;
    picture = std::make_unique<TImg>(Pattern(kW, kH));
    // A copy is handed over so that `picture` stays the comparison source whatever SetFrameImage
    // does with its argument.
    TImg copy(*picture);
    image->GetTypeData<TImageObjData>()->SetFrameImage(0, &copy, nullptr);
    // The executable part gets the same pixels as raw bytes in the root's file under "r/exe!0", so
    // both kinds must paint identical results.
    PutBytes(*root->GetPFile(), "r/exe!0", RawBytes(*picture));
  }

  static TImg Ground() {
    // An 80 x 60 target with the origin in its middle, filled opaque 0xFF202020 so that any pixel
    // a paint touches can be told apart.
    TImg target(TRect{-40, -30, 40, 30});
    target.Fill(0xFF202020);
    return target;
  }

  // The whole picture drawn through the transform, the reference of every paint.
  TImg Reference(const TPartTransform& m, int opacity) const {
    TImg target = Ground();
    TImg whole(TRect{0, 0, kW, kH});
    std::copy(picture->Pixels, picture->Pixels + kW * kH, whole.Pixels);
    // With no scale or turn, the reference is a plain copy. For Placed(1, 1, 0, 3, -2), ic is -3
    // and if_ is 2, so left = -11 + 3 = -8 and top = -7 - 2 = -9.
    if (m.ia == 1 && m.ib == 0 && m.id == 0 && m.ie == 1) {
      const int left = static_cast<int>(-(kW / 2) - m.ic), top = static_cast<int>(-(kH / 2) - m.if_);
      whole.DrawTo(target, TRect{left, top, left + kW, top + kH}, opacity);
    } else {
      const std::array<double, 6> map = {m.ia, m.ib, m.ic, m.id, m.ie, m.if_};
      // Every other map samples through the six inverse coefficients, with the picture's centre
      // (11.5, 7) passed as the last two arguments.
      whole.DrawTransformedTo(target, target.Bounds, map, opacity, kW * 0.5, kH * 0.5);
    }
    return target;
  }

  // One helper reaches either kind's type data, so each test paints image and executable parts the
  // same way.
  template <class T>
  static void Paint(TObj* part, TImg& target, const TRect& clip, const TPartTransform& m, int opacity) {
    part->GetTypeData<T>()->Paint(target, clip, m, opacity);
  }

  // An odd width gives unequal halves about the origin (11 left, 12 right); the even height gives
  // 7 and 7. This is why the expected target at 242 is {-11, -7, 12, 7}.
  static constexpr int kW = 23;
  static constexpr int kH = 14;
  // Declared before root, so it is constructed first and destroyed after the parts.
  TFileM fileM{64};
  std::unique_ptr<TObj> root;
  TObj* image = nullptr;
  TObj* exe = nullptr;
  std::unique_ptr<TImg> picture;
};

// Both kinds paint what the whole picture drawn through the transform gives,
// whether the target is painted at once or in tiles of any clip.
TEST_F(PicturePaint, PaintsTheWholePictureThroughTheTransform) {
  const double pi = std::numbers::pi;
  const struct {
    const char* name;
    TPartTransform m;
    int opacity;
  } cases[] = {
      {"shifted", Placed(1, 1, 0, 3, -2), 255},
      {"shifted out of the target", Placed(1, 1, 0, 45, 0), 255},
      {"half transparent", Placed(1, 1, 0, -7, 5), 128},
      {"turned", Placed(1, 1, 0.4, 2.5, 1), 255},
      {"scaled down", Placed(0.6, 0.45, 0, -1, 0), 255},
      {"scaled up and turned", Placed(1.7, 2.1, -1.1, 4, -3), 200},
      {"mirrored", Placed(-1, 1, 0, 0, 0), 255},
      {"mirrored and flipped, half a pixel off", Placed(-1, -1.5, 0, 0.5, 0.5), 255},
      {"quarter turn", Placed(1, 1, pi / 2, 1, 1), 255},
      {"scaled up three times", Placed(3, 2.5, 0, 0.5, 0.25), 255},
  };
  // The four quarters cover the ground exactly once; the tiled result must match one paint, so no
  // seam may appear where tiles meet.
  const TRect tiles[] = {{-40, -30, 0, 0}, {0, -30, 40, 0}, {-40, 0, 0, 30}, {0, 0, 40, 30}};
  for (const auto& c : cases) {
    const TImg reference = Reference(c.m, c.opacity);
    TImg whole = Ground(), tiled = Ground(), exeWhole = Ground();
    Paint<TImageObjData>(image, whole, whole.Bounds, c.m, c.opacity);
    for (const TRect& tile : tiles) Paint<TImageObjData>(image, tiled, tile, c.m, c.opacity);
    Paint<TExeObjData>(exe, exeWhole, exeWhole.Bounds, c.m, c.opacity);
    EXPECT_EQ(RawBytes(whole), RawBytes(reference)) << c.name;
    EXPECT_EQ(RawBytes(tiled), RawBytes(reference)) << c.name;
    EXPECT_EQ(RawBytes(exeWhole), RawBytes(reference)) << c.name;
  }
}

TEST_F(PicturePaint, NothingOutsideTheClip) {
  const TRect clip{-5, -4, 6, 3};
  // One map that copies and one that scales and turns, so both paint paths must keep to the clip.
  for (const TPartTransform& m : {Placed(1, 1, 0, 0, 0), Placed(1.3, 1.3, 0.7, 0, 0)}) {
    TImg imageTarget = Ground(), exeTarget = Ground();
    Paint<TImageObjData>(image, imageTarget, clip, m, 255);
    Paint<TExeObjData>(exe, exeTarget, clip, m, 255);
    for (const TImg* target : {&imageTarget, &exeTarget}) {
      int changed = 0;
      // Every ground pixel outside the 11 x 7 clip must keep its colour, and at least one inside
      // must change.
      for (int y = -30; y < 30; ++y)
        for (int x = -40; x < 40; ++x) {
          const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          const std::uint32_t pixel = GetImagePixel(*target, x, y);
          if (!inside) {
            EXPECT_EQ(pixel, 0xFF202020u) << x << "," << y;
          }
          changed += inside && pixel != 0xFF202020u;
        }
      EXPECT_GT(changed, 0);
    }
  }
}

TEST_F(PicturePaint, PlacementReadsOnlyWhatTheRectangleNeeds) {
  TPicturePlacement placement;
  // A whole-pixel shift copies: the picture's pixel (0, 0) lands on the box's top-left.
  ASSERT_TRUE(PlacePicture(TRect{-40, -30, 40, 30}, Placed(1, 1, 0, 0, 0), kW, kH, placement));
  EXPECT_TRUE(placement.Plain);
  EXPECT_EQ(placement.Source, (TRect{0, 0, kW, kH}));
  EXPECT_EQ(placement.Target, (TRect{-(kW / 2), -(kH / 2), kW - kW / 2, kH - kH / 2}));
  ASSERT_TRUE(PlacePicture(TRect{0, 0, 2, 2}, Placed(1, 1, 0, 0, 0), kW, kH, placement));
  // With an identity map, target pixel (0, 0) takes picture pixel (kW / 2, kH / 2) = (11, 7).
  EXPECT_EQ(placement.Source, (TRect{kW / 2, kH / 2, kW / 2 + 2, kH / 2 + 2}));
  // Turned: the pixels around the rectangle's image, one more on each side.
  ASSERT_TRUE(PlacePicture(TRect{0, 0, 2, 2}, Placed(2, 2, 0.3, 0, 0), kW, kH, placement));
  EXPECT_FALSE(placement.Plain);
  EXPECT_LE(placement.Source.Width(), 5);
  EXPECT_LE(placement.Source.Height(), 5);
  EXPECT_EQ(placement.Target, (TRect{0, 0, 2, 2}));
  // Nothing when the part lies elsewhere, or its map is singular or broken.
  EXPECT_FALSE(PlacePicture(TRect{0, 0, 2, 2}, Placed(1, 1, 0.2, 500, 0), kW, kH, placement));
  // A zero x scale makes the map singular.
  EXPECT_FALSE(PlacePicture(TRect{0, 0, 2, 2}, Placed(0, 1, 0, 0, 0), kW, kH, placement));
  TPartTransform broken = Placed(1, 1, 0.2, 0, 0);
  broken.ic = std::nan("");
  EXPECT_FALSE(PlacePicture(TRect{0, 0, 2, 2}, broken, kW, kH, placement));
  broken = Placed(1, 1, 0, 0, 0);
  // A finite but huge offset must be refused just as NaN is.
  broken.ic = 1e300;
  EXPECT_FALSE(PlacePicture(TRect{0, 0, 2, 2}, broken, kW, kH, placement));
}

}  // namespace
