// The GIF export of the export dialog: a still picture of the shown page, or
// the subject's pages played offline from time 0 and sampled on a grid of
// frames per second, each changed picture written as the rectangle that
// changed, all frames over one palette built before the first.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>

#include "core/CompressColorF.h"
#include "core/DecodedImage.h"
#include "core/GifFrameWriter.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/SafeFile.h"
#include "script/RunControl.h"
#include "script/run/OfflineRun.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "ui/panels/MovieFrames.h"
#include "ui/panels/SaveImageF.h"

namespace {

// The longest delay one frame's 16 bits of hundredths can hold.
constexpr std::int64_t kMaxFrameDelayMs = 65535 * 10;
// Beyond a frame a millisecond the grid step would be 0 and time would stand still.
constexpr int kMaxFramesPerSecond = 1000;

// Pixels that look the same in the file: both nearly transparent, or every
// channel within 3.
bool SamePixel(std::uint32_t a, std::uint32_t b) {
  if ((a >> 24) < 8 && (b >> 24) < 8) return true;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d <= -4 || d >= 4) return false;
  }
  return true;
}

// Whether any of the kBlock pixels from a and b differs in some bit. The
// pixels are taken as 64-bit words, which the compiler compares a vector at a
// time.
constexpr std::int32_t kBlock = 16;
bool BlockDiffers(const std::uint32_t* a, const std::uint32_t* b) {
  std::uint64_t differ = 0;
  for (std::int32_t k = 0; k < kBlock; k += 2) {
    std::uint64_t p, q;
    std::memcpy(&p, a + k, sizeof p);
    std::memcpy(&q, b + k, sizeof q);
    differ |= p ^ q;
  }
  return differ != 0;
}

// The first pixel from x on, before end, that differs in some bit: pixels
// equal in every bit look the same, and are passed over a block at a time.
std::int32_t NextDiffering(const std::uint32_t* a, const std::uint32_t* b, std::int32_t x, std::int32_t end) {
  while (x + kBlock <= end && !BlockDiffers(a + x, b + x)) x += kBlock;
  while (x < end && a[x] == b[x]) ++x;
  return x;
}

// Likewise from the right: the end of the last pixel before `right`, not
// left of `left`, that differs in some bit; left when there is none.
std::int32_t PreviousDiffering(const std::uint32_t* a, const std::uint32_t* b, std::int32_t left, std::int32_t right) {
  while (right - kBlock >= left && !BlockDiffers(a + right - kBlock, b + right - kBlock)) right -= kBlock;
  while (right > left && a[right - 1] == b[right - 1]) --right;
  return right;
}

struct TFrameRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  void Add(std::int32_t x, std::int32_t y) { AddRun(x, x + 1, y); }
  // The pixels from x to right - 1 of row y.
  void AddRun(std::int32_t x, std::int32_t right, std::int32_t y) {
    if (Empty()) {
      *this = {x, y, right, y + 1};
      return;
    }
    Left = std::min(Left, x), Top = std::min(Top, y);
    Right = std::max(Right, right), Bottom = std::max(Bottom, y + 1);
  }
};

// The box of the pixels that differ visibly between the two pictures. Most
// rows of a frame are untouched and are passed over by a byte comparison; in
// the others only the ends are searched, and there only the pixels that
// differ in some bit are weighed.
TFrameRect VisibleChange(const TImg& now, const TImg& before) {
  TFrameRect box;
  const std::int32_t width = now.Width;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (std::int32_t y = 0; y < now.Height; ++y) {
    const std::uint32_t* a = now.Pixels + static_cast<std::size_t>(y) * width;
    const std::uint32_t* b = before.Pixels + static_cast<std::size_t>(y) * width;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    // Only pixels that differ in some bit can look different.
    std::int32_t left = NextDiffering(a, b, 0, width);
    while (left < width && SamePixel(a[left], b[left])) left = NextDiffering(a, b, left + 1, width);
    if (left == width) continue;
    std::int32_t right = PreviousDiffering(a, b, left, width);
    while (right > left && SamePixel(a[right - 1], b[right - 1])) right = PreviousDiffering(a, b, left, right - 1);
    box.AddRun(left, right, y);
  }
  return box;
}

