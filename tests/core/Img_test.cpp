#include "core/Img.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/RecordingDesktop.h"

namespace {

// Row-major picture of an image, spare rows left out.
std::vector<uint32_t> Picture(const TImg& image) {
  return std::vector<uint32_t>(image.Pixels, image.Pixels + int64_t{image.Width} * image.Height);
}

// Marks the pixels of image that hold value: "#" set, "." not.
std::vector<std::string> Mask(const TImg& image, uint32_t value) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < image.Height; ++y) {
    std::string row;
    for (int32_t x = 0; x < image.Width; ++x) {
      row += image.Pixels[y * image.Width + x] == value ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Img, BoundsAreCentredOnTheOrigin) {
  struct Case {
    int32_t width, height;
    TRect bounds;
  };
  for (const Case& c : {Case{5, 4, {-2, -2, 3, 2}}, Case{1, 1, {0, 0, 1, 1}},
                        Case{4, 4, {-2, -2, 2, 2}}, Case{2, 7, {-1, -3, 1, 4}}}) {
    TImg image(c.width, c.height);
    EXPECT_EQ(image.Bounds, c.bounds) << c.width << "x" << c.height;
    EXPECT_EQ(image.Area, c.bounds);
    EXPECT_EQ(image.Quality, 0);
    EXPECT_EQ(image.RawStream, nullptr);
    ASSERT_NE(image.Pixels, nullptr);
  }
}

TEST(Img, NonPositiveSizesGiveEmptyImages) {
  struct Case {
    int32_t width, height;
  };
  for (const Case& c : {Case{0, 10}, Case{-3, 5}, Case{5, -3}, Case{-3, -5}, Case{4, -1},
                        Case{0, 0}}) {
    TImg image(c.width, c.height);
    EXPECT_EQ(image.Pixels, nullptr) << c.width << "x" << c.height;
    EXPECT_EQ(image.Width, 0);
    EXPECT_EQ(image.Height, 0);
    EXPECT_EQ(image.Bounds, TRect{});
    // Nothing below may touch memory.
    image.Fill(0xFFFFFFFF);
    FillImageRect(image, {-5, -5, 5, 5}, 1);
    FillImageDiamond(image, {-5, -5, 5, 5}, 1);
    FillImageEllipse(image, {-5, -5, 5, 5}, 1);
    DrawImageRectFrame(image, {-5, -5, 5, 5}, 1);
    EXPECT_TRUE(IsImageTransparent(image));
    EXPECT_EQ(GetImagePixel(image, 0, 0), 0u);
  }
  TImg flat(TRect{3, 3, 3, 8});
  EXPECT_EQ(flat.Pixels, nullptr);
  TImg inverted(TRect{5, 5, 2, 9});
  EXPECT_EQ(inverted.Pixels, nullptr);
}

TEST(Img, NewImageIsZeroSpareRowsIncluded) {
  TImg image(3, 2);
  for (int i = 0; i < 3 * 4; ++i) EXPECT_EQ(image.Pixels[i], 0u) << i;
}

// A blank picture reads as zeros wherever its memory was before, a large one
// too where a filled picture (its pages brought in at once) lay just before;
// a large one starts on a page boundary, so that the pages it reuses can be
// dropped rather than written.
TEST(Img, BlankPicturesAreZeroWhateverTheHeapHeldAndLargeOnesStartOnAPage) {
  struct TCase {
    int32_t width, height;
    bool large;
  };
  const TCase cases[] = {{3, 2, false},       {1023, 1022, false}, {1024, 1022, true},
                         {1922, 1082, true},  {2001, 1501, true}};
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const TCase& c : cases) {
    const TRect rect{0, 0, c.width, c.height};
    { TImg dirty(rect, 0xABCDEF01u); }
    TImg image(rect);
    ASSERT_NE(image.Pixels, nullptr);
    const size_t count = size_t(c.width) * (size_t(c.height) + 2);
    size_t nonZero = 0;
    for (size_t i = 0; i < count; ++i) nonZero += image.Pixels[i] != 0;
    EXPECT_EQ(nonZero, 0u) << c.width << " x " << c.height;
    if (c.large) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Pixels) % page, 0u) << c.width;
    }
    // Written to the end, spare rows included: the buffer holds them all.
    std::memset(image.Pixels, 0x5A, count * 4);
    EXPECT_EQ(image.Pixels[count - 1], 0x5A5A5A5Au);
  }
}

