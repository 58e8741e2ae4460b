#include "core/Img.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/Messages.h"
#include "core/RowKernel.h"

namespace {

// Sides above this would let sample positions in 1/1024 pixel leave 32 bits;
// buffers above this many bytes are not a picture a board can hold.
constexpr int64_t kMaxSide = int64_t{1} << 20;
constexpr int64_t kMaxBytes = INT32_MAX;

// A large picture starts on a page boundary and takes whole pages, so that
// a cleared one can have the pages the heap had before dropped instead of
// written with zeros: pages never drawn on stay untouched (they read as
// zeros, and the raw-picture writer knows them without reading them).
constexpr size_t kLargePicture = size_t{4} << 20;
// The pictures of the board's whole view are laid out so from this size on
// (a 1280 x 720 board's are 3.7 MB): they are written whole as the board
// first shows. Other pictures of this size are made and dropped page after page,
// where the layout would cost more than the faults it saves.
constexpr size_t kLargeViewPicture = size_t{1} << 20;
// An uncleared picture, written whole at once, lies in 2 MB pages where the
// system gives them. A small page costs a fault at its first touch, and on
// a virtual machine that shadows the page tables that fault costs 10 to
// 75 us however the page was brought in: two full-screen pictures took 60
// to 300 ms in small pages, against 2 ms in large ones, or some 40 ms where
// the host had first to back memory freed seconds before. A cleared picture
// stays in small pages: a few strokes on it take a few of them, and a
// stroke's first touch does not wait for 2 MB to be zeroed.
constexpr size_t kLargePage = size_t{2} << 20;

size_t PageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

void* DefaultAllocate(size_t bytes, TPixelStart start) {
  const bool cleared = start == TPixelStart::Cleared;
  if (bytes < (start == TPixelStart::WrittenView ? kLargeViewPicture : kLargePicture))
    return cleared ? std::calloc(bytes, 1) : std::malloc(bytes);
  const size_t page = PageSize();
  // The large pages an uncleared picture takes: those it fills, and one for
  // its tail where that leaves at most a quarter of one unused (a
  // full-screen picture's and a 1280 x 720 one's do); a shorter tail stays in
  // small pages.
  size_t large = cleared ? 0 : bytes / kLargePage * kLargePage;
  if (!cleared && bytes - large >= kLargePage - kLargePage / 4) large += kLargePage;
  const size_t whole = std::max((bytes + page - 1) / page * page, large);
  void* pixels = nullptr;
  if (posix_memalign(&pixels, cleared ? page : kLargePage, whole) != 0) return nullptr;
  if (cleared && madvise(pixels, whole, MADV_DONTNEED) != 0) std::memset(pixels, 0, bytes);
#ifdef MADV_HUGEPAGE
  if (large > 0) madvise(pixels, large, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  // An uncleared picture is written whole at once: its pages are brought in
  // by one call instead of a fault each, which costs several times more
  // (where the system cannot, the writing faults them in as before).
  if (!cleared) madvise(pixels, whole, MADV_POPULATE_WRITE);
#endif
  return pixels;
}

TPixelAllocator gAllocate = DefaultAllocate;
TMemoryReleaser gReleaseMemory = nullptr;
// The thread that installed the releaser: the board's. Its caches and its
// message boxes are that thread's alone, so a picture made on a worker
// thread fails quietly and its taker tells the user.
std::atomic<std::thread::id> gReleaserThread;

bool MayReleaseAndTell() {
  const std::thread::id owner = gReleaserThread.load(std::memory_order_relaxed);
  return owner == std::thread::id() || owner == std::this_thread::get_id();
}

TRect CentredBounds(int32_t width, int32_t height) {
  const int32_t left = -(width / 2);
  const int32_t top = -(height / 2);
  return TRect{left, top, left + width, top + height};
}

}  // namespace

TRect IntersectRects(const TRect& a, const TRect& b) {
  TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return TRect{};
  return r;
}

TPixelAllocator SetPixelAllocator(TPixelAllocator allocator) {
  TPixelAllocator previous = gAllocate;
  gAllocate = allocator ? allocator : DefaultAllocate;
  return previous;
}

TMemoryReleaser SetMemoryReleaser(TMemoryReleaser releaser) {
  TMemoryReleaser previous = gReleaseMemory;
  gReleaseMemory = releaser;
  gReleaserThread.store(releaser ? std::this_thread::get_id() : std::thread::id(), std::memory_order_relaxed);
  return previous;
}

void TImg::Allocate(int32_t width, int32_t height, TPixelStart start) {
  std::free(Pixels);
  Pixels = nullptr;
  if (width <= 0 || height <= 0) {
    Width = Height = 0;
    Bounds = Area = TRect{};
    return;
  }
  Width = width;
  Height = height;
  const bool sane = width <= kMaxSide && height <= kMaxSide;
  const int64_t bytes = sane ? int64_t{width} * (int64_t{height} + 2) * 4 : 0;
  if (sane && bytes <= kMaxBytes) {
    Pixels = static_cast<uint32_t*>(gAllocate(static_cast<size_t>(bytes), start));
    if (!Pixels) {
      if (gReleaseMemory && MayReleaseAndTell()) gReleaseMemory();
      Pixels = static_cast<uint32_t*>(gAllocate(static_cast<size_t>(bytes), start));
    }
  }
  if (!Pixels) {
    AllocationFailed = true;
    if (MayReleaseAndTell()) ShowErrorMessage("ﾒﾓﾘが足りません (Image)");
  }
}

TImg::TImg(int32_t width, int32_t height) {
  Allocate(width, height);
  if (Width > 0) Bounds = Area = CentredBounds(Width, Height);
}

TImg::TImg(int32_t width, int32_t height, const TImg& source) : TImg(width, height) {
  if (!Pixels || !source.Pixels) return;
  for (int32_t y = 0; y < Height; ++y) {
    const int64_t sy = int64_t{source.Height} * y / Height;
    const uint32_t* from = source.Pixels + sy * source.Width;
    uint32_t* to = Pixels + int64_t{y} * Width;
    for (int32_t x = 0; x < Width; ++x) to[x] = from[int64_t{x} * source.Width / Width];
  }
}

TImg::TImg(const TRect& rect) { AllocateRect(rect, TPixelStart::Cleared); }

TImg::TImg(const TRect& rect, uint32_t value) : TImg(rect, value, TPixelStart::Written) {}

TImg::TImg(const TRect& rect, uint32_t value, TViewPicture) : TImg(rect, value, TPixelStart::WrittenView) {}

TImg::TImg(const TRect& rect, uint32_t value, TPixelStart start) {
  AllocateRect(rect, start);
  if (!Pixels) return;
  Fill(value);
  ClearSpareRows();
}

TImg::TImg(const TRect& rect, TUnsetPixels) {
  AllocateRect(rect, TPixelStart::Written);
  if (Pixels) ClearSpareRows();
}

TImg::TImg(const TRect& rect, TUnsetPixels, TViewPicture) {
  AllocateRect(rect, TPixelStart::WrittenView);
  if (Pixels) ClearSpareRows();
}

void TImg::ClearSpareRows() {
  if (Pixels) std::memset(Pixels + int64_t{Width} * Height, 0, size_t(Width) * 2 * 4);
}

void TImg::AllocateRect(const TRect& rect, TPixelStart start) {
  // Spans are taken in 64 bits: a rectangle wider than 2^31 is absurd, not negative.
  const int64_t w = int64_t{rect.right} - rect.left;
  const int64_t h = int64_t{rect.bottom} - rect.top;
  if (w <= 0 || h <= 0) {
    Allocate(0, 0);
  } else {
    Allocate(static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)),
             static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX)), start);
  }
  if (Width > 0) Bounds = Area = rect;
}

