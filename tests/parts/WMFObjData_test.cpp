// Illustration parts: loading a metafile into a box, what turns transparent,
// mirroring, the raster streams through storing and painting, and bakes. A
// stub stands in for the renderer (the real one is tried in qt/).

#include "parts/WMFObjData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/MetafileBytes.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/StubMetafileRenderer.h"
#include "support/TempDir.h"

namespace {

constexpr int kSolid = 0, kNullPen = 5;

// A brush of the colour, no pen, then a rectangle.
TWmfBytes& FilledRect(TWmfBytes& w, int slot, std::uint32_t rgb, int l, int t, int r, int b) {
  // Each call returns w, so the brush is created, selected into the given slot and used by the
  // rectangle in one chain.
  return w.Brush(kSolid, rgb).Select(slot).Rectangle(l, t, r, b);
}

// 100 x 100 units: the left half red.
std::vector<std::uint8_t> LeftHalfRed() {
  TWmfBytes w;
  // The pen is selected into slot 0 so the rectangle is drawn with no outline; the brush goes into
  // slot 1.
  w.Pen(kNullPen, 0, 0).Select(0);
  FilledRect(w, 1, 0xFF0000, 0, 0, 50, 100);
  return w.Bytes(true, 0, 0, 100, 100);
}

class WMFObjDataTest : public ::testing::Test, protected TOnePartBoard<TWMFObjData> {
 protected:
  // Each test starts with one illustration part named W on a 200 x 200 root.
  WMFObjDataTest() {
    MakePart("W", kKindIllustration);
    root->Width = 200, root->Height = 200;
  }
  // Pixels are stored row by row, Width per row.
  std::uint32_t Pixel(const TImg& image, int x, int y) { return image.Pixels[y * image.Width + x]; }
  // The stream suffixes used below are !0 for the metafile bytes as loaded, !2 for the full raster
  // at 4 bytes a pixel, and !1 for the compact raster written by StoreContent.
  std::int64_t StreamSize(const char* suffix) {
    return static_cast<std::int64_t>(StreamBytes(*root->GetPFile(), part->GetPath() + suffix).size());
  }

  TStubMetafileRenderer renderer;
};

// Without a palette the key is white. With a palette it is the lowest number from 1 up that no
// entry's green x 256 + blue takes. {0x000101} takes 257, so 1 stays free. The 299 entries of all
// take 1 to 299, whatever their red, so the key is 300.
TEST(TransparentColour, IsWhiteOrTheFirstNumberNoPaletteEntryTakes) {
  std::vector<std::uint32_t> all;
  for (std::uint32_t k = 1; k < 300; ++k) all.push_back(0xAB0000 | k);
  const struct {
    bool hasPalette;
    std::vector<std::uint32_t> palette;
    std::uint32_t colour;
  } cases[] = {
      {false, {}, 0xFFFFFF},
      {true, {}, 1},
      // Red plays no part: green x 256 + blue of 0x000001 and 0xFF0002 are 1 and 2.
      {true, {0x000001, 0xFF0002}, 3},
      {true, {0x000101}, 1},
      {true, all, 300},
  };
  for (const auto& c : cases) EXPECT_EQ(TWMFObjData::TransparentColour(c.hasPalette, c.palette), c.colour);
}

// The colour set in renderer.Left is what lands on pixel (2,2) of the 10 x 4 box, and (7,2) is
// never painted. Without a palette only pure white becomes 0, and a partly covered pixel comes out
// opaque. With the palette, white stays and 0x000003, the first free number, becomes 0.
TEST_F(WMFObjDataTest, UnpaintedPixelsAndTheTransparentColourGoEveryOtherColourStays) {
  const std::vector<std::uint8_t> plain = LeftHalfRed();
  TWmfBytes keyed;
  keyed.Palette({0x000001, 0x000002});
  const std::vector<std::uint8_t> withPalette = keyed.Bytes(true, 0, 0, 100, 100);
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    std::uint32_t painted, shown;
  } cases[] = {
      {"white", plain, 0xFFFFFFFFu, 0},
      {"cyan", plain, 0xFF00FFFFu, 0xFF00FFFFu},
      {"pale", plain, 0xFFF0FFFFu, 0xFFF0FFFFu},
      {"half covered", plain, 0x80123456u, 0xFF123456u},
      {"palette's white", withPalette, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"palette's key", withPalette, 0xFF000003u, 0},
      {"palette entry", withPalette, 0xFF000001u, 0xFF000001u},
  };
  for (const auto& c : cases) {
    renderer.Left = c.painted;
    ASSERT_TRUE(data->LoadMetafileBytes(c.bytes, 10, 4)) << c.name;
    const std::unique_ptr<TImg> image = data->GetImage();
    EXPECT_EQ(Pixel(*image, 2, 2), c.shown) << c.name;
    EXPECT_EQ(Pixel(*image, 7, 2), 0u) << c.name << ": unpainted";
  }
  // A metafile the renderer cannot draw shows nothing.
  renderer.Fails = true;
  // The load still succeeds when the renderer fails; only the raster stays empty.
  ASSERT_TRUE(data->LoadMetafileBytes(plain, 10, 4));
  const std::unique_ptr<TImg> image = data->GetImage();
  EXPECT_EQ(Pixel(*image, 2, 2), 0u);
}

