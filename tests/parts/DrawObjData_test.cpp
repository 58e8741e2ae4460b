// Figure parts: the stored outline, its bounds and size, pens and paints
// found around the figure, and the fill and stroke drawn from them.

#include "parts/DrawObjData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "parts/OnePartBoard.h"
#include "parts/PaintObjData.h"
#include "parts/PartStreams.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

// Makes size zero bytes and copies the count, in the machine's byte order, into the first min(4,
// size) of them. A size below 4 holds only part of the count.
std::vector<std::uint8_t> FigureBytes(std::int32_t count, std::size_t size) {
  std::vector<std::uint8_t> b(size, 0);
  if (size > 0) std::memcpy(b.data(), &count, std::min<std::size_t>(4, size));
  return b;
}

class Figure : public ::testing::Test, protected TOnePartBoard<TDrawObjData> {
 protected:
  // Makes a figure part named "fig". The tests use root, part and data from TOnePartBoard.
  void SetUp() override {
    MakePart("fig", kKindFigure);
    ASSERT_NE(data, nullptr);
  }

  // Reloads the figure from stored bytes; answers the messages shown.
  std::vector<TRecordedBox> LoadFrom(const std::vector<std::uint8_t>& bytes) {
    // Message boxes shown while this desktop lives are recorded. Load reads the figure back from
    // the stream "r/fig!0" written just before.
    TRecordingDesktop desktop;
    PutBytes(*root->GetPFile(), "r/fig!0", bytes);
    data->Load();
    return desktop.boxes();
  }

  // The pen is a child of the figure, with one scale on both axes. Its size is scale x 32, so 3.0
  // / 32 gives a pen of 3.
  TObj* AddPen(TObj* figure, double scale, std::uint32_t colour) {
    TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
    pen->ScaleX = pen->ScaleY = scale;
    pen->GetTypeData<TPenObjData>()->Color = colour;
    return pen;
  }

};

// A stream must hold exactly 17 x count + 38 bytes. A count of 0 is empty at any size, a missing
// stream is empty without a message, and a negative count or one whose product overflows is
// refused even when the figures seem to fit. A refused stream shows one box naming kLoadError and
// the part's quoted path.
TEST_F(Figure, StreamCountMustFitItsSize) {
  struct Case {
    std::int32_t count;
    std::size_t size;
    bool damaged;
    std::size_t points;
  };
  const Case cases[] = {
      {2, 72, false, 2},          // 17 x 2 + 38
      {2, 71, true, 0},           // one byte short
      {2, 73, true, 0},           // one byte over
      {0, 5, false, 0},           // no points: any size is empty
      {0, 0, false, 0},           // missing
      {-1, 21, true, 0},          // 17 x -1 + 38 would fit in 32 bits
      {-2147483647 - 1, 72, true, 0},
      {252645135, 72, true, 0},   // 17 x count overflows 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " points in " + std::to_string(c.size) + " bytes");
    // A point is set before each load, so that a refused or empty load shows by leaving no points.
    data->SetPoint(0, TPointFlag::Line, 1, 1);
    const auto boxes = LoadFrom(FigureBytes(c.count, c.size));
    EXPECT_EQ(data->Points.size(), c.points);
    ASSERT_EQ(boxes.size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
      EXPECT_NE(boxes[0].text.find(TDrawObjData::kLoadError), std::string::npos) << boxes[0].text;
      EXPECT_NE(boxes[0].text.find("\"" + part->GetPath() + "\""), std::string::npos) << boxes[0].text;
    }
  }
}

// One NaN anywhere refuses the whole stream: no point is kept, and one box is shown.
TEST_F(Figure, NonFiniteCoordinateIsDamage) {
  TFigureRecord record;
  record.Points = {{TPointFlag::Line, 0, 0}, {TPointFlag::Line, std::nan(""), 4}};
  const auto boxes = LoadFrom(FigureRecordBytes(record));
  EXPECT_TRUE(data->Points.empty());
  EXPECT_EQ(boxes.size(), 1u);
}

