/*
 * Builds GIF files in memory with giflib, for tests. Append collects the encoder's output in a
 * byte vector handed over as user data, and TMap turns a list of 0xRRGGBB colours into a giflib
 * colour table. BuildGif writes the screen descriptor, then each application extension, then each
 * frame's optional control extension, image descriptor and rows in the order the file stores them.
 * The other helpers append a hand-made, almost empty frame or make a frame of one colour.
 */
#include "support/GifBuilder.h"

#include <gif_lib.h>

#include <iterator>
#include <stdexcept>

namespace {

// This is giflib's write callback. Returning count tells giflib that every byte was taken.
int Append(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

struct TMap {
  ColorMapObject* Map = nullptr;
  // giflib needs a power-of-two table of at least 2 entries, so 5 colours make an 8-entry table
  // with three black entries at the end. An empty list leaves Map null, and then no table is
  // written.
  explicit TMap(const std::vector<std::uint32_t>& colours) {
    if (colours.empty()) return;
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
      entries[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                                static_cast<GifByteType>(colours[i])};
    Map = GifMakeMapObject(size, entries.data());
  }
  ~TMap() { GifFreeMapObject(Map); }
};

void Check(int result) {
  if (result == GIF_ERROR) throw std::runtime_error("giflib could not write the test GIF");
}

// Interlaced rows are stored in four passes: every 8th row from 0, every 8th from 4, every 4th
// from 2, then every 2nd from 1. With a height of 5 the order is 0, 4, 2, 1, 3.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  const int start[4] = {0, 4, 2, 1};
  const int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

std::vector<std::uint8_t> BuildGif(const TGifBuild& build) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append, &error);
  if (!gif) throw std::runtime_error("giflib could not open a writer");
  // The extensions written below call for the newer GIF version in the header.
  EGifSetGifVersion(gif, true);
  {
    // The global table is freed at the end of this block, right after the screen descriptor is
    // written.
    TMap global(build.Palette);
    Check(EGifPutScreenDesc(gif, build.Width, build.Height, 8, 0, global.Map));
  }
  for (const auto& app : build.Applications) {
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif, 11, app.Identifier.data()));
    // The first byte depends on the sign of Loop, and the next two are Loop's low and high bytes.
    const GifByteType loop[3] = {static_cast<GifByteType>(app.Loop < 0 ? 2 : 1), static_cast<GifByteType>(app.Loop & 0xFF),
                                 static_cast<GifByteType>((app.Loop >> 8) & 0xFF)};
    Check(EGifPutExtensionBlock(gif, 3, loop));
    Check(EGifPutExtensionTrailer(gif));
  }
  for (const auto& frame : build.Frames) {
    if (frame.Control) {
      // Disposal goes in bits 2 to 4 and bit 0 marks a transparent index. The delay is stored low
      // byte first, then the index, or 0 when there is none.
      const GifByteType control[4] = {
          static_cast<GifByteType>((frame.Disposal & 7) << 2 | (frame.Transparent >= 0 ? 1 : 0)),
          static_cast<GifByteType>(frame.Delay & 0xFF), static_cast<GifByteType>((frame.Delay >> 8) & 0xFF),
          static_cast<GifByteType>(frame.Transparent >= 0 ? frame.Transparent : 0)};
      Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control));
    }
    TMap local(frame.LocalPalette);
    Check(EGifPutImageDesc(gif, frame.Left, frame.Top, frame.Width, frame.Height, frame.Interlaced, local.Map));
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
    for (int y : RowOrder(frame.Height, frame.Interlaced)) {
      // Indices are stored row by row, so pixel (x, y) is at y * Width + x.
      for (int x = 0; x < frame.Width; ++x) row[static_cast<std::size_t>(x)] = frame.Indices[static_cast<std::size_t>(y * frame.Width + x)];
      Check(EGifPutLine(gif, row.data(), frame.Width));
    }
    // The writer copies a local colour table into the handle and forgets
    // that copy when a later image has none.
    if (gif->Image.ColorMap) {
      // The handle's copy is cleared here so that a later frame without its own table does not
      // carry it over.
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
  }
  Check(EGifCloseFile(gif, &error));
  return out;
}

std::vector<std::uint8_t> BuildGifWithShortLastFrame(const TGifBuild& build) {
  std::vector<std::uint8_t> bytes = BuildGif(build);
  // The trailer is the last byte of BuildGif's output.
  bytes.pop_back();  // the trailer
  // Image separator, left, top, width 2, height 2, no local table; code size
  // 2, then one sub-block holding the clear code (4) and the end code (5)
  // in 3 bits each; the block terminator and the trailer.
  const std::uint8_t frame[] = {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x00, 2, 1, 0x2C, 0, 0x3B};
  bytes.insert(bytes.end(), std::begin(frame), std::end(frame));
  return bytes;
}

// The count is multiplied as size_t, so large frames do not overflow int.
TGifBuildFrame SolidGifFrame(int left, int top, int width, int height, std::uint8_t index) {
  TGifBuildFrame frame;
  frame.Left = left;
  frame.Top = top;
  frame.Width = width;
  frame.Height = height;
  frame.Indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
  return frame;
}
