/*
 * Keeps one page's front drawing as a single zeroed block and moves it between the board's
 * container and memory. Load decodes the stored drawing into a block of the stored size, or else
 * makes a blank one of the asked size. Save and WriteTo encode the block back and clear Dirty.
 * Resize resamples the colour plane into a new block. Every block change goes through TakeBlock,
 * so the touched-page memory in SeenTouched starts over with each block.
 */
#include "board/TmDrawDataCache.h"

#include <algorithm>
#include <new>

#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/VFile.h"

namespace {

// Two planes of (h + 2) rows of w bytes, plus 4 spare bytes; for 4 x 3 that is 2 x 5 x 4 + 4 = 44.
std::size_t BlockBytes(std::int32_t width, std::int32_t height) {
  return 2 * (static_cast<std::size_t>(height) + 2) * static_cast<std::size_t>(width) + 4;
}

int Alpha(std::uint8_t p) { return p >> 6; }
int Level(std::uint8_t p, int channel) { return (p >> (2 * channel)) & 3; }

// One horizontal pair of a resampling: its alpha weight and its colour
// levels times 16.
struct TPairBlend {
  std::int64_t Weight = 0;
  std::int64_t Colour[3] = {0, 0, 0};
};

// Blends two neighbours at u/256 of the way from left to right, weighting each colour by its alpha
// so a transparent pixel lends no colour. Equal bytes skip the arithmetic. Example: left alpha 3
// level 2, right alpha 1 level 0, u = 128: wl = 384, wr = 128, weight 512, colour 16 x 768 / 512 =
// 24. Two transparent pixels give weight 0 and colour 0.
TPairBlend BlendPair(std::uint8_t left, std::uint8_t right, std::int64_t u) {
  TPairBlend pair;
  if (left == right) {
    pair.Weight = Alpha(left) * 256;
    for (int c = 0; c < 3; ++c) pair.Colour[c] = Level(left, c) * 16;
    return pair;
  }
  const std::int64_t wl = (256 - u) * Alpha(left), wr = u * Alpha(right);
  pair.Weight = wl + wr;
  if (pair.Weight != 0)
    for (int c = 0; c < 3; ++c) pair.Colour[c] = 16 * (Level(left, c) * wl + Level(right, c) * wr) / pair.Weight;
  return pair;
}

}  // namespace

TZeroedBuffer TTmDrawDataCache::NewBlock(std::int32_t width, std::int32_t height) {
  if (!IsDrawPlaneSize(width, height)) return {};
  return TZeroedBuffer(BlockBytes(width, height));
}

void TTmDrawDataCache::Load(std::int32_t width, std::int32_t height) {
  Dirty = false;
  std::int32_t storedWidth = 0, storedHeight = 0;
  std::vector<std::uint8_t> layer;
  if (TPFile* file = Board ? Board->GetPFile() : nullptr)
    layer = DecodeDrawData(*file, PageKey, storedWidth, storedHeight);
  if (!layer.empty()) {
    // The codec gives the colour plane with its spare rows; the changed
    // plane follows it.
    TZeroedBuffer block = NewBlock(storedWidth, storedHeight);
    // A stored layer longer than the block for its own size is not used. The page then gets a
    // blank plane of the asked size, as it does for an empty stream or a refused stored size.
    if (!block.empty() && layer.size() <= block.size()) {
      std::copy(layer.begin(), layer.end(), block.data());
      TakeBlock(std::move(block));
      Width = storedWidth;
      Height = storedHeight;
      return;
    }
  }
  TakeBlock(NewBlock(width, height));
  // A refused size or failed allocation leaves no plane and a 0 x 0 size.
  Width = Block.empty() ? 0 : width;
  Height = Block.empty() ? 0 : height;
}

void TTmDrawDataCache::Save() {
  TPFile* file = Board ? Board->GetPFile() : nullptr;
  if (!file || Block.empty() || PageKey < 0) return;
  TVFile stream(file, DrawDataStreamName(PageKey));
  WriteTo(stream);
}