// Flags, coordinates, bounds and pen sizes come back as stored, except that PenSizeY is raised to
// 0.001. Saving writes 17 x 3 + 38 = 89 bytes.
TEST_F(Figure, RecordRoundTripsAndClampsPenSizes) {
  TFigureRecord record;
  record.Points = {{TPointFlag::Move, 1.5, -2}, {TPointFlag::Arc, 3, 4}, {TPointFlag::Line, -7, 8.25}};
  record.Bounds = {-3, -4, 5, 6};
  record.PenSizeX = 2.5;
  record.PenSizeY = 0;  // below the least size
  LoadFrom(FigureRecordBytes(record));
  ASSERT_EQ(data->Points.size(), 3u);
  EXPECT_EQ(data->Points[1].Flag, TPointFlag::Arc);
  EXPECT_EQ(data->Points[2].Y, 8.25);
  EXPECT_EQ(data->Bounds, (TRect{-3, -4, 5, 6}));
  EXPECT_EQ(data->PenSizeX, 2.5);
  EXPECT_EQ(data->PenSizeY, 0.001);
  // Saved the same way it was read.
  data->Save();
  EXPECT_EQ(StreamBytes(*root->GetPFile(), "r/fig!0").size(), 17u * 3 + 38);
}

// Index -1 with Delete clears every point. With none left, the bounds are the 12-unit margin on
// each side, and the size is 24 x 24. The size spans twice the larger side from the origin: a
// point at x 4988 reaches 5000, giving a width of 10000, and one at (1, 1) reaches 13, giving 26.
// The width is capped at 10000.
TEST_F(Figure, BoundsAndSize) {
  data->SetPoint(-1, TPointFlag::Delete, 0, 0);
  EXPECT_EQ(data->GetPointBounds(), (TRect{-12, -12, 12, 12}));
  data->UpdateSize();
  EXPECT_EQ(part->Width, 24);
  EXPECT_EQ(part->Height, 24);

  data->SetPoint(0, TPointFlag::Line, 4988, 0);
  data->UpdateSize();
  EXPECT_EQ(part->Width, 10000);
  EXPECT_EQ(part->Height, 24);
  data->SetPoint(0, TPointFlag::Line, 9000, 1);
  data->UpdateSize();
  EXPECT_EQ(part->Width, 10000);  // at most
  data->SetPoint(0, TPointFlag::Line, 1, 1);
  data->UpdateSize();
  EXPECT_EQ(part->Width, 26);
}

TEST_F(Figure, ArcThroughTheOppositePointIsACircle) {
  data->SetPoint(0, TPointFlag::Line, 0, 0);
  data->SetPoint(1, TPointFlag::Arc, 100, 100);
  data->SetPoint(2, TPointFlag::Line, 0, 0);
  // Diameter 141.4 around (50, 50), with the margin of 12.
  EXPECT_EQ(data->GetPointBounds(), (TRect{-32, -32, 132, 132}));
}

// GetPointBounds writes flags back. The first point, the point right after an arc point and the
// last point cannot be arcs, so each becomes a line. An arc flag elsewhere is kept.
TEST_F(Figure, ArcFlagsThatCannotBeArcsAreWrittenBack) {
  data->SetPoint(0, TPointFlag::Arc, 0, 0);
  data->SetPoint(1, TPointFlag::Arc, 10, 10);
  data->SetPoint(2, TPointFlag::Arc, 20, 0);
  data->SetPoint(3, TPointFlag::Arc, 30, 0);
  data->GetPointBounds();
  EXPECT_EQ(data->Points[0].Flag, TPointFlag::Line);
  EXPECT_EQ(data->Points[1].Flag, TPointFlag::Arc);
  EXPECT_EQ(data->Points[2].Flag, TPointFlag::Line);  // right after an arc point
  EXPECT_EQ(data->Points[3].Flag, TPointFlag::Line);
}

