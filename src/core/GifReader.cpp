#include "core/GifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Img.h"
#include "platform/SafeFile.h"

namespace {

constexpr int kControlLabel = GRAPHICS_EXT_FUNC_CODE;
constexpr int kApplicationLabel = APPLICATION_EXT_FUNC_CODE;
// A file of more than this is not taken as a picture.
constexpr std::int64_t kMaxGifBytes = std::int64_t{1} << 30;

struct TByteSource {
  const std::uint8_t* Bytes;
  std::size_t Size;
  std::size_t At = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<TByteSource*>(gif->UserData);
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t n = std::min(wanted, source->Size - source->At);
  std::memcpy(out, source->Bytes + source->At, n);
  source->At += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using TGifHandle = std::unique_ptr<GifFileType, TGifCloser>;

struct TPendingControl {
  bool Seen = false;
  std::int32_t Delay = 0;
  TGifDisposal Disposal = TGifDisposal::None;
  std::int32_t Transparent = -1;
};

// Reads the sub-blocks after the extension's first one; false on a read error.
bool SkipSubBlocks(GifFileType* gif, GifByteType* block) {
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

bool IsLoopingApplication(const GifByteType* block) {
  // block[0] is the length of the identifier and authentication code.
  if (!block || block[0] != 11) return false;
  return std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
}

bool ReadExtension(GifFileType* gif, TPendingControl& control, TGifFile& file) {
  int label = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &label, &block) == GIF_ERROR) return false;
  if (label == kControlLabel && block && block[0] >= 4 && !control.Seen) {
    // Only the first control extension before an image belongs to it.
    control.Seen = true;
    control.Disposal = static_cast<TGifDisposal>((block[1] >> 2) & 7);
    control.Delay = block[2] | (block[3] << 8);
    control.Transparent = (block[1] & 1) ? block[4] : -1;
  } else if (label == kApplicationLabel && IsLoopingApplication(block) && file.LoopCount < 0) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    // The looping sub-block: 1, then the count, low byte first.
    if (block && block[0] >= 3 && block[1] == 1) file.LoopCount = std::min(block[2] | (block[3] << 8), 255);
  }
  return SkipSubBlocks(gif, block);
}

void FillColours(const ColorMapObject* map, TGifFrame& frame) {
  frame.Colours.fill(0xFF000000u);
  if (!map || !map->Colors || map->ColorCount <= 0) return;
  frame.HasPalette = true;
  const int count = std::min(map->ColorCount, 256);
  for (int j = 0; j < count; ++j) {
    const GifColorType& c = map->Colors[j];
    frame.Colours[j] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
  }
}

// The screen row of the k-th row the decoder delivers.
std::int32_t DecodedRowY(std::int32_t k, std::int32_t height, bool interlaced) {
  if (!interlaced) return k;
  static constexpr std::int32_t kStart[4] = {0, 4, 2, 1};
  static constexpr std::int32_t kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const std::int32_t rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (k < rows) return kStart[pass] + k * kStep[pass];
    k -= rows;
  }
  return height;
}

bool SkipImageData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

bool ReadImage(GifFileType* gif, const TPendingControl& control, TGifFile& file) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
  const GifImageDesc& desc = gif->Image;
  TGifFrame frame;
  FillColours(desc.ColorMap ? desc.ColorMap : gif->SColorMap, frame);
  frame.HasControl = control.Seen;
  frame.Delay = control.Delay;
  frame.Disposal = control.Disposal;
  frame.Transparent = control.Transparent;
  const std::int32_t width = desc.Width;
  const std::int32_t height = desc.Height;
  if (width <= 0 || height <= 0) {
    if (!SkipImageData(gif)) return false;
    file.Frames.push_back(std::move(frame));
    return true;
  }
  const std::int32_t left = std::clamp<std::int32_t>(desc.Left, 0, file.Width);
  const std::int32_t right = std::clamp<std::int32_t>(desc.Left + width, 0, file.Width);
  frame.Left = left;
  frame.ClippedWidth = right - left;
  std::vector<GifPixelType> row(static_cast<std::size_t>(width));
  for (std::int32_t k = 0; k < height; ++k) {
    if (DGifGetLine(gif, row.data(), width) == GIF_ERROR) return false;
    const std::int32_t y = desc.Top + DecodedRowY(k, height, desc.Interlace);
    if (y < 0 || y >= file.Height || frame.ClippedWidth <= 0) continue;
    // Rows are kept as they come, so a short file costs only what it holds.
    frame.RowY.push_back(y);
    const GifPixelType* from = row.data() + (left - desc.Left);
    frame.Indices.insert(frame.Indices.end(), from, from + frame.ClippedWidth);
  }
  file.Frames.push_back(std::move(frame));
  return true;
}

}  // namespace

std::optional<TGifFile> ReadGif(const std::uint8_t* bytes, std::size_t size) {
  if (!bytes || size == 0) return std::nullopt;
  TByteSource source{bytes, size};
  int error = 0;
  TGifHandle gif(DGifOpen(&source, ReadBytes, &error));
  if (!gif) return std::nullopt;
  TGifFile file;
  file.Width = std::min<std::int32_t>(gif->SWidth, kMaxGifSide);
  file.Height = std::min<std::int32_t>(gif->SHeight, kMaxGifSide);
  TPendingControl control;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), control, file)) return std::nullopt;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (!ReadImage(gif.get(), control, file)) return std::nullopt;
      control = TPendingControl{};
      if (file.Frames.size() >= kMaxGifFrames) break;
    } else {
      return std::nullopt;
    }
  }
  if (file.Frames.empty()) return std::nullopt;
  return file;
}

std::optional<TGifFile> ReadGifFile(const std::string& fileName) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(fileName, bytes, kMaxGifBytes)) return std::nullopt;
  return ReadGif(bytes.data(), bytes.size());
}

bool ComposeGifFrame(const TGifFrame& frame, TImg& canvas) {
  if (!canvas.HasPixels() || frame.ClippedWidth <= 0) return false;
  const std::int32_t width = std::min(frame.ClippedWidth, canvas.Width - frame.Left);
  const std::size_t stride = static_cast<std::size_t>(frame.ClippedWidth);
  // Every bit that differs between a pixel and its new colour, gathered
  // without a branch in the inner loops.
  std::uint32_t changed = 0;
  for (std::size_t k = 0; k < frame.RowY.size(); ++k) {
    const std::int32_t y = frame.RowY[k];
    if (y < 0 || y >= canvas.Height) continue;
    const std::uint8_t* from = frame.Indices.data() + k * stride;
    std::uint32_t* to = canvas.Pixels + std::int64_t{y} * canvas.Width + frame.Left;
    if (frame.Transparent < 0) {
      for (std::int32_t c = 0; c < width; ++c) {
        const std::uint32_t colour = frame.Colours[from[c]];
        changed |= to[c] ^ colour;
        to[c] = colour;
      }
    } else {
      for (std::int32_t c = 0; c < width; ++c) {
        if (from[c] == frame.Transparent) continue;
        const std::uint32_t colour = frame.Colours[from[c]];
        changed |= to[c] ^ colour;
        to[c] = colour;
      }
    }
  }
  return changed != 0;
}
