/*
 * Tests one page's drawing cache entry. It loads a page's plane from the board's "DrawData.N"
 * stream, saves it back as coded runs, resizes it by blending neighbours, and counts locks. Most
 * tests build an entry through EntryWith and then either Save it and read the stream, or Load a
 * fresh entry and compare planes. Sizes the entry refuses leave it without a plane and write no
 * stream.
 */
#include <random>

#include "board/EngineFixture.h"

namespace {

class DrawDataCacheTest : public EngineTest {
 protected:
  TObj* board = NewBoard(64, 32);

  // An entry of page 0 holding the plane (width x height); the page's
  // stream is left as it was.
  std::unique_ptr<TTmDrawDataCache> EntryWith(std::int32_t width, std::int32_t height, const TBytes& plane) {
    // The stream is emptied for the Load so the entry takes the given width and height rather than
    // a stored size (an empty stream loads at the given size). Putting the stream back leaves the
    // board as the test found it.
    const TBytes stored = Stream(board, "DrawData.0");
    PutStream(board, "DrawData.0", {});
    auto entry = std::make_unique<TTmDrawDataCache>(board, 0);
    entry->Load(width, height);
    PutStream(board, "DrawData.0", stored);
    EXPECT_EQ(entry->Width, width);
    // The plane must not be larger than width x height, or the copy runs past the colour plane.
    std::copy(plane.begin(), plane.end(), entry->ColourPlane());
    return entry;
  }
  TBytes Plane(TTmDrawDataCache& entry) {
    return TBytes(entry.ColourPlane(), entry.ColourPlane() + entry.PixelCount());
  }
};

TEST_F(DrawDataCacheTest, RunsAreCodedAsTheBoardStoresThem) {
  // Each case fills a one-row plane with a single value, so the stream holds one run whose
  // expected codes take a different form at each of the three lengths.
  struct TCase {
    std::int32_t run;
    TBytes codes;
  } cases[] = {
      {60, {59, 0xC5}},
      {61, {60, 60, 0xC5}},
      {257, {61, 1, 0, 0xC5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.run);
    auto entry = EntryWith(c.run, 1, TBytes(c.run, 0xC5));
    // Save writes only a dirty entry and clears the flag; without this the stream would not be
    // made.
    entry->Dirty = true;
    entry->Save();
    EXPECT_FALSE(entry->Dirty);
    EXPECT_EQ(Stream(board, "DrawData.0"), LayerStream(c.run, 1, c.codes));
  }
}

TEST_F(DrawDataCacheTest, RandomPlanesComeBackAsWritten) {
  std::mt19937 random(9);
  for (int round = 0; round < 40; ++round) {
    const std::int32_t width = 1 + static_cast<std::int32_t>(random() % 300);
    const std::int32_t height = 1 + static_cast<std::int32_t>(random() % 40);
    TBytes plane(static_cast<std::size_t>(width) * height);
    // Runs of random length, so that every count size is met.
    for (std::size_t i = 0; i < plane.size();) {
      // Odd rounds allow runs of up to 700 bytes and even rounds up to 4, each cut to what is left
      // of the plane.
      const std::size_t run = std::min<std::size_t>(plane.size() - i, 1 + random() % (round % 2 ? 700 : 4));
      std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(i), run, static_cast<std::uint8_t>(random()));
      i += run;
    }
    // An opaque last byte keeps the plane from being all transparent, which would be stored as an
    // empty stream.
    plane.back() = 0xFF;
    auto entry = EntryWith(width, height, plane);
    entry->Save();
    TTmDrawDataCache loaded(board, 0);
    // The stored size wins over the one passed here, as the two asserts below check.
    loaded.Load(1, 1);
    ASSERT_EQ(loaded.Width, width);
    ASSERT_EQ(loaded.Height, height);
    for (std::uint8_t& p : plane)
      if (p < 64) p = 0;  // transparent pixels are stored as 0
    ASSERT_EQ(Plane(loaded), plane) << "round " << round;
    // A freshly loaded entry has no pixel marked as changed.
    const std::uint8_t* changed = loaded.ChangedPlane();
    EXPECT_TRUE(std::all_of(changed, changed + loaded.ChangedOffset(), [](std::uint8_t f) { return f == 0; }));
  }
}

TEST_F(DrawDataCacheTest, AnErasedPageIsStoredEmptyAndLoadsAtTheGivenSize) {
  PutStream(board, "DrawData.0", LayerStream(2, 1, {0xFF, 0xFF}));
  // Every byte is below 64, so the whole plane counts as transparent.
  auto entry = EntryWith(5, 3, TBytes(15, 7));  // transparent bytes only
  entry->Save();
  EXPECT_TRUE(Stream(board, "DrawData.0").empty());
  TTmDrawDataCache loaded(board, 0);
  loaded.Load(8, 4);
  EXPECT_EQ(loaded.Width, 8);
  EXPECT_EQ(loaded.Height, 4);
  EXPECT_EQ(Plane(loaded), TBytes(32, 0));
}

TEST_F(DrawDataCacheTest, LayerSizesOutOfRangeGiveAPageWithoutDrawing) {
  const TBytes pixels{5, 0xFF};
  // Zero, negative and over-20000 sides are refused, and so is 20000 x 20000 even though each side
  // alone is allowed.
  const std::int32_t sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -7}, {20001, 1}, {1, 20001}, {20000, 20000},
                                   {INT32_MIN, INT32_MIN}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
    const TBytes stored = LayerStream(size[0], size[1], pixels);
    PutStream(board, "DrawData.0", stored);
    TTmDrawDataCache entry(board, 0);
    entry.Load(6, 2);
    EXPECT_EQ(entry.Width, 6);
    EXPECT_EQ(entry.Height, 2);
    EXPECT_EQ(Plane(entry), TBytes(12, 0));
    // A refused layer is not rewritten or removed.
    EXPECT_EQ(Stream(board, "DrawData.0"), stored);
  }
  // The largest side is accepted.
  PutStream(board, "DrawData.0", LayerStream(20000, 1, {62, 0, 0x4E, 0x1F, 0xC1}));
  TTmDrawDataCache wide(board, 0);
  wide.Load(6, 2);
  EXPECT_EQ(wide.Width, 20000);
  EXPECT_EQ(wide.ColourPlane()[19999], 0xC1);
}

