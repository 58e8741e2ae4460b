/*
 * Decodes GIF bytes held in memory through giflib, one record at a time, into frames of palette
 * indices clipped to the logical screen, and draws such frames onto a canvas. TGifDecoder feeds
 * giflib from a TByteSource through ReadBytes. Each Next walks records: extensions update the
 * pending control state and the loop count, and the next image is either decoded row by row by
 * ReadRows or passed by. The control state is cleared after every image, so it applies to one
 * frame only. ReadGif and CountGifFrames call Next until End or Failed, and ComposeGifFrame later
 * paints a frame's kept rows.
 */
#include "core/GifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "core/Img.h"
#include "platform/SafeFile.h"

namespace {

constexpr int kControlLabel = GRAPHICS_EXT_FUNC_CODE;
constexpr int kApplicationLabel = APPLICATION_EXT_FUNC_CODE;
// A file of more than this is not taken as a picture.
constexpr std::int64_t kMaxGifBytes = std::int64_t{1} << 30;

// The input callback giflib calls: copies at most count bytes from the current position and
// advances it. Near the end it gives fewer, e.g. 3 when 10 are asked with 3 left, and 0 once
// everything is used. A negative count reads nothing.
int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<TGifDecoder::TByteSource*>(gif->UserData);
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t n = std::min(wanted, source->Size - source->At);
  std::memcpy(out, source->Bytes + source->At, n);
  source->At += n;
  return static_cast<int>(n);
}

// Reads the sub-blocks after the extension's first one; false on a read error.
bool SkipSubBlocks(GifFileType* gif, GifByteType* block) {
  // giflib sets block to null after the last sub-block, which ends the loop.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

bool IsLoopingApplication(const GifByteType* block) {
  // block[0] is the length of the identifier and authentication code.
  if (!block || block[0] != 11) return false;
  // Both identifiers carry the loop count in the same sub-block layout, which ReadExtension reads.
  return std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
}

void FillColours(const ColorMapObject* map, TGifFrame& frame) {
  // Entries the colour table does not fill stay opaque black, so an index past the table still
  // maps to a colour.
  frame.Colours.fill(0xFF000000u);
  if (!map || !map->Colors || map->ColorCount <= 0) return;
  frame.HasPalette = true;
  // At most 256 entries are taken, the size of Colours and the range of a byte index.
  const int count = std::min(map->ColorCount, 256);
  for (int j = 0; j < count; ++j) {
    const GifColorType& c = map->Colors[j];
    // E.g. red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    frame.Colours[j] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
  }
}

// The screen row of the k-th row the decoder delivers.
std::int32_t DecodedRowY(std::int32_t k, std::int32_t height, bool interlaced) {
  if (!interlaced) return k;
  // Interlaced images arrive in four passes: rows 0, 8, 16 and so on, then 4, 12, ..., then 2, 6,
  // ..., then 1, 3, 5, ....
  static constexpr std::int32_t kStart[4] = {0, 4, 2, 1};
  static constexpr std::int32_t kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    // Rows in this pass, rounded up. For height 10 the passes hold 2, 1, 2 and 5 rows, so k = 3
    // uses up 2 and then 1 and lands on row 2, the first of the third pass.
    const std::int32_t rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (k < rows) return kStart[pass] + k * kStep[pass];
    k -= rows;
  }
  return height;
}

bool SkipImageData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  // Drains the compressed data without decoding it; this is how a frame is passed by when its
  // pixels are not wanted.
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The image's rows that fall on the screen, as they come.
bool ReadRows(GifFileType* gif, std::int32_t screenWidth, std::int32_t screenHeight, TGifFrame& frame) {
  const GifImageDesc& desc = gif->Image;
  const std::int32_t width = desc.Width;
  const std::int32_t height = desc.Height;
  // Horizontal clipping: with Left -5, width 20 and a screen 10 wide, left is 0 and right is 10,
  // so columns 5 to 14 of each decoded row are kept.
  const std::int32_t left = std::clamp<std::int32_t>(desc.Left, 0, screenWidth);
  const std::int32_t right = std::clamp<std::int32_t>(desc.Left + width, 0, screenWidth);
  frame.Left = left;
  frame.ClippedWidth = right - left;
  std::vector<GifPixelType> row(static_cast<std::size_t>(width));
  for (std::int32_t k = 0; k < height; ++k) {
    // Every row is read, even one off the screen, because giflib delivers rows only in order.
    if (DGifGetLine(gif, row.data(), width) == GIF_ERROR) return false;
    const std::int32_t y = desc.Top + DecodedRowY(k, height, desc.Interlace);
    // Rows above or below the screen keep nothing, and neither does an image with no column on it.
    if (y < 0 || y >= screenHeight || frame.ClippedWidth <= 0) continue;
    // Rows are kept as they come, so a short file costs only what it holds.
    frame.RowY.push_back(y);
    const GifPixelType* from = row.data() + (left - desc.Left);
    frame.Indices.insert(frame.Indices.end(), from, from + frame.ClippedWidth);
  }
  return true;
}

}  // namespace