// This metafile's own size is 96 x 48. A side over 10000 is cut to 10000, as 20000 x 5 becomes
// 10000 x 5. If either side given is zero or negative, the own size is used. The !2 stream follows
// the box: 10000 x 5 x 4 = 200000 bytes.
TEST_F(WMFObjDataTest, TheBoxIsCutToTheLargestSideOrTakesTheMetafilesOwnSize) {
  const std::vector<std::uint8_t> bytes = TWmfBytes().Bytes(true, 0, 0, 1440, 720, 1440);
  const struct {
    int width, height, boxWidth, boxHeight;
  } cases[] = {{20000, 5, 10000, 5}, {0, 0, 96, 48}, {0, 33, 96, 48}, {30, 20000, 30, 10000}, {-4, 9, 96, 48}};
  for (const auto& c : cases) {
    ASSERT_TRUE(data->LoadMetafileBytes(bytes, c.width, c.height));
    EXPECT_EQ(part->Width, c.boxWidth) << c.width << " x " << c.height;
    EXPECT_EQ(part->Height, c.boxHeight) << c.width << " x " << c.height;
    EXPECT_EQ(StreamSize("!2"), std::int64_t{c.boxWidth} * c.boxHeight * 4);
    EXPECT_EQ(renderer.LastWidth, c.boxWidth);
    EXPECT_EQ(renderer.LastHeight, c.boxHeight);
    EXPECT_EQ(renderer.LastKind, TMetafileKind::Windows);
  }
  EXPECT_EQ(StreamBytes(*root->GetPFile(), part->GetPath() + "!0"), bytes);
  // An own size past the largest side, or of nothing, is cut as well.
  ASSERT_TRUE(data->LoadMetafileBytes(TWmfBytes().Bytes(true, 0, 0, 30000, 5), 0, 0));
  EXPECT_EQ(part->Width, 10000);
  EXPECT_EQ(part->Height, 5);
  ASSERT_TRUE(data->LoadMetafileBytes(TWmfBytes().Bytes(false, 0, 0, 0, 0), 0, 0));
  EXPECT_EQ(part->Width, 2);
  EXPECT_EQ(part->Height, 2);
}

// A file that is not a metafile, or one that is missing, makes the load return false. The earlier
// 8 x 4 load keeps its width, its metafile stream and its 8 x 4 x 4 = 128 raster bytes.
TEST_F(WMFObjDataTest, WhatIsNoMetafileChangesNothing) {
  ASSERT_TRUE(data->LoadMetafileBytes(LeftHalfRed(), 8, 4));
  TTempDir dir;
  const std::string path = dir.File("not.wmf");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("plain text", f);
    std::fclose(f);
  }
  EXPECT_FALSE(data->LoadMetafile(path, 30, 30));
  EXPECT_FALSE(data->LoadMetafile(dir.File("missing.emf"), 30, 30));
  EXPECT_EQ(part->Width, 8);
  EXPECT_EQ(StreamBytes(*root->GetPFile(), part->GetPath() + "!0"), LeftHalfRed());
  EXPECT_EQ(StreamSize("!2"), 8 * 4 * 4);
}

// With no file name, the clipboard's types are tried in turn. Its image/x-emf entry holds no
// metafile and is passed over, and the WMF is taken at its own width of 100. An empty clipboard
// makes the load fail.
TEST_F(WMFObjDataTest, WithoutAFileNameTheClipboardsMetafileIsTaken) {
  TRecordingDesktop desktop;
  // A type that holds no metafile is passed over for the next one.
  desktop.clipboard["image/x-emf"] = "not a metafile";
  const std::vector<std::uint8_t> bytes = LeftHalfRed();
  desktop.clipboard["image/x-wmf"] = std::string(bytes.begin(), bytes.end());
  ASSERT_TRUE(data->LoadMetafile("", 0, 0));
  EXPECT_EQ(StreamBytes(*root->GetPFile(), part->GetPath() + "!0"), bytes);
  EXPECT_EQ(part->Width, 100);
  desktop.clipboard.clear();
  EXPECT_FALSE(data->LoadMetafile("", 0, 0));
}

// ToggleMirror clears every other bit of KindOption, so 0x0103 becomes 0x10. The reload then shows
// the left-half red on the right.
TEST_F(WMFObjDataTest, MirroringKeepsOnlyItsBitsAndFlipsTheRaster) {
  part->KindOption = 0x0103;
  data->ToggleMirror(true, false);
  EXPECT_EQ(part->KindOption, 0x10);
  ASSERT_TRUE(data->LoadMetafileBytes(LeftHalfRed(), 8, 4));
  std::unique_ptr<TImg> image = data->GetImage();
  EXPECT_EQ(Pixel(*image, 1, 1), 0u);
  EXPECT_EQ(Pixel(*image, 6, 1), kRed);
  // This call leaves only 0x20, the vertical bit, as the new TWMFObjData below reads it.
  // RenderRaster is needed before GetImage shows the red back on the left.
  data->ToggleMirror(true, true);
  EXPECT_EQ(part->KindOption, 0x20);
  data->RenderRaster();
  image = data->GetImage();
  EXPECT_EQ(Pixel(*image, 1, 1), kRed);
  // A new type data takes the bits from the part.
  TWMFObjData again(part);
  EXPECT_FALSE(again.MirrorHorizontal);
  EXPECT_TRUE(again.MirrorVertical);
}