TEST_F(DrawDataCacheTest, APlaneOfARefusedSizeIsNeverMade) {
  for (auto [width, height] : {std::pair{0, 10}, {10, -1}, {20001, 10}, {20000, 20000}}) {
    TTmDrawDataCache entry(board, 3);
    entry.Load(width, height);
    EXPECT_FALSE(entry.HasPlane());
    EXPECT_EQ(entry.Width, 0);
    entry.Dirty = true;
    entry.Save();  // nothing to write: the stream is not made
    EXPECT_FALSE(board->GetPFile()->Exists("DrawData.3"));

    TTmDrawDataCache resized(board, 3);
    resized.Load(4, 4);
    // Resizing to a refused size drops the plane the entry already had.
    resized.Resize(width, height);
    EXPECT_FALSE(resized.HasPlane());
    EXPECT_EQ(resized.Height, 0);
  }
}

TEST_F(DrawDataCacheTest, ResizeBlendsNeighboursByAlpha) {
  struct TCase {
    const char* what;
    std::int32_t w, h;
    TBytes plane;
    std::int32_t nw, nh;
    TBytes expected;
  } cases[] = {
      // The spare row below the plane is transparent: the lower half fades.
      {"one opaque pixel doubled", 1, 1, {0xFF}, 2, 2, {0xFF, 0xFF, 0xBF, 0xBF}},
      // Middle: red 16/16, blue 31/16 at weight 768: levels 1 and 2.
      {"red to blue widened", 2, 1, {0xC3, 0xF0}, 3, 1, {0xC3, 0xE1, 0xF0}},
      {"translucent next to nothing", 2, 1, {0x43, 0x00}, 4, 1, {0x43, 0x43, 0x00, 0x00}},
      {"a uniform plane narrowed", 2, 2, {0x55, 0x55, 0x55, 0x55}, 1, 1, {0x55}},
      {"halved keeps the left pixel", 2, 1, {0xC3, 0xF0}, 1, 1, {0xC3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto entry = EntryWith(c.w, c.h, c.plane);
    // Marking a pixel as changed lets the test check below that Resize clears the changed plane.
    entry->ChangedPlane()[0] = 1;
    entry->Dirty = true;
    entry->Resize(c.nw, c.nh);
    EXPECT_EQ(entry->Width, c.nw);
    EXPECT_EQ(entry->Height, c.nh);
    EXPECT_EQ(Plane(*entry), c.expected);
    EXPECT_EQ(entry->ChangedPlane()[0], 0);
    // Resize keeps the entry dirty, so the resampled plane is still written on the next Save.
    EXPECT_TRUE(entry->Dirty);
  }
}

TEST_F(DrawDataCacheTest, LocksCount) {
  TTmDrawDataCache entry(board, 0);
  entry.Lock();
  entry.Lock();
  entry.Unlock();
  // Locks are counted rather than being a flag: two locks and one unlock leave a count of 1.
  EXPECT_EQ(entry.LockCount(), 1);
}

}  // namespace