TGifDecoder::TGifDecoder(const std::uint8_t* bytes, std::size_t size) : Source{bytes, size} {
  if (!bytes || size == 0) return;
  int error = 0;
  // Source's address becomes giflib's user data, and ReadBytes reads through it for as long as Gif
  // is open.
  Gif = DGifOpen(&Source, ReadBytes, &error);
  if (!Gif) return;
  // The screen's sides are capped, which bounds the size of any canvas made from them.
  ScreenWidth = std::min<std::int32_t>(Gif->SWidth, kMaxGifSide);
  ScreenHeight = std::min<std::int32_t>(Gif->SHeight, kMaxGifSide);
}

TGifDecoder::~TGifDecoder() {
  int error = 0;
  if (Gif) DGifCloseFile(Gif, &error);
}

bool TGifDecoder::ReadExtension() {
  int label = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(Gif, &label, &block) == GIF_ERROR) return false;
  // A control block needs at least 4 bytes: the packed flags, two delay bytes and the transparent
  // index.
  if (label == kControlLabel && block && block[0] >= 4 && !ControlSeen) {
    // Only the first control extension before an image belongs to it.
    ControlSeen = true;
    // Disposal sits in bits 2 to 4 of the packed byte. The delay is little-endian, so bytes 0x0A,
    // 0x00 give 10 hundredths. Bit 0 says whether byte 4 is a transparent index.
    ControlDisposal = static_cast<TGifDisposal>((block[1] >> 2) & 7);
    ControlDelay = block[2] | (block[3] << 8);
    ControlTransparent = (block[1] & 1) ? block[4] : -1;
  } else if (label == kApplicationLabel && IsLoopingApplication(block) && Loop < 0) {
    // The identifier is the first sub-block and the loop count is in the second, fetched here.
    // Only the first looping block is read, since Loop stays below 0 until one is.
    if (DGifGetExtensionNext(Gif, &block) == GIF_ERROR) return false;
    // The looping sub-block: 1, then the count, low byte first.
    if (block && block[0] >= 3 && block[1] == 1) Loop = std::min(block[2] | (block[3] << 8), 255);
  }
  // The rest of the extension is passed over from whichever sub-block was read last, which leaves
  // giflib at the next record.
  return SkipSubBlocks(Gif, block);
}

TGifStep TGifDecoder::Next(TGifFrame* frame) {
  // A decoder that did not open reports Failed on every call.
  if (!Gif) return TGifStep::Failed;
  // Frames past the cap are never read, and the rest of the file is treated as if it ended.
  if (FramesRead >= kMaxGifFrames) return TGifStep::End;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // Many writers leave out the trailer byte: bytes that end where the next
    // block would begin hold every frame whole.
    if (DGifGetRecordType(Gif, &type) == GIF_ERROR)
      return Source.At == Source.Size ? TGifStep::End : TGifStep::Failed;
    if (type == TERMINATE_RECORD_TYPE) return TGifStep::End;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension()) return TGifStep::Failed;
      continue;
    }
    // Any record other than an image descriptor here is taken as a failed file.
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(Gif) == GIF_ERROR) return TGifStep::Failed;
    const GifImageDesc& desc = Gif->Image;
    // The frame is cleared first, so no rows or colours from the caller's earlier use of it
    // survive.
    if (frame) *frame = TGifFrame{};
    // Pixels are passed by when no frame is wanted or the image has no area. An empty image still
    // counts as a frame, one with no rows.
    const bool read = !frame || desc.Width <= 0 || desc.Height <= 0 ? SkipImageData(Gif)
                                                                    : ReadRows(Gif, ScreenWidth, ScreenHeight, *frame);
    if (!read) return TGifStep::Failed;
    if (frame) {
      // The image's own colour table takes precedence over the file's global one.
      FillColours(desc.ColorMap ? desc.ColorMap : Gif->SColorMap, *frame);
      frame->HasControl = ControlSeen;
      frame->Delay = ControlDelay;
      frame->Disposal = ControlDisposal;
      frame->Transparent = ControlTransparent;
    }
    // The pending control state is cleared so it cannot carry over to the next image.
    ControlSeen = false;
    ControlDelay = 0;
    ControlDisposal = TGifDisposal::None;
    ControlTransparent = -1;
    ++FramesRead;
    return TGifStep::Frame;
  }
}

