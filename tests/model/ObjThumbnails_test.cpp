// Thumbnails, icons and the renderings built on the render pass besides the
// board view.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "model/PictureParts.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;

// Size of the part's stream with this suffix, or 0 when it does not exist, so absent and emptied
// streams compare alike.
std::uint32_t StreamSize(TObj* part, const char* suffix) {
  TPFile* file = part->GetPFile();
  const std::string name = part->GetPath() + suffix;
  if (!file->Exists(name)) return 0;
  return static_cast<std::uint32_t>(TVFile(file, name).Size());
}

// Red or blue pixels of a red and blue picture, and other visible ones: the
// mixed colours of smoothing.
struct TColourCount {
  int Own = 0, Other = 0;
};
// Counts exact red or blue pixels as own and any other nonzero value as other. Fully zero pixels
// are background and count for neither.
TColourCount CountColours(const TImg& image) {
  TColourCount count;
  // The pixel count is formed in 64 bits, so the product of a large width and height cannot
  // overflow int.
  for (std::int64_t i = 0; i < std::int64_t{image.Width} * image.Height; ++i) {
    if (image.Pixels[i] == kRed || image.Pixels[i] == kBlue)
      ++count.Own;
    else if (image.Pixels[i] != 0)
      ++count.Other;
  }
  return count;
}

// Clears before writing, so a shorter write leaves no tail of an older stream.
void PutStream(TObj* part, const char* suffix, const std::vector<std::uint8_t>& bytes) {
  TVFile stream(part->GetPFile(), part->GetPath() + suffix);
  stream.Clear();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

class ObjThumbnails : public ::testing::Test {
 protected:
  // Adds through the shared TPictureParts a picture part of the given box, every pixel one colour.
  TObj* Solid(TObj* parent, const char* name, int w, int h, std::uint32_t colour) {
    return pictures.Add(parent, name, kKindImage, w, h, [colour](int, int) { return colour; });
  }

  TFileM fileM{64};
  // Only parts with type data are painted.
  TKindWithTypeData images{kKindImage};
  TPictureParts pictures;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
};

}  // namespace

TEST_F(ObjThumbnails, FittedBoardWithItsDrawingLayer) {
  root->Width = 200, root->Height = 100;
  Solid(root.get(), "sheet", 200, 100, kRed);
  // A drawing whose top row is an opaque blue line.
  std::vector<std::uint8_t> layer((100 + 2) * 200, 0);
  for (int x = 0; x < 200; ++x) layer[x] = 0xF0;
  // The layer is encoded into the board's container as the drawing of page 0, at the board's 200 x
  // 100 size.
  EncodeDrawData(*root->GetPFile(), 0, 200, 100, layer.data());

  TImg img(64, 64);
  root->DrawFitted(img, -1);

  // Scale 0.32: the board covers 64 x 32 around the centre, and so does its drawing.
  EXPECT_EQ(GetImagePixel(img, 0, -17), 0u);
  // 64 / 200 = 0.32, and 100 * 0.32 gives 32 rows, -16 to 15. Row -16 holds the blue line drawn
  // over the red sheet, while rows -17 and 16 stay empty.
  EXPECT_EQ(GetImagePixel(img, 0, -16), kBlue);
  EXPECT_EQ(GetImagePixel(img, 0, -15), kRed);
  // (31, 15) is the bottom-right pixel of the fitted board, still inside it.
  EXPECT_EQ(GetImagePixel(img, 31, 15), kRed);
  EXPECT_EQ(GetImagePixel(img, 0, 16), 0u);

  // A part, not a board: no drawing layer.
  TImg part(64, 64);
  root->Children[0]->DrawFitted(part, -1);
  // Drawn alone, the part shows red at row -16 where the board showed its blue drawing. Only the
  // colour bits are compared, not the alpha byte.
  EXPECT_EQ(GetImagePixel(part, 0, -16) & 0x00FFFFFF, 0xFF0000u);
}