// The chord from (0, 0) to (100, 100) lies at pi / 4. The frame turns to -pi / 4, and the second
// point becomes (141.42, 0), the chord's length along x.
TEST_F(Figure, StraightenTurnsTheFrameOntoTheChord) {
  data->SetPoint(0, TPointFlag::Line, 0, 0);
  data->SetPoint(1, TPointFlag::Line, 100, 100);
  data->StraightenStroke();
  EXPECT_NEAR(part->Angle, -M_PI / 4, 1e-12);
  EXPECT_NEAR(data->Points[1].X, 141.42, 0.01);
  EXPECT_NEAR(data->Points[1].Y, 0, 1e-9);

  // A fat outline keeps its frame.
  part->Angle = 0;
  data->SetPoint(-1, TPointFlag::Delete, 0, 0);
  // Index 99, past the end, adds each point after the last. (50, 40) lies off the chord, so the
  // outline stays fat.
  for (auto [x, y] : {std::pair{0, 0}, {50, 40}, {100, 0}}) data->SetPoint(99, TPointFlag::Line, x, y);
  data->StraightenStroke();
  EXPECT_EQ(part->Angle, 0);
}

// The first call adds a paint with the colour, and its Alpha comes from the top byte. A different
// colour replaces the fill, and the same colour again removes it.
TEST_F(Figure, FillColourTwiceRemovesTheFill) {
  data->SetFillColor(0xFF112233);
  TObj* paint = data->FindPaint();
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->GetTypeData<TPaintObjData>()->Color, 0xFF112233u);
  EXPECT_EQ(paint->Alpha, 255);
  data->SetFillColor(0x80112233);  // another colour replaces it
  paint = data->FindPaint();
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->Alpha, 0x80);
  data->SetFillColor(0x80112233);
  EXPECT_EQ(data->FindPaint(), nullptr);
}

// A figure without a pen of its own finds the outer one. Its own pen wins only once Local is 1.
TEST_F(Figure, OwnPenWinsOnlyWhenLocal) {
  TObj* outerPen = AddPen(part, 1, 0xFF0000FF);
  TObj* inner = new TObj(part, "in", kKindFigure, 0);
  auto* innerData = inner->GetTypeData<TDrawObjData>();
  EXPECT_EQ(innerData->FindPen(), outerPen);  // none of its own
  TObj* innerPen = AddPen(inner, 1, 0xFFFF0000);
  EXPECT_EQ(innerData->FindPen(), outerPen);
  innerPen->Local = 1;
  EXPECT_EQ(innerData->FindPen(), innerPen);
}

// With no pen, FindPen gives nullptr and the size stays 1. Finding a pen also sets PenSizeX and
// PenSizeY, here 32 x 3 / 32 = 3.
TEST_F(Figure, PenSizeIsTheScaledBox) {
  EXPECT_EQ(data->FindPen(), nullptr);
  EXPECT_EQ(data->PenSizeX, 1.0);
  AddPen(part, 3.0 / 32, 0xFF000000);
  data->FindPen();
  EXPECT_DOUBLE_EQ(data->PenSizeX, 3);
  EXPECT_DOUBLE_EQ(data->PenSizeY, 3);
}

// ---- Drawing ----

class FigureDrawing : public Figure {
 protected:
  // Draws the figure into a transparent image of w x h centred on the
  // origin at scale 1.
  TImg Draw(int w, int h) {
    // The image's bounds run from -w / 2 to w - w / 2, so 64 gives -32 to 32, centred on the
    // origin.
    TImg image(TRect{-w / 2, -h / 2, w - w / 2, h - h / 2});
    TPartTransform transform;
    // Fills the transform for the part placed in root at scale 1, which DrawFigure then draws
    // with.
    part->CalcBounds(root.get(), 1, 1, &transform);
    data->DrawFigure(image, transform, 1, 1, root.get());
    return image;
  }

  static std::uint32_t At(const TImg& image, int x, int y) {
    return image.Pixels[(y - image.Bounds.top) * image.Width + (x - image.Bounds.left)];
  }

  static int CountAlpha(const TImg& image, std::uint32_t least) {
    int n = 0;
    // Counts pixels whose alpha byte is at least least. The product is taken in 64 bits.
    for (std::int64_t i = 0; i < std::int64_t{image.Width} * image.Height; ++i) n += (image.Pixels[i] >> 24) >= least;
    return n;
  }