// A filled picture from 4 MB on is laid out in whole pages (large ones
// where it fills most of one), its pages brought in at once, and the picture
// of the board's view from 1 MB on: below, at and past those sizes it holds
// the fill everywhere, its spare rows read as nothing, and it can be written
// to its end.
TEST(Img, FilledPicturesHoldTheirFillWhateverTheirLayout) {
  struct TCase {
    int32_t width, height;
    bool view, onAPage;
  };
  const TCase cases[] = {{500, 500, false, false},   {1280, 720, false, false},  {1023, 1022, false, false},
                         {1024, 1022, false, true},  {1922, 1082, false, true},  {2001, 1501, false, true},
                         {500, 500, true, false},    {512, 510, true, true},     {1280, 600, true, true},
                         {1280, 720, true, true},    {1922, 1082, true, true}};
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const TCase& c : cases) {
    const TRect rect{0, 0, c.width, c.height};
    TImg image = c.view ? TImg(rect, 0xFF336699u, TViewPicture{}) : TImg(rect, 0xFF336699u);
    ASSERT_NE(image.Pixels, nullptr);
    const size_t shown = size_t(c.width) * size_t(c.height), count = shown + 2 * size_t(c.width);
    size_t wrong = 0;
    for (size_t i = 0; i < shown; ++i) wrong += image.Pixels[i] != 0xFF336699u;
    for (size_t i = shown; i < count; ++i) wrong += image.Pixels[i] != 0;
    EXPECT_EQ(wrong, 0u) << c.width << " x " << c.height << (c.view ? " view" : "");
    if (c.onAPage) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Pixels) % page, 0u) << c.width << " x " << c.height;
    }
    std::memset(image.Pixels, 0x5A, count * 4);
    EXPECT_EQ(image.Pixels[count - 1], 0x5A5A5A5Au);
  }
}

TEST(Img, RectConstructorKeepsTheRectangle) {
  TImg image(TRect{100, -20, 104, -17});
  EXPECT_EQ(image.Width, 4);
  EXPECT_EQ(image.Height, 3);
  EXPECT_EQ(image.Bounds, (TRect{100, -20, 104, -17}));
  EXPECT_EQ(image.Area, image.Bounds);
}

TEST(Img, CopyTakesTheWholeBufferAndPlacement) {
  TImg source(TRect{10, 10, 13, 12});
  for (int i = 0; i < 3 * 4; ++i) source.Pixels[i] = 0x01000000u * i + i;
  source.Area = TRect{0, 0, 50, 50};
  source.RawStream = reinterpret_cast<TVFile*>(&source);
  source.Quality = 80;
  TImg copy(source);
  EXPECT_EQ(copy.Bounds, source.Bounds);
  EXPECT_EQ(copy.Area, source.Area);
  EXPECT_EQ(copy.RawStream, source.RawStream);
  EXPECT_EQ(copy.Quality, 0);
  ASSERT_NE(copy.Pixels, source.Pixels);
  for (int i = 0; i < 3 * 4; ++i) EXPECT_EQ(copy.Pixels[i], source.Pixels[i]) << i;
}

TEST(Img, ResizingConstructorTakesNearestPixels) {
  TImg source(4, 2);
  for (int i = 0; i < 8; ++i) source.Pixels[i] = i + 1;
  TImg smaller(2, 1, source);
  EXPECT_EQ(Picture(smaller), (std::vector<uint32_t>{1, 3}));
  TImg larger(6, 3, source);
  // Rows 0, 0, 1 (2 * y / 3) and columns 0, 0, 1, 2, 2, 3 (4 * x / 6).
  EXPECT_EQ(Picture(larger), (std::vector<uint32_t>{1, 1, 2, 3, 3, 4, 1, 1, 2, 3, 3, 4, 5, 5, 6,
                                                    7, 7, 8}));
  EXPECT_EQ(larger.Bounds, (TRect{-3, -1, 3, 2}));
  TImg empty(0, 0);
  TImg fromEmpty(2, 2, empty);
  EXPECT_EQ(Picture(fromEmpty), (std::vector<uint32_t>(4, 0)));
}

