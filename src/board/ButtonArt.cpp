/*
 * Turns two blocks of packed artwork into usable data: UnpackButtonAtlas expands run-length codes
 * into a fixed-size byte block, and MakeButtonImages decodes the PNG sheet and cuts it into square
 * images in row-major order.
 */
#include "board/ButtonArt.h"

#include <algorithm>
#include <cstring>

#include "core/Png.h"

std::vector<std::uint8_t> UnpackButtonAtlas(const std::uint8_t* packed, std::size_t size) {
  std::vector<std::uint8_t> atlas(kAtlasBlockSize, 0);
  // The first eight bytes are the width and height, which are skipped because the atlas size is
  // fixed.
  std::size_t pos = 8;  // past the width and height, which the cells fix
  // Past the end this yields 0 but still advances pos, so a code cut short reads zeros and the
  // loop's pos < size test then ends it.
  auto next = [&]() -> std::uint8_t { return pos < size ? packed[pos++] : (pos++, 0); };
  int done = 0;
  while (done < kAtlasPixels && pos < size) {
    const std::uint8_t b = next();
    std::uint64_t count = 1;
    std::uint8_t value = b;
    // Bytes 1 to 63 start a run and any other byte is a single literal pixel. Bytes 1 to 59 give
    // count b + 1, so bytes 3, 7 make four pixels of 7. Bytes 60 to 63 are followed by b - 59
    // big-endian bytes holding n, so bytes 60, 0x10, 9 make 17 pixels of 9.
    if (b >= 1 && b <= 63) {
      std::uint64_t n = b;
      if (b >= 60) {
        n = 0;
        for (int i = 0; i < b - 59; ++i) n = n << 8 | next();
      }
      count = n + 1;
      value = next();
    }
    // The run is clamped so writes stop at kAtlasPixels, and the rest of the block stays zero.
    const int take = static_cast<int>(std::min<std::uint64_t>(count, kAtlasPixels - done));
    std::memset(atlas.data() + done, value, static_cast<std::size_t>(take));
    done += take;
  }
  return atlas;
}

std::array<std::unique_ptr<TImg>, kButtonImageCount> MakeButtonImages(const std::uint8_t* png, std::size_t size) {
  std::array<std::unique_ptr<TImg>, kButtonImageCount> images;
  TDecodedImage sheet;
  const bool decoded = DecodePng(png, size, sheet);
  // A failed decode gives zero rows, so row < rows fails for every n and each image stays as
  // constructed.
  const int columns = decoded ? sheet.Width / kButtonImageSide : 0;
  const int rows = decoded ? sheet.Height / kButtonImageSide : 0;
  for (int n = 0; n < kButtonImageCount; ++n) {
    auto image = std::make_unique<TImg>(kButtonImageSide, kButtonImageSide);
    // With 9 columns, image 20 sits at row 2, column 2.
    const int row = columns > 0 ? n / columns : 0, column = columns > 0 ? n % columns : 0;
    if (image->HasPixels() && row < rows) {
      const std::uint32_t* origin =
          sheet.Pixels.data() + static_cast<std::size_t>(row) * kButtonImageSide * sheet.Width + column * kButtonImageSide;
      // Pixels matching the top-left colour keep a zero top byte (alpha 0), and every other pixel
      // gets 0xFF there.
      const std::uint32_t key = origin[0] & 0xFFFFFF;
      for (int y = 0; y < kButtonImageSide; ++y)
        for (int x = 0; x < kButtonImageSide; ++x) {
          const std::uint32_t colour = origin[static_cast<std::size_t>(y) * sheet.Width + x] & 0xFFFFFF;
          image->Pixels[y * kButtonImageSide + x] = colour == key ? colour : 0xFF000000 | colour;
        }
    }
    images[n] = std::move(image);
  }
  return images;
}