TEST_F(ObjThumbnails, FittedPartWithoutExtentStaysEmpty) {
  TObj* empty = Solid(root.get(), "empty", 0, 0, kRed);
  TImg img(16, 16);
  empty->DrawFitted(img, -1);
  // A 0 x 0 part leaves the image empty.
  EXPECT_EQ(GetImagePixel(img, 0, 0), 0u);
}

TEST_F(ObjThumbnails, IconIsStoredUntilThePartChanges) {
  TObj* part = Solid(root.get(), "part", 64, 32, kRed);
  TImg first(32, 32);
  // DrawIcon returns false when it rendered the icon itself. The rendering is stored as 32 * 32 *
  // 4 = 4096 raw bytes, and the icon flag is cleared while the content flag stays.
  EXPECT_FALSE(part->DrawIcon(first, true));
  EXPECT_EQ(StreamSize(part, "!Icon"), 32u * 32 * 4);
  EXPECT_EQ(part->ChangeFlags & (kChangedIcon | kChangedContent), kChangedContent);
  EXPECT_EQ(GetImagePixel(first, 0, -9), 0u);
  // A 64 x 32 part fits a 32-pixel icon at 0.5 and covers rows -8 to 7, so row -9 is empty and row
  // -7 is red.
  EXPECT_EQ(GetImagePixel(first, 0, -7), kRed);

  // The stored icon is shown even though the picture changed meanwhile.
  TPictureParts::PictureOf(part)->Fill(kBlue);
  TImg second(32, 32);
  // true means the stored icon was shown: the old red rendering, not the new blue fill.
  EXPECT_TRUE(part->DrawIcon(second, true));
  EXPECT_EQ(GetImagePixel(second, 0, 0), kRed);

  part->SetChangeFlags(part->ChangeFlags | kChangedIcon);
  TImg third(32, 32);
  // Setting the icon flag makes the next call render again, now in blue.
  EXPECT_FALSE(part->DrawIcon(third, true));
  EXPECT_EQ(GetImagePixel(third, 0, 0), kBlue);

  // Another size renders and stores nothing.
  part->SetChangeFlags(part->ChangeFlags | kChangedIcon);
  TImg large(64, 64);
  EXPECT_FALSE(part->DrawIcon(large, true));
  // A 64 x 64 request differs from the stored size: it renders, stores nothing, and leaves the
  // icon flag set.
  EXPECT_EQ(part->ChangeFlags & kChangedIcon, kChangedIcon);

  part->ClearIconCache();
  // ClearIconCache empties the stored icon stream.
  EXPECT_EQ(StreamSize(part, "!Icon"), 0u);
}

TEST_F(ObjThumbnails, UserIconWinsAndDamagedOnesDoNoHarm) {
  TObj* part = Solid(root.get(), "part", 64, 32, kRed);
  // Read as a little-endian word, FF 00 00 FF gives 0xFF0000FF, kBlue, and that single pixel fills
  // the whole icon.
  PutStream(part, "!UserIcon", {0xFF, 0x00, 0x00, 0xFF});  // one colour: blue
  TImg icon(32, 32);
  EXPECT_TRUE(part->DrawIcon(icon, true));
  EXPECT_EQ(GetImagePixel(icon, -16, -16), kBlue);
  EXPECT_EQ(GetImagePixel(icon, 15, 15), kBlue);
  // The user icon is drawn without leaving a raw stream attached to the image.
  EXPECT_EQ(icon.RawStream, nullptr);

  // Ten bytes: a cut-off pixel stream reads what it holds, the rest empty.
  PutStream(part, "!UserIcon", {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 1, 2});
  TImg cut(32, 32);
  EXPECT_TRUE(part->DrawIcon(cut, true));
  // Bytes 00 00 FF FF read as 0xFFFF0000 (red) and 00 FF 00 FF as 0xFF00FF00 (green). The two
  // leftover bytes make no pixel, so (0, 0), far past the second pixel, stays 0.
  EXPECT_EQ(GetImagePixel(cut, -16, -16), kRed);
  EXPECT_EQ(GetImagePixel(cut, -15, -16), kGreen);
  EXPECT_EQ(GetImagePixel(cut, 0, 0), 0u);
}