TImg::TImg(const TImg& other)
    : Width(other.Width),
      Height(other.Height),
      Bounds(other.Bounds),
      Area(other.Area),
      RawStream(other.RawStream),
      AllocationFailed(other.AllocationFailed) {
  if (!other.Pixels) return;
  Allocate(other.Width, other.Height);
  if (Pixels) {
    std::memcpy(Pixels, other.Pixels, size_t(Width) * (size_t(Height) + 2) * 4);
  }
}

TImg::~TImg() { std::free(Pixels); }

void TImg::Fill(uint32_t value) {
  if (!Pixels || Width <= 0 || Height <= 0) return;
  size_t count = size_t(Width) * size_t(Height);
#if TARMOLA_X86
  // One string store over the whole picture: the processor then writes whole
  // cache lines without reading them first, which a loop of vector stores
  // cannot, and a page is filled in about half the time.
  uint32_t* to = Pixels;
  asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(value) : "memory");
#else
  std::fill_n(Pixels, count, value);
#endif
}

void TImg::ResizeCanvas(int32_t width, int32_t height) {
  if (AllocationFailed) return;
  const bool centred = Bounds.left != 0;
  uint32_t* old = Pixels;
  const int32_t oldWidth = Width;
  const int32_t oldHeight = Height;
  Pixels = nullptr;
  Quality = 0;
  Allocate(width, height);
  if (Pixels && old) {
    const int32_t dx = (Width - oldWidth) / 2;
    const int32_t dy = (Height - oldHeight) / 2;
    const int32_t x0 = std::max(0, -dx);
    const int32_t x1 = std::min(oldWidth, Width - dx);
    const int32_t y0 = std::max(0, -dy);
    const int32_t y1 = std::min(oldHeight, Height - dy);
    for (int32_t y = y0; y < y1 && x0 < x1; ++y) {
      std::memcpy(Pixels + int64_t{y + dy} * Width + x0 + dx, old + int64_t{y} * oldWidth + x0,
                  size_t(x1 - x0) * 4);
    }
  }
  std::free(old);
  if (Width > 0) {
    Bounds = Area = centred ? CentredBounds(Width, Height) : TRect{0, 0, Width, Height};
  }
}

void FillImageRect(TImg& image, const TRect& rect, uint32_t value) {
  if (!image.Pixels) return;
  const TRect r = IntersectRects(rect, image.Bounds);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = image.Pixels + int64_t{y - image.Bounds.top} * image.Width - image.Bounds.left;
    std::fill(row + r.left, row + r.right, value);
  }
}