TEST(Img, FillLeavesTheSpareRows) {
  TImg image(2, 2);
  image.Fill(0xFF102030);
  EXPECT_EQ(Picture(image), (std::vector<uint32_t>(4, 0xFF102030)));
  for (int i = 4; i < 8; ++i) EXPECT_EQ(image.Pixels[i], 0u);
}

TEST(Img, FillImageRectClipsAtEveryEdge) {
  struct Case {
    TRect rect;
    std::vector<std::string> mask;
  };
  const std::vector<Case> cases = {
      {{-10, -10, 11, 12}, {"####", "####", "####"}},
      {{-3, -3, -1, 1}, {"#...", "#...", "...."}},  // beyond left and top
      {{1, 0, 9, 9}, {"....", "...#", "...#"}},     // beyond right and bottom
      {{-1, -1, 1, 1}, {".##.", ".##.", "...."}},
      {{2, -1, 5, 5}, {"....", "....", "...."}},  // wholly right of the picture
      {{0, 0, 0, 3}, {"....", "....", "...."}},
  };
  for (const Case& c : cases) {
    TImg image(4, 3);  // Bounds (-2, -1, 2, 2)
    FillImageRect(image, c.rect, 7);
    EXPECT_EQ(Mask(image, 7), c.mask) << c.rect.left << "," << c.rect.top;
  }
}

TEST(Img, FillImageDiamondHasFortyFiveDegreeSides) {
  struct Case {
    TRect rect;
    std::vector<std::string> mask;
  };
  const std::vector<Case> cases = {
      {{0, 0, 5, 5}, {"..#..", ".###.", "#####", ".###.", "..#.."}},
      // A wide rectangle keeps 45-degree sides.
      {{0, 1, 5, 4}, {".....", ".###.", "#####", ".###.", "....."}},
      // Reaching beyond the image: the diamond of the clipped part (rows 0..2, m = 1).
      {{0, -2, 5, 3}, {".###.", "#####", ".###.", ".....", "....."}},
      {{-2, 0, 3, 5}, {".....", ".#...", "###..", ".#...", "....."}},
  };
  for (const Case& c : cases) {
    TImg image(TRect{0, 0, 5, 5});
    FillImageDiamond(image, c.rect, 9);
    EXPECT_EQ(Mask(image, 9), c.mask) << c.rect.left << "," << c.rect.top;
  }
}

TEST(Img, RectFrameIsDrawnOnlyInsideTheImage) {
  TImg image(TRect{0, 0, 5, 4});
  DrawImageRectFrame(image, {1, 1, 4, 4}, 3);
  EXPECT_EQ(Mask(image, 3), (std::vector<std::string>{".....", ".###.", ".#.#.", ".###."}));
  TImg clipped(TRect{0, 0, 5, 4});
  DrawImageRectFrame(clipped, {-2, 2, 3, 9}, 3);
  // Top row 2 from column 0 to 2, right column 2; left column and bottom row lie outside.
  EXPECT_EQ(Mask(clipped, 3), (std::vector<std::string>{".....", ".....", "###..", "..#.."}));
}

TEST(Img, FillImageEllipseUsesTheInclusiveRectangle) {
  TImg image(TRect{0, 0, 5, 5});
  FillImageEllipse(image, {0, 0, 0, 5}, 1);
  FillImageEllipse(image, {0, 0, 5, 0}, 1);
  EXPECT_TRUE(Mask(image, 1) == std::vector<std::string>(5, "....."));
  // The nine pixels with (x - 2)^2 + (y - 2)^2 < 4, not the four at distance 2.
  FillImageEllipse(image, {0, 0, 4, 4}, 1);
  EXPECT_EQ(Mask(image, 1), (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));

  TImg clipped(TRect{2, 2, 6, 6});
  FillImageEllipse(clipped, {0, 0, 4, 4}, 1);
  EXPECT_EQ(Mask(clipped, 1), (std::vector<std::string>{"##..", "##..", "....", "...."}));
  TImg wide(TRect{0, 0, 9, 3});
  FillImageEllipse(wide, {0, 0, 8, 2}, 1);
  EXPECT_EQ(Mask(wide, 1), (std::vector<std::string>{".........", ".#######.", "........."}));
}