TEST_F(ObjThumbnails, IconLeavesOutPartsThatOnlyShowInTheirParent) {
  TObj* holder = Solid(root.get(), "holder", 32, 32, kRed);
  TObj* local = Solid(holder, "local", 8, 8, kBlue);
  // A part marked Local and Clip appears in the holder's icon only when DrawIcon's second argument
  // is true.
  local->Local = local->Clip = 1;
  for (bool all : {false, true}) {
    // The icon flag is set each round so the icon is rendered again rather than read from the
    // stored one.
    holder->SetChangeFlags(holder->ChangeFlags | kChangedIcon);
    TImg icon(32, 32);
    holder->DrawIcon(icon, all);
    EXPECT_EQ(GetImagePixel(icon, 0, 0), all ? kBlue : kRed) << all;
  }
}

TEST_F(ObjThumbnails, InfoIconShowsTheBoardColourBehindThePart) {
  root->GetPFile()->Header[2320] = 0x12;  // colour 0x00345612 (red in the low byte)
  root->GetPFile()->Header[2321] = 0x56;
  root->GetPFile()->Header[2322] = 0x34;
  TObj* part = Solid(root.get(), "part", 64, 16, kRed);
  TImg icon(32, 32);
  part->DrawInfoIcon(icon);
  // The 64 x 16 part covers only rows -4 to 3 of the 32-pixel icon. Row -15 shows the board colour
  // made opaque and the centre shows the part, and the info icon is not stored.
  EXPECT_EQ(GetImagePixel(icon, 0, -15), 0xFF345612u);
  EXPECT_EQ(GetImagePixel(icon, 0, 0), kRed);
  EXPECT_EQ(StreamSize(part, "!Icon"), 0u);
  TImg board(32, 32);
  root->DrawInfoIcon(board);
  // For the board itself, the whole info icon is the board colour.
  EXPECT_EQ(GetImagePixel(board, 0, 0), 0xFF345612u);
}

TEST_F(ObjThumbnails, ExportShowsTheExportViewEnlarged) {
  root->Width = 400, root->Height = 300;
  Solid(root.get(), "middle", 10, 10, kRed);
  TRecordingRunEngine engine;
  engine.ExportView = {0.25, 0.25, 0.75, 0.75};
  TImg img(400, 300);
  // The export view takes the middle half on each axis, 200 x 150 of the 400 x 300 board, onto a
  // 400 x 300 image. Everything is doubled, so the 10 x 10 part covers -10 to 9 on each axis.
  root->DrawForExport(img, 1, 1);
  // The image bounds are centred on the board origin.
  EXPECT_EQ(img.Bounds, (TRect{-200, -150, 200, 150}));
  EXPECT_EQ(GetImagePixel(img, -9, -9), kRed);
  EXPECT_EQ(GetImagePixel(img, 9, 9), kRed);
  EXPECT_EQ(GetImagePixel(img, 10, 0), 0u);
  EXPECT_EQ(GetImagePixel(img, -11, 0), 0u);

  // A view of no width leaves the whole board.
  (*engine.ExportView)[2] = 0.25;
  TImg whole(400, 300);
  root->DrawForExport(whole, 1, 1);
  // With a zero-width view the board is drawn at scale 1, so the part covers -5 to 4.
  EXPECT_EQ(GetImagePixel(whole, 4, 0), kRed);
  EXPECT_EQ(GetImagePixel(whole, 5, 0), 0u);
}

