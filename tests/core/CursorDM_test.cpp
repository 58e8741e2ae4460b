/*
 * Checks that TCursorDM loads cursor pictures and the share icon strip from an art folder.
 * Pictures are read lazily, kept once read, and replaced by a fallback when a file is missing or
 * damaged. Helpers write PNG files into a fresh temporary folder for each fixture test, and the
 * module is built over that folder. Further tests cover the icon copy variants, DecodeArtPicture's
 * strict checks on size and header, and how the art folder is found from the program's path.
 */
#include "core/CursorDM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ArtPicture.h"
#include "core/Img.h"
#include "core/Png.h"
#include "platform/ScreenCursors.h"
#include "support/TempDir.h"

namespace {

// Opaque colours with alpha in the top byte, as the decoded pictures hold them.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;

// If encoding fails, the test is marked failed but the bytes are still returned, so later steps
// run on whatever was produced.
std::vector<uint8_t> PngBytes(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodePng(pixels.data(), width, height, width, true, bytes));
  return bytes;
}

// Creates cursors/ or icons/ first, since the temporary folder starts empty.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Cursor ids count from kFirstCursorId, so the id's offset selects its entry in kCursorArt.
std::string CursorFile(const std::string& folder, int id) {
  return folder + "/cursors/" + kCursorArt[id - kFirstCursorId].Name + ".png";
}

// A strip of 34 icons: icon i is white with a black 8 x 8 square at (4, 4)
// holding one white pixel at (7, 7), and a red pixel at (i % 32, 20).
std::vector<uint32_t> TestStrip() {
  // Icon i occupies columns i * s to i * s + s - 1 of a strip w wide. With 32-pixel icons, icon
  // 17's red pixel sits at strip x = 17 * 32 + 17 = 561, y = 20.
  constexpr int s = kShareIconSize, w = s * kShareIconCount;
  std::vector<uint32_t> strip(static_cast<size_t>(w) * s, kWhite);
  for (int i = 0; i < kShareIconCount; ++i) {
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x) strip[y * w + i * s + x] = kBlack;
    strip[7 * w + i * s + 7] = kWhite;
    strip[20 * w + i * s + i % s] = kRed;
  }
  return strip;
}

// Each test gets its own empty folder; real cursors are only present after CopyRealCursors.
class CursorDMTest : public ::testing::Test {
 protected:
  // An art folder holding every cursor of the real artwork and the test strip.
  void CopyRealCursors() {
    std::filesystem::copy(TCursorDM::DefaultArtFolder() + "/cursors", folder.Path + "/cursors");
  }
  void WriteStrip(const std::vector<uint32_t>& strip, int width) {
    WriteBytes(folder.Path + "/icons/share.png", PngBytes(strip, width, kShareIconSize));
  }
  // Pixels are stored row-major, Width per row.
  uint32_t At(const TImg& image, int x, int y) { return image.Pixels[y * image.Width + x]; }

  TTempDir folder;
};

// The default-built module reads the real art folder. Each visible cursor must show both opaque
// black and opaque white, so it can be seen on dark and light backgrounds.
TEST_F(CursorDMTest, EveryCursorOfTheArtworkLoadsWithItsHotSpotAndShowsOnDarkAndLight) {
  TCursorDM module;
  for (int id = kFirstCursorId; id < kEndCursorId; ++id) {
    const TCursorArt& art = kCursorArt[id - kFirstCursorId];
    const TCursorPicture* cursor = FindScreenCursor(id);
    ASSERT_NE(cursor, nullptr) << art.Name;
    ASSERT_TRUE(cursor->HasPicture()) << art.Name;
    EXPECT_EQ(cursor->Width, 32);
    EXPECT_EQ(cursor->Height, 32);
    EXPECT_EQ(cursor->HotX, art.HotX) << art.Name;
    EXPECT_EQ(cursor->HotY, art.HotY) << art.Name;
    EXPECT_TRUE(cursor->HotX >= 0 && cursor->HotX < 32 && cursor->HotY >= 0 && cursor->HotY < 32) << art.Name;
    int dark = 0, light = 0;
    for (uint32_t pixel : cursor->Pixels) {
      // Fully transparent pixels are left out of both counts.
      if (pixel >> 24 == 0) continue;
      if ((pixel & 0xFFFFFF) == 0) ++dark;
      else if ((pixel & 0xFFFFFF) == 0xFFFFFF) ++light;
    }
    if (id == CURHIDE) {
      EXPECT_EQ(dark + light, 0) << "the hidden cursor shows nothing";
    } else {
      EXPECT_GT(dark, 0) << art.Name;
      EXPECT_GT(light, 0) << art.Name;
    }
  }
  // Building the module makes it the one the global CursorDM points to.
  EXPECT_EQ(CursorDM, &module);
}