TEST(Img, OpaqueBoundsFindTheVisiblePixels) {
  struct Case {
    std::vector<std::pair<int, int>> visible;  // picture columns and rows
    TRect expected;                            // in Bounds coordinates
  };
  // A 5 x 4 image has Bounds (-2, -2, 3, 2).
  const std::vector<Case> cases = {
      {{}, {0, 2, 0, 2}},
      {{{3, 3}}, {1, 1, 2, 2}},  // only in the last row: height 1 at the bottom
      {{{0, 0}}, {-2, -2, -1, -1}},
      {{{4, 1}, {1, 2}}, {-1, -1, 3, 1}},
      {{{0, 3}, {4, 0}}, {-2, -2, 3, 2}},
  };
  for (const Case& c : cases) {
    TImg image(5, 4);
    for (int i = 0; i < 20; ++i) image.Pixels[i] = 0x00FFFFFF;  // colour without alpha
    for (auto [x, y] : c.visible) image.Pixels[y * 5 + x] = 0x01000000;
    EXPECT_EQ(GetOpaqueBounds(image), c.expected) << c.visible.size();
    EXPECT_EQ(IsImageTransparent(image), c.visible.empty());
  }
  TImg empty(0, 3);
  EXPECT_EQ(GetOpaqueBounds(empty), TRect{});
}

TEST(Img, GetImagePixelAnswersInsideBoundsOnly) {
  TImg image(TRect{10, 20, 13, 22});
  image.Pixels[4] = 0x80112233;  // (11, 21)
  int64_t index = 99;
  EXPECT_EQ(GetImagePixel(image, 11, 21, &index), 0x80112233u);
  EXPECT_EQ(index, 4);
  for (auto [x, y] : {std::pair{9, 20}, {13, 20}, {10, 19}, {10, 22}}) {
    EXPECT_EQ(GetImagePixel(image, x, y, &index), 0u);
    EXPECT_EQ(index, -1);
  }
}

TEST(Img, ResizeCanvasCropsAndPadsCentred) {
  TImg four(4, 4);
  for (int i = 0; i < 16; ++i) four.Pixels[i] = i + 1;
  four.Quality = 75;
  four.ResizeCanvas(2, 2);
  EXPECT_EQ(Picture(four), (std::vector<uint32_t>{6, 7, 10, 11}));
  EXPECT_EQ(four.Bounds, (TRect{-1, -1, 1, 1}));
  EXPECT_EQ(four.Area, four.Bounds);
  EXPECT_EQ(four.Quality, 0);

  TImg three(3, 3);
  for (int i = 0; i < 9; ++i) three.Pixels[i] = i + 1;
  three.ResizeCanvas(5, 5);
  EXPECT_EQ(Picture(three), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 0,
                                                   0, 7, 8, 9, 0, 0, 0, 0, 0, 0}));
  // An odd difference puts the extra column and row on the right and bottom.
  TImg two(TRect{0, 0, 2, 2});
  for (int i = 0; i < 4; ++i) two.Pixels[i] = i + 1;
  two.ResizeCanvas(3, 3);
  EXPECT_EQ(Picture(two), (std::vector<uint32_t>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
  EXPECT_EQ(two.Bounds, (TRect{0, 0, 3, 3}));  // left edge was 0: stays at the origin
  two.ResizeCanvas(2, 2);
  EXPECT_EQ(Picture(two), (std::vector<uint32_t>{1, 2, 3, 4}));
  // Spare rows of the new buffer are blank.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(two.Pixels[i], 0u);
}

TEST(Img, ResizeCanvasToNothingEmptiesAndBackMakesABlankImage) {
  TImg image(3, 3);
  image.Fill(0xFFFFFFFF);
  image.ResizeCanvas(0, 4);
  EXPECT_EQ(image.Pixels, nullptr);
  EXPECT_EQ(image.Bounds, TRect{});
  image.ResizeCanvas(-2, -2);
  EXPECT_EQ(image.Pixels, nullptr);
  image.ResizeCanvas(2, 1);
  ASSERT_NE(image.Pixels, nullptr);
  EXPECT_EQ(Picture(image), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(image.Bounds, (TRect{0, 0, 2, 1}));
}

// An allocator that fails a given number of times, then allocates; memory
// not asked to be cleared comes full of leftovers.
struct TFailingAllocator {
  static inline int failuresLeft = 0;
  static inline int calls = 0;
  static inline int releases = 0;
  static void* Allocate(size_t bytes, TPixelStart start) {
    ++calls;
    if (failuresLeft > 0) {
      --failuresLeft;
      return nullptr;
    }
    if (start == TPixelStart::Cleared) return std::calloc(bytes, 1);
    void* memory = std::malloc(bytes);
    if (memory) std::memset(memory, 0xAB, bytes);
    return memory;
  }
  static void Release() { ++releases; }
};

class ImgMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    TFailingAllocator::failuresLeft = 0;
    TFailingAllocator::calls = 0;
    TFailingAllocator::releases = 0;
    previousAllocator_ = SetPixelAllocator(TFailingAllocator::Allocate);
    previousReleaser_ = SetMemoryReleaser(TFailingAllocator::Release);
  }
  void TearDown() override {
    SetPixelAllocator(previousAllocator_);
    SetMemoryReleaser(previousReleaser_);
  }
  // The memory messages shown so far.
  int MemoryMessages() const {
    int count = 0;
    for (const TRecordedBox& box : desktop_.boxes()) {
      count += box.kind == TMessageKind::Error && box.text == "ﾒﾓﾘが足りません (Image)";
    }
    EXPECT_EQ(count, static_cast<int>(desktop_.boxes().size()));
    return count;
  }
  TRecordingDesktop desktop_;
  TPixelAllocator previousAllocator_ = nullptr;
  TMemoryReleaser previousReleaser_ = nullptr;
};