TEST_F(ObjThumbnails, TilingRepeatsThePartInAGridOfItsBox) {
  TObj* tile = pictures.Add(root.get(), "tile", kKindImage, 64, 64,
                            [](int i, int j) { return 0xFF000000u | static_cast<std::uint32_t>(j << 8 | i); });
  TImg img(TRect{-10, -10, 110, 110});
  img.Fill(kGreen);
  // Pixels outside {0, 0, 100, 100} keep the green fill. Inside, pixel x takes tile column (x +
  // 32) % 64, so a tile's centre sits at 0 and the grid repeats every 64 pixels.
  tile->DrawTiled(img, {0, 0, 100, 100}, -1);
  for (int y = -10; y < 110; ++y) {
    for (int x = -10; x < 110; ++x) {
      const bool inside = x >= 0 && x < 100 && y >= 0 && y < 100;
      const std::uint32_t expected =
          inside ? 0xFF000000u | static_cast<std::uint32_t>((y + 32) % 64 << 8 | (x + 32) % 64) : kGreen;
      ASSERT_EQ(GetImagePixel(img, x, y), expected) << x << " " << y;
    }
  }
  // A rectangle far larger than the image costs only the tiles on the image.
  TImg small(TRect{1000, 1000, 1004, 1004});
  tile->DrawTiled(small, {-2000000000, -2000000000, 2000000000, 2000000000}, -1);
  // At (1000, 1001) the column is 1032 % 64 = 8 and the row is 1033 % 64 = 9, the same grid over a
  // rectangle four billion pixels wide.
  EXPECT_EQ(GetImagePixel(small, 1000, 1001), 0xFF000000u | ((1001 + 32) % 64 << 8 | (1000 + 32) % 64));
}

TEST_F(ObjThumbnails, TransformedDrawingScalesOrTurns) {
  // Red on the left half of the part, blue on the right.
  TObj* part = pictures.Add(root.get(), "part", kKindImage, 20, 10, [](int i, int) { return i < 10 ? kRed : kBlue; });
  struct TCase {
    std::array<double, 6> m;
    int bx, by;  // where the blue half lies
    int rx, ry;
  };
  // Doubled, the 20-pixel-wide part spans -20 to 19, so blue lies at x 10 and red at -10. After
  // the quarter turn, blue moves to y -10.
  const TCase cases[] = {
      {{2, 0, 0, 0, 2, 0}, 10, 0, -10, 0},
      // A quarter turn counterclockwise at scale 2: local x grows upward.
      {{0, 2, 0, -2, 0, 0}, 0, -10, 0, 10},
  };
  for (const TCase& c : cases) {
    TImg img(64, 64);
    part->DrawTransformed(nullptr, img, c.m, -1, TSampling::Smooth);
    EXPECT_EQ(GetImagePixel(img, c.bx, c.by), kBlue);
    EXPECT_EQ(GetImagePixel(img, c.rx, c.ry), kRed);
    // Drawing through the matrix leaves the image's own bounds as they were.
    EXPECT_EQ(img.Bounds, (TRect{-32, -32, 32, 32}));
  }
}