// StoreContent empties !2 and writes !1. Overwriting !0 with three bytes proves the paint does not
// replay the metafile: the renderer's call count stays the same, and !2 is rebuilt from !1 at 8 x
// 4 x 4 bytes.
TEST_F(WMFObjDataTest, AfterAStoreThePaintRebuildsTheCacheFromTheCompactRaster) {
  ASSERT_TRUE(data->LoadMetafileBytes(LeftHalfRed(), 8, 4));
  std::vector<std::string> names;
  data->StoreContent(90, names);
  EXPECT_EQ(StreamSize("!2"), 0);
  EXPECT_GT(StreamSize("!1"), 0);
  // Playing the metafile now would draw nothing.
  PutBytes(*root->GetPFile(), part->GetPath() + "!0", {1, 2, 3});
  const int played = renderer.Calls;
  // The target spans -4..4 by -2..2, the part's 8 x 4, so pixel (1,1) falls in the red half.
  TImg target(TRect{-4, -2, 4, 2});
  target.Fill(0);
  data->Paint(target, target.Bounds, TPartTransform{}, 255);
  EXPECT_EQ(renderer.Calls, played);
  EXPECT_EQ(StreamSize("!2"), 8 * 4 * 4);
  EXPECT_EQ(Pixel(target, 1, 1), kRed);
  EXPECT_EQ(Pixel(target, 6, 1), 0u);
}

// StorePixels replaces what GetImage returns until MarkChanged sets NeedsRender. The next GetImage
// then renders again, which clears both the flag and the blue.
TEST_F(WMFObjDataTest, StoredPixelsShowUntilTheNextRendering) {
  ASSERT_TRUE(data->LoadMetafileBytes(LeftHalfRed(), 8, 4));
  std::unique_ptr<TImg> image = data->GetImage();
  image->Fill(kBlue);
  data->StorePixels(*image);
  EXPECT_EQ(Pixel(*data->GetImage(), 6, 1), kBlue);
  data->MarkChanged(nullptr);
  EXPECT_TRUE(data->NeedsRender);
  EXPECT_EQ(Pixel(*data->GetImage(), 6, 1), 0u);
  EXPECT_FALSE(data->NeedsRender);
}

TEST_F(WMFObjDataTest, AChangeFromLiveSharingShowsAsItCame) {
  TRecordingShareHost share;
  TObj source(nullptr, "RecForRecive", kKindControl, 0);
  share.Source = &source;
  // A change that comes from the share source is neither rendered nor passed on.
  data->MarkChanged(&source);
  EXPECT_FALSE(data->NeedsRender);
  EXPECT_TRUE(share.Changed.empty());
  // Any other change is rendered and goes to the boards shared with.
  data->MarkChanged(nullptr);
  EXPECT_TRUE(data->NeedsRender);
  EXPECT_EQ(share.Changed, std::vector<TObj*>{part});
}

// Baking ScaleX -2 doubles the width to 16 and leaves the scale at 1. It turns on the horizontal
// mirror instead, so the red half now ends at x 14.
TEST_F(WMFObjDataTest, BakingANegativeScaleMirrorsTheRaster) {
  ASSERT_TRUE(data->LoadMetafileBytes(LeftHalfRed(), 8, 4));
  part->ScaleX = -2;
  part->BakeTransform(true, nullptr);
  EXPECT_EQ(part->Width, 16);
  EXPECT_EQ(part->ScaleX, 1);
  EXPECT_TRUE(data->MirrorHorizontal);
  EXPECT_EQ(part->KindOption, 0x10);
  const std::unique_ptr<TImg> image = data->GetImage();
  ASSERT_EQ(image->Width, 16);
  EXPECT_EQ(Pixel(*image, 14, 1), kRed);
  EXPECT_EQ(Pixel(*image, 1, 1), 0u);
}

// SetSize only marks the raster. The next GetImage renders at 20 x 10, with red up to x 9, and
// rewrites !2 at 20 x 10 x 4 = 800 bytes.
TEST_F(WMFObjDataTest, AResizedBoxIsRenderedAtItsNewSizeWhenNextShown) {
  ASSERT_TRUE(data->LoadMetafileBytes(LeftHalfRed(), 8, 4));
  part->SetSize(20, 10, nullptr);
  const std::unique_ptr<TImg> image = data->GetImage();
  ASSERT_EQ(image->Width, 20);
  EXPECT_EQ(Pixel(*image, 8, 5), kRed);
  EXPECT_EQ(Pixel(*image, 12, 5), 0u);
  EXPECT_EQ(StreamSize("!2"), 20 * 10 * 4);
}

}  // namespace