std::optional<TGifFile> ReadGif(const std::uint8_t* bytes, std::size_t size) {
  TGifDecoder decoder(bytes, size);
  if (!decoder.IsOpen()) return std::nullopt;
  TGifFile file;
  file.Width = decoder.Width();
  file.Height = decoder.Height();
  for (;;) {
    TGifFrame frame;
    const TGifStep step = decoder.Next(&frame);
    // Any failed record discards the frames read so far.
    if (step == TGifStep::Failed) return std::nullopt;
    if (step == TGifStep::End) break;
    file.Frames.push_back(std::move(frame));
  }
  // A GIF without a single image gives no file.
  if (file.Frames.empty()) return std::nullopt;
  // The loop count is read after the last frame, so a looping block met anywhere before the end
  // counts.
  file.LoopCount = decoder.LoopCount();
  return file;
}

std::size_t CountGifFrames(const std::uint8_t* bytes, std::size_t size) {
  TGifDecoder decoder(bytes, size);
  std::size_t count = 0;
  for (;;) {
    const TGifStep step = decoder.Next(nullptr);
    // A failed walk counts as no frames, as ReadGif gives none; this includes bytes that do not
    // open as a GIF.
    if (step == TGifStep::Failed) return 0;
    if (step == TGifStep::End) return count;
    ++count;
  }
}

bool ReadGifBytes(const std::string& fileName, std::vector<std::uint8_t>& bytes) {
  // Files larger than kMaxGifBytes (1 << 30 bytes) are refused.
  return ReadWholeFile(fileName, bytes, kMaxGifBytes);
}

std::optional<TGifFile> ReadGifFile(const std::string& fileName) {
  std::vector<std::uint8_t> bytes;
  if (!ReadGifBytes(fileName, bytes)) return std::nullopt;
  return ReadGif(bytes.data(), bytes.size());
}

bool ComposeGifFrame(const TGifFrame& frame, TImg& canvas) {
  if (!canvas.HasPixels() || frame.ClippedWidth <= 0) return false;
  // Clipped to the canvas width as well, in case the canvas is narrower than the screen. If Left
  // lies past the canvas, width is negative and nothing is drawn.
  const std::int32_t width = std::min(frame.ClippedWidth, canvas.Width - frame.Left);
  // Rows in Indices stay ClippedWidth apart even when fewer columns are drawn.
  const std::size_t stride = static_cast<std::size_t>(frame.ClippedWidth);
  // Every bit that differs between a pixel and its new colour, gathered
  // without a branch in the inner loops.
  std::uint32_t changed = 0;
  for (std::size_t k = 0; k < frame.RowY.size(); ++k) {
    const std::int32_t y = frame.RowY[k];
    // Rows are checked against the canvas too, since it need not be the screen's height.
    if (y < 0 || y >= canvas.Height) continue;
    const std::uint8_t* from = frame.Indices.data() + k * stride;
    std::uint32_t* to = canvas.Pixels + std::int64_t{y} * canvas.Width + frame.Left;
    // Two loops, so that when there is no transparent index nothing is tested per pixel.
    if (frame.Transparent < 0) {
      for (std::int32_t c = 0; c < width; ++c) {
        const std::uint32_t colour = frame.Colours[from[c]];
        // The XOR of the old and new colour is zero only when they are equal, so painting
        // 0xFF00FF00 over 0xFF00FF00 adds nothing to changed.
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