TEST_F(ObjThumbnails, TransformedDrawingSamplesItsPicturesAsAsked) {
  // Single red and blue pixels: smoothing shows as a third colour.
  TObj* part = pictures.Add(root.get(), "part", kKindImage, 20, 20,
                            [](int i, int j) { return (i + j) % 2 ? kBlue : kRed; });
  const struct {
    double scale;
    TSampling sampling;
    bool own;  // only the part's own colours are drawn
  } cases[] = {
      {0.7, TSampling::Nearest, true},
      {1.6, TSampling::Nearest, true},
      {0.7, TSampling::Smooth, false},
      {1.6, TSampling::Smooth, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    TImg img(48, 48);
    part->DrawTransformed(nullptr, img, {c.scale, 0, 0, 0, c.scale, 0}, -1, c.sampling);
    const TColourCount count = CountColours(img);
    // More than 100 visible pixels confirm the part was drawn before the colours are judged.
    EXPECT_GT(count.Own + count.Other, 100);  // the part was drawn
    // Nearest sampling keeps pure red and blue when shrinking and when enlarging. Smooth sampling
    // of alternating pixels gives more mixed pixels than pure ones.
    if (c.own)
      EXPECT_EQ(count.Other, 0);
    else
      EXPECT_GT(count.Other, count.Own);
  }
}

TEST_F(ObjThumbnails, IconOfAPictureIsSmoothed) {
  TObj* part = pictures.Add(root.get(), "part", kKindImage, 48, 48,
                            [](int i, int j) { return (i + j) % 2 ? kBlue : kRed; });
  TImg icon(32, 32);
  // A 48-pixel checkerboard fitted into a 32-pixel icon comes out smoothed, with mixed colours
  // outnumbering pure ones.
  part->DrawIcon(icon, false);
  const TColourCount count = CountColours(icon);
  EXPECT_GT(count.Other, count.Own);
}

TEST_F(ObjThumbnails, SelfExceptAndUpTo) {
  TObj* holder = Solid(root.get(), "holder", 40, 40, kRed);
  TObj* inner = Solid(holder, "inner", 10, 10, kBlue);
  inner->SetX(-10);
  TObj* top = Solid(root.get(), "top", 4, 4, kGreen);
  top->SetX(10);

  TImg self(64, 64);
  holder->DrawSelf(holder, self, -1, 1, 1);
  // DrawSelf paints the holder without its child, so the child's place at -10 shows the holder's
  // red.
  EXPECT_EQ(GetImagePixel(self, -10, 0), kRed);

  const bool sharp = SharpText;
  TImg except(64, 64);
  holder->DrawExcept(holder, except, -1, 1, 1);
  // DrawExcept paints the holder's child but not the holder, so -10 is blue and 10 is empty.
  EXPECT_EQ(GetImagePixel(except, -10, 0), kBlue);
  EXPECT_EQ(GetImagePixel(except, 10, 0), 0u);
  // The global SharpText is back to its earlier value once DrawExcept returns.
  EXPECT_EQ(SharpText, sharp);

  TImg below(64, 64);
  root->DrawUpTo(below, top);
  // DrawUpTo stops before the given part, so the holder shows at 10 where top would lie.
  EXPECT_EQ(GetImagePixel(below, 10, 0), kRed);
  EXPECT_EQ(GetImagePixel(below, -10, 0), kBlue);
  TImg all(64, 64);
  root->DrawUpTo(all, nullptr);
  // With nullptr, every part is drawn, including top's green.
  EXPECT_EQ(GetImagePixel(all, 10, 0), kGreen);
}

TEST_F(ObjThumbnails, PenShowsItsChildrenOnlyInItsOwnIcon) {
  TObj* pen = new TObj(root.get(), "pen", kKindPen, 0);
  pen->Width = pen->Height = 32;
  Solid(pen, "mark", 8, 8, kBlue);
  TImg icon(32, 32);
  pen->DrawIcon(icon, false);
  // The pen's own icon shows its child, while drawing the board leaves the child out.
  EXPECT_EQ(GetImagePixel(icon, 0, 0), kBlue);
  TImg board(32, 32);
  root->Draw(root.get(), board, -1, 1, 1);
  EXPECT_EQ(GetImagePixel(board, 0, 0), 0u);
}

TEST_F(ObjThumbnails, ClearingTheTreeEmptiesEveryStoredIcon) {
  TObj* holder = Solid(root.get(), "holder", 32, 32, kRed);
  TObj* inner = Solid(holder, "inner", 8, 8, kBlue);
  for (TObj* part : {holder, inner}) {
    TImg icon(32, 32);
    part->DrawIcon(icon, true);
    ASSERT_GT(StreamSize(part, "!Icon"), 0u);
  }
  inner->ChangeFlags = 0;
  // ClearIconCacheTree empties the stored icons of the holder and of its nested child, and sets
  // the content flag on the child whose flags were reset to 0.
  root->ClearIconCacheTree();
  EXPECT_EQ(StreamSize(holder, "!Icon"), 0u);
  EXPECT_EQ(StreamSize(inner, "!Icon"), 0u);
  EXPECT_TRUE(inner->ChangeFlags & kChangedContent);
}