  // A 40 x 20 rectangle centred on the origin. closed adds a fifth point that repeats the first.
  void Rectangle(bool closed) {
    data->SetPoint(-1, TPointFlag::Delete, 0, 0);
    data->SetPoint(0, TPointFlag::Line, -20, -10);
    data->SetPoint(1, TPointFlag::Line, 20, -10);
    data->SetPoint(2, TPointFlag::Line, 20, 10);
    data->SetPoint(3, TPointFlag::Line, -20, 10);
    if (closed) data->SetPoint(4, TPointFlag::Line, -20, -10);
    data->UpdateSize();
  }
};

TEST_F(FigureDrawing, FourPointRectangleFillsLikeFive) {
  data->SetFillColor(0xFF00FF00);
  Rectangle(false);
  const TImg open = Draw(64, 48);
  Rectangle(true);
  const TImg closed = Draw(64, 48);
  EXPECT_EQ(At(open, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(At(open, 25, 0), 0u);
  const int filled = CountAlpha(closed, 255);
  // Area 40 x 20 = 800, with 80 allowed for edge pixels that are not fully opaque.
  EXPECT_NEAR(filled, 40 * 20, 80);
  // The open and closed outlines draw identical pixels.
  EXPECT_EQ(std::memcmp(open.Pixels, closed.Pixels, sizeof(std::uint32_t) * open.Width * open.Height), 0);
}

TEST_F(FigureDrawing, FullCircleFillsADisc) {
  data->SetFillColor(0xFFFF0000);
  data->SetPoint(0, TPointFlag::Line, -20, 0);
  data->SetPoint(1, TPointFlag::Arc, 20, 0);
  data->SetPoint(2, TPointFlag::Line, -20, 0);
  data->UpdateSize();
  const TImg image = Draw(64, 64);
  EXPECT_EQ(At(image, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(image, 0, 18), 0xFFFF0000u);
  // (18, 18) lies about 25.5 from the centre, beyond the radius of 20.
  EXPECT_EQ(At(image, 18, 18), 0u);  // outside the disc, inside its box
  // The disc's area is pi x 20 x 20, about 1257, counting pixels at least half opaque.
  EXPECT_NEAR(CountAlpha(image, 128), M_PI * 400, 60);
}

TEST_F(FigureDrawing, PenStrokesItsWidth) {
  AddPen(part, 3.0 / 32, 0xFF0000FF);
  data->SetPoint(0, TPointFlag::Line, -20, 0);
  data->SetPoint(1, TPointFlag::Line, 20, 0);
  data->UpdateSize();
  const TImg image = Draw(64, 32);
  // Across the middle of the line: about three opaque-ish pixels.
  int across = 0;
  // Column x = 0 across rows -8 to 7. (0, 8) lies beyond the pen and stays transparent.
  for (int y = -8; y < 8; ++y) across += (At(image, 0, y) >> 24) >= 128;
  EXPECT_GE(across, 2);
  EXPECT_LE(across, 4);
  EXPECT_EQ(At(image, 0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(At(image, 0, 8), 0u);
}

TEST_F(FigureDrawing, ZeroWidthPenDrawsNothing) {
  // Scale 0 gives a pen of width 0, and not even one faintly covered pixel appears.
  AddPen(part, 0, 0xFF0000FF);
  data->SetPoint(0, TPointFlag::Line, -20, 0);
  data->SetPoint(1, TPointFlag::Line, 20, 0);
  const TImg image = Draw(64, 32);
  EXPECT_EQ(CountAlpha(image, 1), 0);
}

// Only checks that drawing returns: the bounds still span the origin, and the image keeps its
// width.
TEST_F(FigureDrawing, HugeCoordinatesDoNotCrash) {
  AddPen(part, 1, 0xFF0000FF);
  data->SetFillColor(0xFF00FF00);
  data->SetPoint(0, TPointFlag::Line, -1e300, 0);
  data->SetPoint(1, TPointFlag::Arc, 1e300, 1e-300);
  data->SetPoint(2, TPointFlag::Line, 0, 1e300);
  data->SetPoint(3, TPointFlag::Line, -1e300, 0);
  const TImg image = Draw(32, 32);
  const TRect bounds = data->GetPointBounds();
  EXPECT_LT(bounds.left, 0);
  EXPECT_GT(bounds.right, 0);
  EXPECT_EQ(image.Width, 32);
}

// An outline wholly far below or far above the image: its rows are held
// within reach before they become integers, and nothing is drawn.
TEST_F(FigureDrawing, FarOffOutlineDrawsNothing) {
  AddPen(part, 1, 0xFF0000FF);
  data->SetFillColor(0xFF00FF00);
  // Each value replaces the whole outline, which lies wholly above or below the 32-pixel image.
  for (const double far : {1e300, -1e300, 1e17, -1e17}) {
    data->SetPoint(-1, TPointFlag::Delete, 0, 0);
    data->SetPoint(0, TPointFlag::Line, -10, far);
    data->SetPoint(1, TPointFlag::Arc, 0, far + far / 1e3);
    data->SetPoint(2, TPointFlag::Line, 10, far);
    data->SetPoint(3, TPointFlag::Line, -10, far);
    data->UpdateSize();
    const TImg image = Draw(32, 32);
    EXPECT_EQ(CountAlpha(image, 1), 0) << far;
  }
}

// The stroke's layer and the fill's mask are kept from one drawing to the
// next; a thread starts with none, so a figure drawn on a new thread shows
// what a fresh layer and mask give.
TEST_F(FigureDrawing, KeptLayerDrawsAsAFreshOne) {
  // A pen 6 wide, with a two-colour radial gradient fill. RefreshTools is called after adding both
  // and before any drawing.
  AddPen(part, 6.0 / 32, 0xC02040C0);
  TObj* paint = new TObj(part, "Paint", kKindPaint, 0);
  auto* fill = paint->GetTypeData<TPaintObjData>();
  fill->FillType = static_cast<std::uint8_t>(TFillType::RadialGradient);
  fill->TwoColors = 1;
  fill->Color = 0xFFFFC000;
  fill->SecondColor = 0xFF00A040;
  data->RefreshTools();
  // A closed five-point outline with an arc at its top, scaled by size.
  auto shape = [&](double size) {
    data->SetPoint(-1, TPointFlag::Delete, 0, 0);
    data->SetPoint(0, TPointFlag::Line, -size, -size / 2);
    data->SetPoint(1, TPointFlag::Arc, 0, -size);
    data->SetPoint(2, TPointFlag::Line, size, -size / 2);
    data->SetPoint(3, TPointFlag::Line, size / 2, size);
    data->SetPoint(4, TPointFlag::Line, -size, -size / 2);
    data->UpdateSize();
  };
  // Each call draws on a thread of its own. The join comes before returning, so image is set by
  // then.
  auto drawOnNewThread = [&](double size, int w, int h) {
    std::unique_ptr<TImg> image;
    std::thread([&] {
      shape(size);
      image = std::make_unique<TImg>(Draw(w, h));
    }).join();
    return image;
  };
  auto same = [](const TImg& a, const TImg& b) {
    return a.Width == b.Width && a.Height == b.Height &&
           std::memcmp(a.Pixels, b.Pixels, sizeof(std::uint32_t) * a.Width * a.Height) == 0;
  };
  const std::unique_ptr<TImg> smallFresh = drawOnNewThread(12, 40, 40);
  const std::unique_ptr<TImg> largeFresh = drawOnNewThread(60, 160, 140);
  // Both references must have drawn something, so the comparisons below are not between empty
  // images.
  ASSERT_GT(CountAlpha(*smallFresh, 255), 100);
  ASSERT_GT(CountAlpha(*largeFresh, 255), 2000);
  // Small, then large (the layer grows), then small again (the large
  // layer is lent for a smaller box and must be clear over it).
  shape(12);
  EXPECT_TRUE(same(Draw(40, 40), *smallFresh));
  shape(60);
  EXPECT_TRUE(same(Draw(160, 140), *largeFresh));
  shape(12);
  EXPECT_TRUE(same(Draw(40, 40), *smallFresh));
  // The layer already grown for the large box draws the large shape again the same as a fresh one.
  shape(60);
  EXPECT_TRUE(same(Draw(160, 140), *largeFresh));
}

}  // namespace