// The GIF file under way: a file beside the target that replaces it only once
// it is complete.
class TGifFile {
 public:
  explicit TGifFile(const std::string& path) : File(CreateFileBeside(path)) {}
  ~TGifFile() {
    if (!Placed) DiscardFileBeside(File);
  }
  bool Opened() const { return File.Handle >= 0; }
  bool Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (Good && done < bytes.size()) {
      const ssize_t n = ::write(File.Handle, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Good = false;
      else done += static_cast<std::size_t>(n);
    }
    return Good;
  }
  bool Finish() {
    Placed = Good && MoveIntoPlace(File);
    return Placed;
  }

 private:
  TFileBeside File;
  bool Good = true;
  bool Placed = false;
};

// What the export changes outside itself, put back on every way out.
struct TExportRestore {
  TSaveImageF& Dialog;
  TObj* EntrySubject;
  std::vector<std::int32_t> PageTimes;
  std::vector<TObj*> Hidden;
  TOfflineRun Offline;
  bool MadeCopy = false;
  TCompressColorF* Quantizer = nullptr;

  ~TExportRestore() {
    Offline.End();
    if (Quantizer) EndColorQuantize(*Quantizer);
    for (TObj* part : Hidden) part->Hidden = false;
    EntrySubject->RestorePageTimes(PageTimes);
    Dialog.Subject = EntrySubject;
    // A copy the caller made stays the caller's: its subject points at it.
    if (MadeCopy) Dialog.ReleaseCopy();
    SetProgressTitle("", false);
  }
};

}  // namespace

std::uint16_t TSaveImageF::LoopCountOf(const std::string& text) {
  return static_cast<std::uint16_t>(std::strtoll(text.c_str(), nullptr, 10));
}