void FillImageDiamond(TImg& image, const TRect& rect, uint32_t value) {
  if (!image.Pixels) return;
  const TRect r = IntersectRects(rect, image.Bounds);
  if (r.IsEmpty()) return;
  const int32_t m = static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const int64_t d = y > m ? int64_t{y} - m : int64_t{m} - y;
    const int64_t left = r.left + d;
    const int64_t right = r.right - d;
    if (left >= right) continue;
    uint32_t* row = image.Pixels + int64_t{y - image.Bounds.top} * image.Width - image.Bounds.left;
    std::fill(row + left, row + right, value);
  }
}

void DrawImageRectFrame(TImg& image, const TRect& rect, uint32_t value) {
  if (!image.Pixels || rect.IsEmpty()) return;
  const TRect& b = image.Bounds;
  const int32_t left = std::max(rect.left, b.left);
  const int32_t right = std::min(rect.right, b.right);
  const int32_t top = std::max(rect.top, b.top);
  const int32_t bottom = std::min(rect.bottom, b.bottom);
  auto at = [&](int32_t x, int32_t y) -> uint32_t& {
    return image.Pixels[int64_t{y - b.top} * image.Width + (x - b.left)];
  };
  for (int32_t y : {rect.top, rect.bottom - 1}) {
    if (y < b.top || y >= b.bottom) continue;
    for (int32_t x = left; x < right; ++x) at(x, y) = value;
  }
  for (int32_t x : {rect.left, rect.right - 1}) {
    if (x < b.left || x >= b.right) continue;
    for (int32_t y = top; y < bottom; ++y) at(x, y) = value;
  }
}

void FillImageEllipse(TImg& image, const TRect& rect, uint32_t value) {
  if (!image.Pixels || rect.right == rect.left || rect.bottom == rect.top) return;
  const TRect& b = image.Bounds;
  const int64_t cx = (int64_t{rect.left} + rect.right) / 2;
  const int64_t cy = (int64_t{rect.top} + rect.bottom) / 2;
  const int64_t w = int64_t{rect.right} - rect.left;
  const int64_t h = int64_t{rect.bottom} - rect.top;
  const int32_t x0 = std::max(rect.left, b.left);
  const int32_t x1 = std::min(rect.right, b.right - 1);
  const int32_t y0 = std::max(rect.top, b.top);
  const int32_t y1 = std::min(rect.bottom, b.bottom - 1);
  for (int32_t y = y0; y <= y1; ++y) {
    const int64_t fy = ((y - cy) * 2048) / h;
    uint32_t* row = image.Pixels + int64_t{y - b.top} * image.Width - b.left;
    for (int32_t x = x0; x <= x1; ++x) {
      const int64_t fx = ((x - cx) * 2048) / w;
      if (fx * fx + fy * fy < 1048576) row[x] = value;
    }
  }
}

namespace {

bool RowHasVisible(const uint32_t* row, int32_t width) {
  uint32_t any = 0;
  for (int32_t x = 0; x < width; ++x) any |= row[x];
  if ((any & 0xFF000000u) == 0) return false;
  for (int32_t x = 0; x < width; ++x) {
    if (row[x] >> 24) return true;
  }
  return false;
}

}  // namespace

TRect GetOpaqueBounds(const TImg& image) {
  const TRect& b = image.Bounds;
  const TRect none{0, b.bottom, 0, b.bottom};
  if (!image.Pixels) return none;
  const int32_t w = image.Width;
  auto row = [&](int32_t y) { return image.Pixels + int64_t{y} * w; };
  int32_t top = 0;
  while (top < image.Height && !RowHasVisible(row(top), w)) ++top;
  if (top == image.Height) return none;
  int32_t bottom = image.Height - 1;
  while (!RowHasVisible(row(bottom), w)) --bottom;
  ++bottom;
  int32_t left = 0;
  for (;; ++left) {
    bool found = false;
    for (int32_t y = top; y < bottom && !found; ++y) found = (row(y)[left] >> 24) != 0;
    if (found) break;
  }
  int32_t right = w - 1;
  for (;; --right) {
    bool found = false;
    for (int32_t y = top; y < bottom && !found; ++y) found = (row(y)[right] >> 24) != 0;
    if (found) break;
  }
  return TRect{b.left + left, b.top + top, b.left + right + 1, b.top + bottom};
}

bool IsImageTransparent(const TImg& image) {
  if (!image.Pixels) return true;
  for (int32_t y = 0; y < image.Height; ++y) {
    if (RowHasVisible(image.Pixels + int64_t{y} * image.Width, image.Width)) return false;
  }
  return true;
}

uint32_t GetImagePixel(const TImg& image, int32_t x, int32_t y, int64_t* index) {
  const TRect& b = image.Bounds;
  if (!image.Pixels || x < b.left || x >= b.right || y < b.top || y >= b.bottom) {
    if (index) *index = -1;
    return 0;
  }
  const int64_t i = int64_t{y - b.top} * image.Width + (x - b.left);
  if (index) *index = i;
  return image.Pixels[i];
}
