// Metafiles played into pictures: the mapping onto the box, the objects,
// saved states, the fill rules, paths and curves, and bytes that do not fit.
// With TARMOLA_METAFILE_CORPUS naming a folder, the cases are also written
// there as the seed corpus of the metafile fuzz target.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/Img.h"
#include "parts/MetafileBytes.h"
#include "parts/MetafilePlayer.h"
#include "parts/MetafileReader.h"

namespace {

constexpr std::uint32_t kGround = 0xFF00FFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr int kSolid = 0, kNullBrush = 1, kNullPen = 5;
using W = TWmfRecord;
using E = TEmfRecord;

struct TProbe {
  int X, Y;
  std::uint32_t Pixel;
};

struct TCase {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
  int Width, Height;
  std::vector<TProbe> Probes;
};

void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

// A red brush and no pen in slots 0 and 1, selected.
TWmfBytes RedFill() {
  TWmfBytes w;
  w.Brush(kSolid, 0xFF0000).Select(0).Pen(kNullPen, 0, 0).Select(1);
  return w;
}

TEmfBytes EmfRedFill() {
  TEmfBytes e;
  e.Brush(1, kSolid, 0xFF0000).Select(1).Select(0x80000008);  // stock null pen
  return e;
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  // The placeable rectangle 100 x 50 stretched over 40 x 20: the right half.
  cases.push_back({"wmf_rectangle_stretched", RedFill().Rectangle(50, 0, 100, 50).Bytes(true, 0, 0, 100, 50), 40, 20,
                   {{30, 10, kRed}, {10, 10, kGround}, {21, 2, kRed}, {19, 2, kGround}}});
  // Without the placeable header the window records place the picture.
  cases.push_back({"wmf_plain_window", RedFill()
                                           .Record(W::SetWindowOrg, {100, 200})
                                           .Record(W::SetWindowExt, {100, 200})
                                           .Record(W::Ellipse, {200, 400, 100, 200})
                                           .Bytes(false, 0, 0, 0, 0),
                   20, 10, {{10, 5, kRed}, {0, 0, kGround}, {19, 9, kGround}}});
  // Two nested squares turning the same way: a hole under the alternate
  // rule, filled under the winding rule.
  for (int rule : {1, 2}) {
    TWmfBytes w = RedFill();
    w.Record(W::SetPolyFillMode, {rule})
        .Record(W::PolyPolygon, {2, 4, 4, 0, 0, 40, 0, 40, 40, 0, 40, 10, 10, 30, 10, 30, 30, 10, 30});
    cases.push_back({rule == 1 ? "wmf_polypolygon_alternate" : "wmf_polypolygon_winding",
                     w.Bytes(true, 0, 0, 40, 40), 40, 40,
                     {{5, 5, kRed}, {20, 20, rule == 1 ? kGround : kRed}}});
  }
  // The brush saved with the state comes back with it.
  cases.push_back({"wmf_save_restore", RedFill()
                                           .Record(W::SaveDC, {})
                                           .Brush(kSolid, 0x0000FF)
                                           .Select(2)
                                           .Record(W::RestoreDC, {-1})
                                           .Rectangle(0, 0, 10, 10)
                                           .Bytes(true, 0, 0, 10, 10),
                   10, 10, {{5, 5, kRed}}});
  // A new object takes the lowest free slot: the red brush goes into the
  // slot the deleted pen left.
  cases.push_back({"wmf_lowest_free_slot", TWmfBytes()
                                               .Pen(kNullPen, 0, 0)
                                               .Select(0)
                                               .Brush(kSolid, 0x0000FF)
                                               .Record(W::DeleteObject, {0})
                                               .Brush(kSolid, 0xFF0000)
                                               .Select(0)
                                               .Rectangle(0, 0, 10, 10)
                                               .Bytes(true, 0, 0, 10, 10),
                   10, 10, {{5, 5, kRed}}});
  // A pen 10 units wide on a 100 x 50 window shown 100 x 50.
  cases.push_back({"wmf_wide_pen", TWmfBytes()
                                       .Pen(kSolid, 10, 0xFF0000)
                                       .Select(0)
                                       .Record(W::MoveTo, {25, 10})
                                       .Record(W::LineTo, {25, 90})
                                       .Bytes(true, 0, 0, 100, 50),
                   100, 50, {{50, 25, kRed}, {50, 21, kRed}, {50, 15, kGround}, {94, 25, kRed}, {97, 25, kGround}}});
  // A palette entry named by index.
  cases.push_back({"wmf_palette_colour", TWmfBytes()
                                             .Palette({0x0000FF, 0xFF0000})
                                             .Record(W::CreateBrushIndirect, {kSolid, 1, 0x0100, 0})
                                             .Select(1)
                                             .Pen(kNullPen, 0, 0)
                                             .Select(2)
                                             .Rectangle(0, 0, 10, 10)
                                             .Bytes(true, 0, 0, 10, 10),
                   10, 10, {{5, 5, kRed}}});
  // A record longer than what is left ends the walk: the blue rectangle
  // after it is never drawn.
  cases.push_back({"wmf_record_past_the_end", RedFill()
                                                  .Rectangle(0, 0, 5, 10)
                                                  .Raw({0xFF, 0xFF, 0, 0, 0x1B, 0x04})
                                                  .Brush(kSolid, 0x0000FF)
                                                  .Select(2)
                                                  .Rectangle(5, 0, 10, 10)
                                                  .Bytes(true, 0, 0, 10, 10),
                   10, 10, {{2, 5, kRed}, {7, 5, kGround}}});
  // Counts larger than the record: nothing drawn, nothing read past it.
  cases.push_back({"wmf_counts_too_large", RedFill()
                                               .Record(W::Polygon, {30000, 0, 0, 10, 0})
                                               .Record(W::PolyPolygon, {2, 30000, 3, 0, 0, 10, 0, 10, 10})
                                               .Bytes(true, 0, 0, 10, 10),
                   10, 10, {{5, 5, kGround}, {8, 2, kGround}}});

  // The enhanced frame 0..1000 is 0..100 reference pixels.
  cases.push_back({"emf_polygon16", EmfRedFill().Points16(E::Polygon16, {0, 0, 100, 0, 0, 100}).Bytes(0, 0, 1000, 1000),
                   50, 50, {{10, 10, kRed}, {40, 40, kGround}}});
  cases.push_back({"emf_ellipse_with_wide_pen", EmfRedFill()
                                                    .Pen(2, kSolid, 10, 0x0000FF)
                                                    .Select(2)
                                                    .Record(E::Ellipse, {10, 10, 90, 90})
                                                    .Bytes(0, 0, 1000, 1000),
                   100, 100, {{50, 50, kRed}, {50, 10, kBlue}, {50, 14, kBlue}, {2, 2, kGround}}});
  cases.push_back({"emf_path_filled", EmfRedFill()
                                          .Record(E::BeginPath, {})
                                          .Record(E::MoveToEx, {0, 0})
                                          .Record(E::LineTo, {100, 0})
                                          .Record(E::LineTo, {100, 50})
                                          .Record(E::CloseFigure, {})
                                          .Record(E::EndPath, {})
                                          .Record(E::FillPath, {0, 0, 0, 0})
                                          .Bytes(0, 0, 1000, 1000),
                   100, 100, {{90, 10, kRed}, {10, 40, kGround}, {50, 80, kGround}}});
  // Nothing recorded in a path is drawn until the path is.
  cases.push_back({"emf_open_path_draws_nothing", EmfRedFill()
                                                      .Record(E::BeginPath, {})
                                                      .Record(E::Rectangle, {0, 0, 100, 100})
                                                      .Bytes(0, 0, 1000, 1000),
                   10, 10, {{5, 5, kGround}}});
  cases.push_back({"emf_bezier_stroke", TEmfBytes()
                                            .Pen(1, kSolid, 6, 0xFF0000)
                                            .Select(1)
                                            .Points(E::PolyBezier, {0, 50, 33, 50, 66, 50, 100, 50})
                                            .Bytes(0, 0, 1000, 1000),
                   100, 100, {{50, 50, kRed}, {50, 40, kGround}}});
  cases.push_back({"emf_world_transform_halves", EmfRedFill()
                                                     .Record(E::SetWorldTransform, {0x3F000000, 0, 0, 0x3F000000, 0, 0})
                                                     .Record(E::Rectangle, {0, 0, 100, 100})
                                                     .Bytes(0, 0, 1000, 1000),
                   100, 100, {{20, 20, kRed}, {70, 70, kGround}}});
  // Coordinates past any number through the largest scale a transform
  // holds: the rectangle covers the picture, the line runs on its diagonal.
  cases.push_back({"emf_overflowing_world_transform", EmfRedFill()
                                                          .Record(E::SetWorldTransform, {0x7F7FFFFF, 0, 0, 0x7F7FFFFF, 0, 0})
                                                          .Record(E::Rectangle, {0, 0, 10, 10})
                                                          .Select(0x80000007)
                                                          .Points16(E::Polyline16, {0, 0, 10, 10})
                                                          .Bytes(0, 0, 100, 100),
                   10, 10, {{5, 8, kRed}, {5, 5, kBlack}}});
  cases.push_back({"emf_anisotropic_mapping", EmfRedFill()
                                                  .Record(E::SetMapMode, {8})
                                                  .Record(E::SetWindowExtEx, {10, 10})
                                                  .Record(E::SetViewportExtEx, {100, 100})
                                                  .Record(E::Rectangle, {5, 5, 10, 10})
                                                  .Bytes(0, 0, 1000, 1000),
                   100, 100, {{80, 80, kRed}, {20, 20, kGround}}});
  cases.push_back({"emf_stock_null_brush_black_pen", TEmfBytes()
                                                         .Select(0x80000005)
                                                         .Select(0x80000007)
                                                         .Record(E::Rectangle, {10, 10, 90, 90})
                                                         .Bytes(0, 0, 1000, 1000),
                   100, 100, {{50, 50, kGround}, {50, 10, kBlack}}});
  cases.push_back({"emf_polypolygon_count_too_large", EmfRedFill()
                                                          .Record(E::PolyPolygon, {0, 0, 0, 0, 1, 0x40000000, 3})
                                                          .Bytes(0, 0, 1000, 1000),
                   10, 10, {{5, 5, kGround}}});
  return cases;
}

class MetafilePlayer : public ::testing::TestWithParam<TCase> {};

TEST_P(MetafilePlayer, DrawsWhereTheRecordsSay) {
  const TCase& c = GetParam();
  const TMetafileInfo info = ReadMetafileInfo(c.Bytes);
  ASSERT_NE(info.Kind, TMetafileKind::None);
  TImg image(TRect{0, 0, c.Width, c.Height});
  image.Fill(kGround);
  PlayMetafile(c.Bytes, info, image);
  for (const TProbe& p : c.Probes)
    EXPECT_EQ(image.Pixels[p.Y * c.Width + p.X], p.Pixel) << "at " << p.X << ", " << p.Y;
}

INSTANTIATE_TEST_SUITE_P(Cases, MetafilePlayer, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

TEST(MetafileInfo, TellsKindOwnSizeAndPalette) {
  // 1440 units an inch: 1440 x 720 units is 96 x 48 pixels.
  const TMetafileInfo placeable = ReadMetafileInfo(TWmfBytes().Bytes(true, 0, 0, 1440, 720, 1440));
  EXPECT_EQ(placeable.Kind, TMetafileKind::Windows);
  EXPECT_EQ(placeable.Width, 96);
  EXPECT_EQ(placeable.Height, 48);
  EXPECT_FALSE(placeable.HasPalette);
  // Without the header the first window tells the size.
  const TMetafileInfo plain =
      ReadMetafileInfo(TWmfBytes().Record(W::SetWindowExt, {30, 70}).Palette({0x000001}).Bytes(false, 0, 0, 0, 0));
  EXPECT_EQ(plain.Width, 70);
  EXPECT_EQ(plain.Height, 30);
  ASSERT_TRUE(plain.HasPalette);
  EXPECT_EQ(plain.Palette, std::vector<std::uint32_t>{0x000001});
  // 2540 hundredths of a millimetre are an inch.
  const TMetafileInfo enhanced = ReadMetafileInfo(TEmfBytes().Bytes(0, 0, 2540, 5080, {0x123456, 0x000002}));
  EXPECT_EQ(enhanced.Kind, TMetafileKind::Enhanced);
  EXPECT_EQ(enhanced.Width, 96);
  EXPECT_EQ(enhanced.Height, 192);
  EXPECT_EQ(enhanced.Palette, (std::vector<std::uint32_t>{0x123456, 0x000002}));
}

TEST(MetafileInfo, RefusesWhatIsNoMetafile) {
  std::vector<std::uint8_t> wmf = TWmfBytes().Bytes(false, 0, 0, 0, 0);
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {1, 0, 9},
      std::vector<std::uint8_t>(wmf.begin(), wmf.begin() + 17),  // a header cut short
      {1, 0, 8, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // a header of the wrong size
  };
  for (const auto& bytes : bad) EXPECT_EQ(ReadMetafileInfo(bytes).Kind, TMetafileKind::None) << bytes.size();
  // An enhanced header whose size runs past the bytes.
  std::vector<std::uint8_t> emf = TEmfBytes().Bytes(0, 0, 100, 100);
  emf[4] = 0xFF, emf[5] = 0xFF;
  EXPECT_EQ(ReadMetafileInfo(emf).Kind, TMetafileKind::None);
}

TEST(MetafileInfo, SeedsTheFuzzCorpus) {
  const char* folder = std::getenv("TARMOLA_METAFILE_CORPUS");
  if (!folder) GTEST_SKIP() << "TARMOLA_METAFILE_CORPUS not set";
  std::filesystem::create_directories(folder);
  for (const TCase& c : Cases()) {
    std::ofstream out(std::filesystem::path(folder) / (c.Name + ".mf"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(c.Bytes.data()), static_cast<std::streamsize>(c.Bytes.size()));
    ASSERT_TRUE(out.good()) << c.Name;
  }
}

}  // namespace