std::vector<std::uint8_t> TSaveImageF::GifHeader(const std::uint8_t* palette, int paletteSize, int width, int height,
                                                 bool animated, std::uint16_t loops) {
  std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  const auto le16 = [&out](int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  le16(width);
  le16(height);
  int bits = 1;
  while (bits < 8 && (1 << bits) < paletteSize) ++bits;
  out.push_back(static_cast<std::uint8_t>(0x80 + bits - 1));
  out.push_back(0);
  out.push_back(0);
  const int entries = 1 << bits;
  const int used = std::clamp(paletteSize, 0, 256);
  out.insert(out.end(), palette, palette + 3 * used);
  out.insert(out.end(), static_cast<std::size_t>(3 * (entries - used)), 0);
  if (animated && loops != 1) {
    const std::uint8_t application[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
    out.insert(out.end(), std::begin(application), std::end(application));
    le16(loops >= 2 ? loops - 1 : 0);
    out.push_back(0);
  }
  return out;
}

void TSaveImageF::DitherAlpha(TImg& picture) {
  if (!picture.HasPixels() || picture.Width <= 0) return;
  const std::int64_t total = std::int64_t{picture.Width} * picture.Height;
  for (std::int64_t k = 0; k < total; ++k) {
    std::uint32_t& p = picture.Pixels[k];
    const std::uint32_t a = p >> 24;
    const bool rowOdd = ((k / picture.Width) & 1) != 0, indexOdd = (k & 1) != 0;
    bool clear = false;
    if (a > 192) clear = false;
    else if (a < 15) clear = true;
    else if (a < 64) clear = rowOdd || indexOdd;
    else if (a < 128) clear = rowOdd != indexOdd;
    else clear = rowOdd && indexOdd;
    if (clear) p &= 0x00FFFFFFu;
  }
}

bool TSaveImageF::SaveAnimatedGif(const std::string& fileName, bool animated, int width, int height) {
  if (!Subject) return false;
  // The screen descriptor holds 16-bit sizes; larger ones are refused before
  // anything is allocated.
  if (width > 65535 || height > 65535 || !IsSanePictureSize(width, height)) return false;
  SetProgressTitle("画像ﾌｧｲﾙ保存 - " + Subject->Name, true);
  UpdateProgress("", -1);
  const std::uint32_t fill = ContainerFormat::BoardColour(Subject->GetPFile()) | 0xFF000000u;
  const bool transparent = animated ? GifTransparent2 : GifTransparent;
  const int fps = std::clamp(Fps, 1, kMaxFramesPerSecond);
  const std::uint16_t loops = LoopCountOf(LoopCount);

  TImg picture(width, height);
  TImg previous(width, height);
  if (!picture.HasPixels() || !previous.HasPixels()) return false;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint32_t> area;  // the changed rectangle's pixels, row by row
  TCompressColorF quantizer;

  TExportRestore restore{*this, Subject, {}, {}, {}};
  Subject->GetPageTimesForExport(restore.PageTimes);
  std::int64_t total = 0;
  if (Subject->PageTimes) total = std::accumulate(Subject->PageTimes->begin(), Subject->PageTimes->end(), std::int64_t{0});

  if (animated) {
    const bool shown = Subject == BoardHost().ShownBoard() || Subject == RunControl().GetRunRoot();
    if (shown) {
      ReleaseCopy();
      OwnedCopy = MakeOfflineCopy(Subject);
      if (!OwnedCopy) return false;
      restore.MadeCopy = true;
      Subject = OwnedCopy;
    }
    HideMediaParts(Subject, restore.Hidden);
  }
  const double sx = static_cast<double>(width) / std::max(1, Subject->Width);
  const double sy = static_cast<double>(height) / std::max(1, Subject->Height);
  const auto render = [&](bool still, double position) {
    picture.Fill(transparent ? 0u : fill);
    if (still) Subject->Draw(Subject, picture, position, sx, sy);
    else Subject->DrawForExport(picture, sx, sy);
    if (transparent) DitherAlpha(picture);
  };

  BeginColorQuantize(quantizer);
  restore.Quantizer = &quantizer;
  const int pages = animated ? Subject->PageCount() : 1;
  for (int i = 0; i < pages; ++i) {
    render(true, animated ? static_cast<double>(i) : -1.0);
    AddImageColors(quantizer, width, height, picture.Pixels);
  }
  if (animated) {
    // A fixed cube of 64 colours, so that what appears later than each page's
    // first picture still finds a near colour.
    TImg small(64, 1);
    TImg& cube = count < 256 ? small : picture;
    if (!cube.HasPixels()) return false;
    std::uint32_t colours[64];
    for (std::uint32_t j = 0; j < 64; ++j)
      colours[j] = (j % 4) * 255 / 3 << 16 | ((j / 4) % 4) * 255 / 3 << 8 | ((j / 16) % 4) * 255 / 3;
    const std::size_t cells = static_cast<std::size_t>(cube.Width) * static_cast<std::size_t>(cube.Height);
    for (std::size_t k = 0; k < cells; k += 64)
      std::memcpy(cube.Pixels + k, colours, std::min<std::size_t>(64, cells - k) * sizeof colours[0]);
    AddImageColors(quantizer, cube.Width, cube.Height, cube.Pixels);
  }
  std::uint8_t palette[768] = {};
  const int paletteSize = BuildPalette(quantizer, palette, transparent);

  std::string path = fileName;
  if (std::filesystem::path(path).extension().empty()) path += ".gif";
  TGifFile file(path);
  if (!file.Opened() || !file.Write(GifHeader(palette, paletteSize, width, height, animated, loops))) return false;

  TFrameRect pendingRect;
  std::vector<std::uint8_t> pendingData;
  std::int64_t pendingStamp = 0;
  bool framesTaken = false;
  bool written = true;
  const auto writePending = [&](std::int64_t delay) {
    // A delay beyond what 16 bits of hundredths hold is the same frame shown
    // again for the rest.
    do {
      const std::int64_t part = std::min(delay, kMaxFrameDelayMs);
      TSaveInfo info;
      info.siNumLoops = loops;
      TFrameInfo& frame = info.siFrames.emplace_back();
      frame.iiLeft = pendingRect.Left;
      frame.iiTop = pendingRect.Top;
      frame.iiWidth = pendingRect.Right - pendingRect.Left;
      frame.iiHeight = pendingRect.Bottom - pendingRect.Top;
      frame.iiData = pendingData;
      frame.iiColorUsed = std::max(paletteSize, 1);
      frame.iiDelay = static_cast<std::int32_t>(part);
      frame.iiTransparent = transparent;
      frame.iiTransparentColor = palette[0] | palette[1] << 8 | palette[2] << 16;
      frame.iiTransparentColorIndex = 0;
      frame.iiDisposalMethod = transparent ? dtToBackground : dtDoNothing;
      std::vector<std::uint8_t> bytes;
      written = written && WriteGifFrames(bytes, info) && file.Write(bytes);
      delay -= part;
    } while (delay > 0 && written);
  };

  if (animated) restore.Offline.Begin(Subject);
  std::int64_t t = 0, t10 = 0;
  int shownPage = -1;
  Subject->SetChangeFlags(Subject->ChangeFlags | kChangedSinceFrame);
  while (t < total && written) {
    if (TakeFrameChange(*Subject, shownPage)) {
      render(!animated, -1.0);
      TFrameRect changed;
      const TFrameRect visible = framesTaken ? VisibleChange(picture, previous) : TFrameRect{};
      if (!framesTaken || !visible.Empty()) {
        if (framesTaken) writePending(t10 - pendingStamp);
        if (!framesTaken) {
          changed = {0, 0, width, height};
        } else if (transparent) {
          // Each frame replaces the last one whole: its box holds every
          // pixel that shows.
          for (std::int32_t y = 0; y < height; ++y) {
            const std::uint32_t* now = picture.Pixels + static_cast<std::size_t>(y) * width;
            for (std::int32_t x = 0; x < width; ++x)
              if ((now[x] >> 24) != 0) changed.Add(x, y);
          }
        } else {
          changed = visible;
        }
        if (changed.Empty()) changed = {0, 0, 1, 1};
        // Only the rectangle is written, so only it is mapped: a small
        // change costs its own size, not the picture's.
        const std::int32_t w = changed.Right - changed.Left, h = changed.Bottom - changed.Top;
        const std::uint32_t* first = picture.Pixels + static_cast<std::size_t>(changed.Top) * width;
        // Whole rows (the first frame's) lie together in the picture and are
        // mapped where they are; a box narrower than the picture is gathered.
        if (w != width) {
          area.clear();
          for (std::int32_t y = changed.Top; y < changed.Bottom; ++y) {
            const std::uint32_t* row = picture.Pixels + static_cast<std::size_t>(y) * width;
            area.insert(area.end(), row + changed.Left, row + changed.Right);
          }
          first = area.data();
        }
        pendingRect = changed;
        pendingData.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        MapImageToIndices(quantizer, w, h, first, pendingData.data(), transparent);
        // The previous picture becomes this one without a copy: the next
        // render draws every pixel of the other buffer anew.
        std::swap(picture.Pixels, previous.Pixels);
        framesTaken = true;
        pendingStamp = t10;
      }
    }
    ProcessMessagesGuarded();
    t += 1000 / fps;
    t10 = t / 10 * 10;
    if (!animated) break;
    if (UpdateProgress("GIF保存 (ファイル出力中） ", static_cast<int>(t * 90 / total))) {
      ExportFailed = true;
      break;
    }
    restore.Offline.Advance(t10);
  }
  restore.Offline.End();
  if (framesTaken && pendingStamp < t10) writePending(t10 - pendingStamp);
  return written && file.Write({0x3B}) && file.Finish();
}