TEST_F(ImgMemory, OneFailureReleasesCachesAndRetries) {
  TFailingAllocator::failuresLeft = 1;
  TImg image(8, 8);
  EXPECT_NE(image.Pixels, nullptr);
  EXPECT_EQ(TFailingAllocator::calls, 2);
  EXPECT_EQ(TFailingAllocator::releases, 1);
  EXPECT_EQ(MemoryMessages(), 0);
}

TEST_F(ImgMemory, TwoFailuresLeaveAnImageThatIgnoresEverything) {
  TFailingAllocator::failuresLeft = 2;
  TImg failed(8, 6);
  EXPECT_EQ(failed.Pixels, nullptr);
  EXPECT_EQ(TFailingAllocator::calls, 2);
  EXPECT_EQ(TFailingAllocator::releases, 1);
  EXPECT_EQ(failed.Width, 8);
  EXPECT_EQ(failed.Height, 6);
  EXPECT_EQ(MemoryMessages(), 1);

  TImg other(4, 4);
  other.Fill(0xFF00FF00);
  failed.Fill(0xFFFFFFFF);
  FillImageRect(failed, failed.Bounds, 1);
  FillImageEllipse(failed, failed.Bounds, 1);
  failed.BlendRect(failed.Bounds, 0xFFFFFFFF, 255);
  failed.DrawCentredOver(0, 0, other);
  other.DrawTo(failed, failed.Bounds, 255);
  failed.DrawTo(other, other.Bounds, 255);
  failed.TileTo(other, other.Bounds);
  EXPECT_EQ(Picture(other), (std::vector<uint32_t>(16, 0xFF00FF00)));
  EXPECT_EQ(GetImagePixel(failed, 0, 0), 0u);
  EXPECT_TRUE(IsImageTransparent(failed));

  const int callsBefore = TFailingAllocator::calls;
  failed.ResizeCanvas(4, 4);
  failed.Rescale(4, 4);
  TImg copy(failed);
  EXPECT_EQ(failed.Pixels, nullptr);
  EXPECT_EQ(copy.Pixels, nullptr);
  EXPECT_EQ(TFailingAllocator::calls, callsBefore);
  EXPECT_EQ(MemoryMessages(), 1);  // shown once for this image
}