// Five kinds of failure are checked: a missing file, a truncated one, a PNG of the wrong size,
// bytes that are no PNG and a folder in place of a file. Each still yields a cursor, just without
// a picture, and every other cursor loads.
TEST_F(CursorDMTest, MissingOrDamagedCursorPicturesGiveTheArrowAndTheRestLoad) {
  CopyRealCursors();
  std::filesystem::remove(CursorFile(folder.Path, CURDEF));
  std::vector<uint8_t> good;
  {
    std::ifstream in(CursorFile(folder.Path, CURPN), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  WriteBytes(CursorFile(folder.Path, CURPN), {good.begin(), good.begin() + good.size() / 2});  // cut short
  WriteBytes(CursorFile(folder.Path, CURZOOM), PngBytes(std::vector<uint32_t>(64 * 64, kBlack), 64, 64));
  WriteBytes(CursorFile(folder.Path, CURHIDE), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  std::filesystem::remove(CursorFile(folder.Path, CURTMERAW));
  std::filesystem::create_directory(CursorFile(folder.Path, CURTMERAW));  // not a file at all

  // The module is built only after the damage, so it meets each broken file.
  TCursorDM module(folder.Path);
  for (int id = kFirstCursorId; id < kEndCursorId; ++id) {
    const TCursorPicture* cursor = FindScreenCursor(id);
    ASSERT_NE(cursor, nullptr) << "no id is left empty: " << id;
    const bool broken = id == CURDEF || id == CURPN || id == CURZOOM || id == CURHIDE || id == CURTMERAW;
    EXPECT_EQ(cursor->HasPicture(), !broken) << kCursorArt[id - kFirstCursorId].Name;
  }
}

// A cursor's picture is read when the cursor is first asked for, not as the
// module is made, and only once.
TEST_F(CursorDMTest, ACursorPictureIsReadWhenFirstAskedForAndKept) {
  // The module exists before the file is written, so the picture can only come from a read made at
  // the first request.
  TCursorDM module(folder.Path);
  std::vector<uint32_t> pixels(32 * 32, kBlack);
  pixels[0] = kRed;
  WriteBytes(CursorFile(folder.Path, CURPN), PngBytes(pixels, 32, 32));
  const TCursorPicture* cursor = FindScreenCursor(CURPN);
  ASSERT_NE(cursor, nullptr);
  ASSERT_TRUE(cursor->HasPicture());
  EXPECT_EQ(cursor->Pixels[0], kRed);
  EXPECT_EQ(cursor->HotX, kCursorArt[CURPN - kFirstCursorId].HotX);
  // Once the file is removed, a second request can only succeed from the kept copy.
  std::filesystem::remove(CursorFile(folder.Path, CURPN));
  const TCursorPicture* again = FindScreenCursor(CURPN);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Pixels, pixels);
}

// The share icons are read from their strip by the first copy, not as the
// module is made.
TEST_F(CursorDMTest, TheIconsAreReadWhenFirstCopied) {
  TCursorDM module(folder.Path);
  WriteStrip(TestStrip(), kShareIconSize * kShareIconCount);
  TImg target(32, 32);
  module.CopyShareIcon(17, target);
  EXPECT_EQ(At(target, 17, 20), kRed);
  EXPECT_EQ(At(target, 5, 5), kBlack);
}

TEST_F(CursorDMTest, IconsComeFromTheStripOpaque) {
  std::vector<uint32_t> strip = TestStrip();
  // The alpha in the file is ignored and forced opaque on copy, as the last check shows.
  strip[0] = 0x00123456;  // transparent in the file, opaque as an icon
  WriteStrip(strip, kShareIconSize * kShareIconCount);
  TCursorDM module(folder.Path);
  TImg target(32, 32);
  // Covers the first, a middle and the last icon of the strip.
  for (int n : {0, 17, 33}) {
    module.CopyShareIcon(n, target);
    EXPECT_EQ(At(target, n % 32, 20), kRed) << n;
    EXPECT_EQ(At(target, 5, 5), kBlack);
    EXPECT_EQ(At(target, 31, 31), kWhite);
  }
  module.CopyShareIcon(0, target);
  EXPECT_EQ(At(target, 0, 0), 0xFF123456u);
}

TEST_F(CursorDMTest, KeyedCopiesMakeTheKeyTransparentInTheirOwnWay) {
  WriteStrip(TestStrip(), kShareIconSize * kShareIconCount);
  TCursorDM module(folder.Path);

  // The keyed copy turns every white pixel transparent but keeps its colour bits (0x00FFFFFF).
  TImg keyed(32, 32);
  module.CopyShareIconKeyed(3, keyed);
  EXPECT_EQ(At(keyed, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(At(keyed, 7, 7), 0x00FFFFFFu) << "white inside the picture goes too";
  EXPECT_EQ(At(keyed, 5, 5), kBlack);
  EXPECT_EQ(At(keyed, 3, 20), kRed);

  TImg doubled(64, 64);
  // The 2x copy makes each source pixel a 2 x 2 block. The black square at 4 to 11 becomes 8 to
  // 23, the white pixel (7, 7) becomes 14 to 15, and the red (3, 20) becomes (6 to 7, 40 to 41).
  module.CopyShareIcon2x(3, doubled);
  struct TPixel {
    int x, y;
    uint32_t expected;
  };
  const TPixel blocks[] = {{8, 8, kBlack},  {9, 9, kBlack}, {14, 14, kWhite}, {15, 15, kWhite}, {16, 16, kBlack},
                           {6, 40, kRed},   {7, 41, kRed},  {8, 40, kWhite},  {63, 63, kWhite}};
  for (const TPixel& p : blocks) EXPECT_EQ(At(doubled, p.x, p.y), p.expected) << p.x << "," << p.y;

  // Unlike the keyed 32-pixel copy, matching pixels here become 0 outright.
  module.CopyShareIcon2xKeyed(3, doubled, 0xFFFFFFFFu);
  EXPECT_EQ(At(doubled, 0, 0), 0u);
  EXPECT_EQ(At(doubled, 15, 15), 0u);
  EXPECT_EQ(At(doubled, 8, 8), kBlack);
  EXPECT_EQ(At(doubled, 6, 40), kRed);
  // Only the colour counts: a key of another alpha still matches.
  module.CopyShareIcon2xKeyed(3, doubled, 0x00FF0000u);
  EXPECT_EQ(At(doubled, 6, 40), 0u);
  EXPECT_EQ(At(doubled, 0, 0), kWhite);
}

// Plain and keyed copies need a 32 x 32 target and 2x copies a 64 x 64 one. Any other size, or an
// index outside 0 to kShareIconCount - 1, leaves the target as it was.
TEST_F(CursorDMTest, CopiesLeaveTargetsOfOtherSizesAndUnknownIconsAlone) {
  WriteStrip(TestStrip(), kShareIconSize * kShareIconCount);
  TCursorDM module(folder.Path);
  TImg small(31, 32), big(64, 64), icon(32, 32), empty(0, 0);
  small.Fill(0x11111111);
  big.Fill(0x11111111);
  icon.Fill(0x11111111);
  module.CopyShareIcon(0, small);
  module.CopyShareIcon(0, big);
  module.CopyShareIconKeyed(0, big);
  module.CopyShareIcon2x(0, icon);
  module.CopyShareIcon2xKeyed(0, icon, kWhite);
  module.CopyShareIcon(0, empty);
  for (int n : {-1, kShareIconCount, 1 << 30}) {
    module.CopyShareIcon(n, icon);
    module.CopyShareIcon2x(n, big);
  }
  EXPECT_EQ(At(small, 0, 0), 0x11111111u);
  EXPECT_EQ(At(big, 63, 63), 0x11111111u);
  EXPECT_EQ(At(icon, 31, 31), 0x11111111u);

  // After DataModuleDestroy no icon is copied until DataModuleCreate loads them again.
  module.DataModuleDestroy();
  module.CopyShareIcon(0, icon);
  EXPECT_EQ(At(icon, 0, 0), 0x11111111u) << "no icons after they were freed";
  module.DataModuleCreate();
  module.CopyShareIcon(0, icon);
  EXPECT_EQ(At(icon, 0, 0), kWhite);
}

TEST_F(CursorDMTest, AStripThatCannotBeReadGivesCrossedOutIcons) {
  // 0: missing; 1: a strip one icon short; 2: the right strip cut short.
  for (int variant = 0; variant < 3; ++variant) {
    // The variants share one folder, so variant 2 overwrites the strip that variant 1 wrote.
    if (variant == 1) WriteStrip(std::vector<uint32_t>(32 * 33 * 32, kWhite), 32 * 33);
    if (variant == 2) {
      std::vector<uint8_t> cut = PngBytes(TestStrip(), kShareIconSize * kShareIconCount, 32);
      cut.resize(cut.size() * 3 / 4);
      WriteBytes(folder.Path + "/icons/share.png", cut);
    }
    TCursorDM module(folder.Path);
    TImg icon(32, 32);
    for (int n : {0, 33}) {
      module.CopyShareIcon(n, icon);
      // Every unreadable strip gives the same fallback: dark at (0, 0) and (16, 16), light at (20,
      // 10), for the first and last icon alike.
      EXPECT_EQ(At(icon, 0, 0), 0xFF606060u) << variant;
      EXPECT_EQ(At(icon, 16, 16), 0xFF606060u) << variant;
      EXPECT_EQ(At(icon, 20, 10), 0xFFE0E0E0u) << variant;
    }
  }
}

// Checks pixels of the real artwork: pen icons 0 to 8 hold red and paint icons 13 to 18 hold green
// at fixed spots, while the pointer icons 25 to 28 come out with a transparent corner.
TEST_F(CursorDMTest, ThePenAndPaintIconsCarryTheKeysTheirPartsRecolour) {
  TCursorDM module;
  TImg icon(32, 32);
  for (int n = 0; n <= 8; ++n) {
    module.CopyShareIcon(n, icon);
    EXPECT_EQ(At(icon, 12, 20), kRed) << "pen icon " << n;
    EXPECT_EQ(At(icon, 0, 31), kWhite) << "pen icon " << n;
  }
  for (int n = 13; n <= 18; ++n) {
    module.CopyShareIcon(n, icon);
    EXPECT_EQ(At(icon, 8, 15), 0xFF00FF00u) << "paint icon " << n;
    EXPECT_EQ(At(icon, 0, 0), kWhite) << "paint icon " << n;
  }
  for (int n = 25; n <= 28; ++n) {
    module.CopyShareIconKeyed(n, icon);
    EXPECT_EQ(At(icon, 31, 31), 0x00FFFFFFu) << "pointer icon " << n;
  }
}

TEST(ArtPicture, OnlyAPngOfTheAskedSizeIsDecoded) {
  const std::vector<uint8_t> good = PngBytes(std::vector<uint32_t>(32 * 32, kBlack), 32, 32);
  std::vector<uint8_t> huge = good;
  // In a PNG, byte 16 is the top byte of the first chunk's width, right after the 8-byte
  // signature, the 4-byte length and the 4-byte type.
  huge[16] = 0x7F;  // the header claims a width of about two thousand million
  std::vector<uint8_t> noHeader = good;
  // Byte 12 starts the first chunk's type, which must name the header chunk.
  noHeader[12] = 'X';
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;
    bool ok;
  };
  const TCase cases[] = {
      {"the picture", good, 32, 32, true},
      {"another width asked", good, 33, 32, false},
      {"another height asked", good, 32, 31, false},
      {"a huge header", huge, 32, 32, false},
      {"no header chunk first", noHeader, 32, 32, false},
      {"cut short", {good.begin(), good.begin() + 30}, 32, 32, false},
      {"only the signature", {good.begin(), good.begin() + 8}, 32, 32, false},
      {"empty", {}, 32, 32, false},
  };
  for (const TCase& c : cases) {
    TDecodedImage out;
    EXPECT_EQ(DecodeArtPicture(c.bytes.data(), c.bytes.size(), c.width, c.height, out), c.ok) << c.what;
    // On failure the output must hold no pixels at all.
    if (c.ok) EXPECT_EQ(out.Pixels.size(), 32u * 32u);
    else EXPECT_TRUE(out.Pixels.empty()) << c.what;
  }
}

}  // namespace

// The folder is share/.../assets under the parent of the program's own folder; for example,
// /usr/bin/... maps to /usr/share/.../assets. Non-ASCII path parts pass through unchanged.
TEST(ArtFolder, AProgramFindsItsAssetsUnderTheShareFolderBesideItsOwnFolder) {
  const struct {
    const char* program;
    const char* folder;
  } cases[] = {
      {"/usr/bin/tarmola", "/usr/share/tarmola/assets"},
      {"/tmp/x/usr/bin/tarmola", "/tmp/x/usr/share/tarmola/assets"},
      {"/home/t/tarmola/build/test/src/tarmola", "/home/t/tarmola/build/test/share/tarmola/assets"},
      {"/opt/タルモラ/bin/tarmola", "/opt/タルモラ/share/tarmola/assets"},
  };
  for (const auto& c : cases) EXPECT_EQ(TCursorDM::ArtFolderOf(c.program), c.folder) << c.program;
}

// The install test runs this from a copy of the program in an installed tree.
TEST(ArtFolder, TheRunningProgramsFolderHoldsEveryCursorTheIconsAndTheHelp) {
  // Requires every cursor file, the icon strip and the help index to exist in the folder found for
  // the running program.
  const std::string folder = TCursorDM::DefaultArtFolder();
  for (const TCursorArt& art : kCursorArt)
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/cursors/" + art.Name + ".png")) << folder << " " << art.Name;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/icons/share.png")) << folder;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/help/index.html")) << folder;
}