void TTmDrawDataCache::WriteTo(TVFile& stream) {
  if (Block.empty()) return;
  EncodeDrawLayer(stream, Width, Height, Block.data());
  Dirty = false;
}

void TTmDrawDataCache::Resize(std::int32_t width, std::int32_t height) {
  if (width == Width && height == Height) return;
  TZeroedBuffer block = NewBlock(width, height);
  if (block.empty()) {
    TakeBlock({});
    Width = Height = 0;
    return;
  }
  // A plane never touched is blank, so the zeroed new block already is its resampling and the
  // loops are skipped.
  if (!Block.empty() && !PlaneUntouched()) {
    const std::int32_t oldW = Width, oldH = Height;
    const std::uint8_t* source = Block.data();
    std::vector<std::int64_t> column(width), u(width);
    // column[j] is the source column left of new column j, and u[j] its fraction in 1/256. For
    // oldW = 3, width = 4, j = 3: column 9 / 4 = 2, u = 576 - 512 = 64.
    for (std::int32_t j = 0; j < width; ++j) {
      column[j] = static_cast<std::int64_t>(oldW) * j / width;
      u[j] = static_cast<std::int64_t>(double(j) * 256.0 * oldW / width - 256.0 * double(column[j]));
    }
    for (std::int32_t i = 0; i < height; ++i) {
      const std::int64_t f = static_cast<std::int64_t>(oldH) * i / height;
      const std::int64_t g = static_cast<std::int64_t>(double(i) * 256.0 * oldH / height - 256.0 * double(f));
      // Row f + 1 may be the first spare row: transparent.
      const std::uint8_t* top = source + f * oldW;
      const std::uint8_t* bottom = top + oldW;
      std::uint8_t* out = block.data() + static_cast<std::int64_t>(i) * width;
      for (std::int32_t j = 0; j < width; ++j) {
        const std::int64_t c = column[j];
        const std::int64_t right = c + 1 < oldW ? c + 1 : c;
        const std::uint8_t p00 = top[c], p01 = top[right], p10 = bottom[c], p11 = bottom[right];
        if (p00 == p01 && p00 == p10 && p00 == p11) {
          // The new block is zeros already; writing them would fault its
          // pages in where nothing is drawn.
          if (p00 != 0) out[j] = p00;
          continue;
        }
        if (Alpha(p00) == 0 && Alpha(p01) == 0 && Alpha(p10) == 0 && Alpha(p11) == 0) continue;
        const TPairBlend upper = BlendPair(p00, p01, u[j]), lower = BlendPair(p10, p11, u[j]);
        const std::int64_t d = upper.Weight * (256 - g), h = lower.Weight * g, sum = d + h;
        int levels[3] = {0, 0, 0};
        for (int ch = 0; ch < 3; ++ch) {
          const std::int64_t channel = sum != 0 ? (upper.Colour[ch] * d + lower.Colour[ch] * h) / sum : 0;
          levels[ch] = static_cast<int>((channel + 8) >> 4);
        }
        // sum is at most 3 x 256 x 256 = 196608, so this rounds it back to an alpha level 0-3;
        // 196608 gives (768 + 128) >> 8 = 3.
        const int alpha = static_cast<int>(((sum >> 8) + 128) >> 8);
        out[j] = static_cast<std::uint8_t>(alpha << 6 | levels[2] << 4 | levels[1] << 2 | levels[0]);
      }
    }
  }
  TakeBlock(std::move(block));
  Width = width;
  Height = height;
}

bool TTmDrawDataCache::RowsUntouched(std::int64_t first, std::int64_t end) {
  // end may reach Height + 2 so the spare rows can be included. A bad range, or drawing found
  // earlier, answers false without asking the buffer.
  if (SeenTouched || first < 0 || end < first || end > std::int64_t{Height} + 2) return false;
  const std::int64_t w = Width;
  const bool untouched =
      Block.IsUntouched(static_cast<std::size_t>(first * w), static_cast<std::size_t>((end - first) * w));
  if (!untouched) SeenTouched = true;
  return untouched;
}

void TTmDrawDataCache::TakeBlock(TZeroedBuffer block) {
  Block = std::move(block);
  SeenTouched = false;
}