TEST_F(ImgMemory, APictureMadeOnAWorkerThreadFailsQuietly) {
  // The board's caches and message boxes belong to the thread that
  // installed the releaser; a reader thread's failure is told by its taker.
  TFailingAllocator::failuresLeft = 2;
  bool failed = false;
  std::thread([&failed] {
    TImg image(8, 6);
    failed = image.Pixels == nullptr && image.Width == 8;
  }).join();
  EXPECT_TRUE(failed);
  EXPECT_EQ(TFailingAllocator::calls, 2);
  EXPECT_EQ(TFailingAllocator::releases, 0);
  EXPECT_EQ(MemoryMessages(), 0);

  TFailingAllocator::failuresLeft = 2;
  TImg onTheBoardsThread(8, 6);
  EXPECT_EQ(TFailingAllocator::releases, 1);
  EXPECT_EQ(MemoryMessages(), 1);
}

TEST_F(ImgMemory, AbsurdSizesFailWithoutAskingForMemory) {
  struct Case {
    int32_t width, height;
  };
  for (const Case& c : {Case{INT32_MAX, INT32_MAX}, Case{1 << 30, 2}, Case{65536, 65536},
                        Case{2, INT32_MAX - 1}}) {
    TImg image(c.width, c.height);
    EXPECT_EQ(image.Pixels, nullptr) << c.width << "x" << c.height;
  }
  TImg fromRect(TRect{INT32_MIN, 0, INT32_MAX, 1});
  EXPECT_EQ(fromRect.Pixels, nullptr);
  EXPECT_EQ(TFailingAllocator::calls, 0);
  EXPECT_EQ(MemoryMessages(), 5);
}

TEST_F(ImgMemory, AFilledPictureHasTheValueEverywhereAndClearSpareRows) {
  TImg filled(TRect{2, 3, 5, 5}, 0xFF102030);
  ASSERT_NE(filled.Pixels, nullptr);
  EXPECT_EQ(filled.Bounds, (TRect{2, 3, 5, 5}));
  EXPECT_EQ(filled.Area, filled.Bounds);
  EXPECT_EQ(Picture(filled), (std::vector<uint32_t>(6, 0xFF102030)));
  for (int i = 6; i < 12; ++i) EXPECT_EQ(filled.Pixels[i], 0u) << i;
  // A plain blank picture is still cleared.
  TImg blank(TRect{0, 0, 3, 1});
  for (int i = 0; i < 9; ++i) EXPECT_EQ(blank.Pixels[i], 0u) << i;

  TFailingAllocator::failuresLeft = 2;
  TImg failed(TRect{0, 0, 4, 4}, 0xFFFFFFFF);
  EXPECT_EQ(failed.Pixels, nullptr);
  EXPECT_EQ(MemoryMessages(), 1);
  TImg empty(TRect{4, 4, 4, 9}, 0xFFFFFFFF);
  EXPECT_EQ(empty.Pixels, nullptr);
}

// A picture made for a caller that writes every pixel is not cleared first
// (the memory keeps its leftovers), but its spare rows read as nothing.
TEST_F(ImgMemory, AnUnsetPictureHoldsItsRectangleAndClearSpareRows) {
  const TRect rect{-3, 2, 5, 6};
  TImg image(rect, TUnsetPixels{});
  ASSERT_NE(image.Pixels, nullptr);
  EXPECT_EQ(image.Bounds, rect);
  EXPECT_EQ(image.Area, rect);
  EXPECT_EQ(Picture(image), (std::vector<uint32_t>(32, 0xABABABABu)));
  for (int i = 32; i < 48; ++i) EXPECT_EQ(image.Pixels[i], 0u) << i;

  TFailingAllocator::failuresLeft = 2;
  TImg failed(rect, TUnsetPixels{});
  EXPECT_EQ(failed.Pixels, nullptr);
  EXPECT_EQ(MemoryMessages(), 1);
}

TEST_F(ImgMemory, FailedResizeLeavesNoBuffer) {
  TImg image(2, 2);
  image.Fill(0xFFFFFFFF);
  TFailingAllocator::failuresLeft = 2;
  image.ResizeCanvas(3, 3);
  EXPECT_EQ(image.Pixels, nullptr);
  EXPECT_EQ(TFailingAllocator::releases, 1);
  EXPECT_EQ(MemoryMessages(), 1);
  image.Fill(1);  // must not touch anything
}

}  // namespace
