/*
 * Stores, restores and draws each page's front drawing layer. EncodeDrawLayer run-length codes a
 * layer into a stream. DecodeDrawLayer reverses this, checking the sizes and the codes and noting
 * damage on the stream. The page wrappers map page indexes to stream names. For display,
 * DecodeDrawDataToImage decodes a page's layer, and ComposeDrawLayer blends it into an image; a
 * layer of another size is first resampled by ScaleDrawLayer, which picks block reduction or
 * interpolation.
 */
#include "storage/DrawData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// The block size used both to batch encoded codes before writing and to hold the codes the decoder
// reads.
constexpr std::int32_t kBuffer = 65536;
// A code is at most 6 bytes: past this the block is refilled before the next.
constexpr std::int32_t kRefillAt = 65520;

// Every pixel with alpha level 0 becomes 0, so transparent pixels join one run and a single-pixel
// code never falls in the run-marker range 1-63.
std::uint8_t Normalised(std::uint8_t value) { return value < 64 ? 0 : value; }

int AlphaLevel(std::uint8_t p) { return p >> 6; }
// Channel 0 is red (bits 0-1), 1 green, 2 blue; each level runs 0-3.
int Level(std::uint8_t p, int channel) { return (p >> (2 * channel)) & 3; }

std::uint8_t PackLevels(int alpha, const int (&colour)[3]) {
  // For example, alpha 3 with levels red 1, green 2, blue 3 packs to 192 + 48 + 8 + 1 = 249.
  return static_cast<std::uint8_t>(alpha << 6 | colour[2] << 4 | colour[1] << 2 | colour[0]);
}

// Block reduction: each target pixel takes the alpha-weighted mean level of
// its block and the block's highest alpha.
void Reduce(const std::uint8_t* layer, std::int32_t lw, std::int32_t lh, std::uint8_t* out, std::int32_t iw,
            std::int32_t ih) {
  // Blocks are at least one pixel a side. For example, lw 900 and iw 300 give bw 3, and x = 10
  // starts at sx 30, so the block covers columns 30-32.
  const std::int32_t bw = std::max(1, lw / iw), bh = std::max(1, lh / ih);
  for (std::int32_t y = 0; y < ih; ++y) {
    const std::int64_t sy = static_cast<std::int64_t>(y) * lh / ih;
    for (std::int32_t x = 0; x < iw; ++x) {
      const std::int64_t sx = static_cast<std::int64_t>(x) * lw / iw;
      int sum = 0, top = 0, channel[3] = {0, 0, 0};
      for (std::int64_t by = sy; by < sy + bh && by < lh; ++by)
        for (std::int64_t bx = sx; bx < sx + bw && bx < lw; ++bx) {
          std::uint8_t p = layer[by * lw + bx];
          int a = AlphaLevel(p);
          // Transparent pixels are skipped so they do not pull the mean toward zero. For example,
          // red level 3 at alpha 3 plus red 0 at alpha 1 gives 9 / 4 = 2, with top alpha 3.
          if (a == 0) continue;
          sum += a;
          top = std::max(top, a);
          for (int c = 0; c < 3; ++c) channel[c] += Level(p, c) * a;
        }
      int colour[3] = {0, 0, 0};
      if (sum > 0)
        for (int c = 0; c < 3; ++c) colour[c] = channel[c] / sum;
      out[static_cast<std::int64_t>(y) * iw + x] = sum > 0 ? PackLevels(top, colour) : 0;
    }
  }
}

// Interpolation between the four neighbours, weighted by alpha, in 1/256 steps.
void Interpolate(const std::uint8_t* layer, std::int32_t lw, std::int32_t lh, std::uint8_t* out, std::int32_t iw,
                 std::int32_t ih) {
  for (std::int32_t y = 0; y < ih; ++y) {
    const std::int64_t sy = static_cast<std::int64_t>(y) * lh / ih;
    // fy is the fraction of a source row in 1/256 steps. For example, lh 10, ih 20 and y = 3 give
    // sy 1 and fy = floor(384 - 256) = 128; sy2 is clamped to the last row.
    const std::int64_t fy = static_cast<std::int64_t>(std::floor(double(y) * 256.0 * lh / ih - 256.0 * double(sy)));
    const std::int64_t sy2 = sy + 1 < lh ? sy + 1 : sy;
    for (std::int32_t x = 0; x < iw; ++x) {
      const std::int64_t sx = static_cast<std::int64_t>(x) * lw / iw;
      const std::int64_t fx = static_cast<std::int64_t>(std::floor(double(x) * 256.0 * lw / iw - 256.0 * double(sx)));
      const std::int64_t sx2 = sx + 1 < lw ? sx + 1 : sx;
      const std::uint8_t a = layer[sy * lw + sx], b = layer[sy * lw + sx2];
      const std::uint8_t c = layer[sy2 * lw + sx], d = layer[sy2 * lw + sx2];
      std::uint8_t& target = out[static_cast<std::int64_t>(y) * iw + x];
      // When all four neighbours are below 64 the pixel is fully transparent.
      if (a < 64 && b < 64 && c < 64 && d < 64) {
        target = 0;
        continue;
      }
      // Each row blends its two pixels by alpha times horizontal weight; colours are kept at 16
      // times their level to hold fractions.
      auto row = [&](std::uint8_t left, std::uint8_t right, std::int64_t (&colour)[3]) {
        const std::int64_t pl = AlphaLevel(left) * (256 - fx), pr = AlphaLevel(right) * fx;
        const std::int64_t w = pl + pr;
        for (int ch = 0; ch < 3; ++ch)
          colour[ch] = w > 0 ? 16 * (Level(left, ch) * pl + Level(right, ch) * pr) / w : 0;
        return w;
      };
      std::int64_t topColour[3], bottomColour[3];
      const std::int64_t w1 = row(a, b, topColour), w2 = row(c, d, bottomColour);
      const std::int64_t v1 = w1 * (256 - fy), v2 = w2 * fy, w = v1 + v2;
      int colour[3];
      for (int ch = 0; ch < 3; ++ch) {
        std::int64_t value = w > 0 ? (topColour[ch] * v1 + bottomColour[ch] * v2) / w : 0;
        // Adding 8 before dividing by 16 rounds the scaled colour to the nearest level.
        colour[ch] = static_cast<int>((value + 8) / 16);
      }
      // This rounds back to an alpha level. For example, four pixels at alpha 3 give w = 768 *
      // 256, and (768 + 128) / 256 = 3.
      target = PackLevels(static_cast<int>((w / 256 + 128) / 256), colour);
    }
  }
}

}  // namespace

std::string DrawDataStreamName(int page) { return "DrawData." + std::to_string(page); }

void MoveStreamNamed(TPFile& file, const std::string& from, const std::string& to) {
  // When from is missing and to is missing too, nothing is created.
  if (from == to) return;
  if (file.Exists(from))
    file.RenameStream(from, to);
  else if (file.Exists(to))
    TVFile(&file, to).Clear();
}

void EncodeDrawLayer(TVFile& stream, std::int32_t width, std::int32_t height, const std::uint8_t* layer) {
  // Clearing first means an absent, zero-sized or all-transparent layer leaves an empty stream,
  // which readers take as no drawing.
  stream.Clear();
  stream.Seek(0);
  if (width <= 0 || height <= 0 || !layer) return;
  const std::uint64_t count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (std::all_of(layer, layer + count, [](std::uint8_t p) { return p < 64; })) return;
  stream.WriteInt(width);
  stream.WriteInt(height);

  std::vector<std::uint8_t> codes;
  codes.reserve(kBuffer);
  auto flush = [&] {
    stream.Write(codes.data(), static_cast<std::int32_t>(codes.size()));
    codes.clear();
  };
  auto putRun = [&](std::uint64_t length, std::uint8_t value) {
    // Longer runs than four count bytes can say go out as several.
    while (length > 0) {
      // Pieces of at most 2^32 pixels keep n = piece - 1 within four count bytes. For example, a
      // run of 100 gives n 99, coded as 60, 99, value; a run of 5 gives 4, value; a run of 1 gives
      // the value alone.
      const std::uint64_t piece = std::min<std::uint64_t>(length, 0x100000000ull);
      const std::uint64_t n = piece - 1;
      if (n == 0) {
        codes.push_back(value);
      } else if (n < 60) {
        codes.push_back(static_cast<std::uint8_t>(n));
        codes.push_back(value);
      } else {
        // The number of count bytes n needs; the marker 59 + bytes is 60-63.
        int bytes = n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x1000000 ? 3 : 4;
        codes.push_back(static_cast<std::uint8_t>(59 + bytes));
        for (int i = bytes - 1; i >= 0; --i) codes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        codes.push_back(value);
      }
      if (codes.size() > kRefillAt) flush();
      length -= piece;
    }
  };
  // layer[0] exists because a zero-sized layer returned above. Runs continue across row ends,
  // since the pixels form one sequence.
  std::uint8_t value = Normalised(layer[0]);
  std::uint64_t run = 1;
  for (std::uint64_t i = 1; i < count; ++i) {
    std::uint8_t next = Normalised(layer[i]);
    if (next == value) {
      ++run;
      continue;
    }
    putRun(run, value);
    value = next;
    run = 1;
  }
  putRun(run, value);
  // Writes the codes still in the batch.
  flush();
}

std::vector<std::uint8_t> DecodeDrawLayer(TVFile& stream, std::int32_t& width, std::int32_t& height) {
  // Every early return therefore reports 0 x 0.
  width = height = 0;
  stream.Seek(0);
  std::int32_t w = 0, h = 0;
  const std::int32_t sizes = stream.ReadInt(w) + stream.ReadInt(h);
  // An empty stream is a page without drawing, not damage.
  if (stream.Size() == 0) return {};
  // A writer stores a layer whole or not at all: sizes it could not have
  // written are damage, which the board is told of. Codes that stop short of
  // the last pixel are a stream cut short: what they painted is exact and
  // kept. Codes that run past the last pixel went wrong somewhere before,
  // nobody can say where: the page shows without that drawing, and the
  // stream is emptied so that no save writes it back as the page's drawing.
  if (sizes < 8 || w < 0 || h < 0 || w > kMaxDrawLayerSide || h > kMaxDrawLayerSide ||
      static_cast<std::int64_t>(w) * h > kMaxDecodedPixels) {
    stream.NoteDamage();
    return {};
  }
  if (w == 0 || h == 0) return {};
  const std::int64_t count = static_cast<std::int64_t>(w) * h;
  std::vector<std::uint8_t> layer;
  try {
    // The two zeroed spare rows are for the samplers. An allocation failure returns empty without
    // noting damage.
    layer.assign(static_cast<std::size_t>(count + 2 * static_cast<std::int64_t>(w)), 0);
  } catch (const std::bad_alloc&) {
    return {};
  }

  // Read past the end, the block holds zeros; once only those are left the
  // rest of the layer stays empty.
  std::vector<std::uint8_t> block(kBuffer);
  std::int32_t valid = std::max(0, stream.Read(block.data(), kBuffer));
  std::int32_t pos = 0;
  std::int64_t done = 0;
  bool damaged = false;
  // The loop ends once every pixel is set or the valid bytes are used up.
  while (done < count && pos < valid) {
    std::uint8_t b = block[pos++];
    std::uint64_t length = 1;
    std::uint8_t value = b;
    if (b >= 1 && b <= 59) {
      length = b + 1u;
      value = block[pos++];
    } else if (b >= 60 && b <= 63) {
      std::uint64_t n = 0;
      for (int i = 0; i < b - 59; ++i) n = n << 8 | block[pos++];
      length = n + 1;
      value = block[pos++];
    }
    // For example, with count 10 and done 8, a run of 5 sets only 2 pixels and marks the stream
    // damaged.
    const std::int64_t take = static_cast<std::int64_t>(std::min<std::uint64_t>(length, count - done));
    if (static_cast<std::uint64_t>(take) < length) damaged = true;
    std::memset(layer.data() + done, value, static_cast<std::size_t>(take));
    done += take;
    // The unread tail moves to the front and new bytes are read after it. New bytes count only if
    // the whole tail was valid: once the stream's end is inside the block, valid shrinks to the
    // unread valid bytes.
    if (pos > kRefillAt) {
      std::memmove(block.data(), block.data() + pos, static_cast<std::size_t>(kBuffer - pos));
      const std::int32_t kept = std::max(0, valid - pos);
      const std::int32_t got = std::max(0, stream.Read(block.data() + kBuffer - pos, pos));
      valid = kept + (kept == kBuffer - pos ? got : 0);
      pos = 0;
    }
  }
  if (damaged) {
    stream.NoteDamage();
    stream.Clear();
    return {};
  }
  // Pixels never decoded stay 0. A pos past valid means the last code took bytes beyond the
  // stream's end. Either way the layer is still returned.
  if (done < count || pos > valid) stream.NoteDamage();
  width = w;
  height = h;
  return layer;
}

bool IsDrawPlaneSize(std::int64_t width, std::int64_t height) {
  // The int64 parameters keep width * height from overflowing.
  return width > 0 && height > 0 && width <= kMaxDrawLayerSide && height <= kMaxDrawLayerSide &&
         width * height <= kMaxDecodedPixels;
}

void EncodeDrawData(TPFile& file, int page, std::int32_t width, std::int32_t height, const std::uint8_t* layer) {
  if (page < 0) return;
  TVFile stream(&file, DrawDataStreamName(page));
  EncodeDrawLayer(stream, width, height, layer);
}

std::vector<std::uint8_t> DecodeDrawData(TPFile& file, int page, std::int32_t& width, std::int32_t& height) {
  width = height = 0;
  // A missing stream returns empty before any TVFile is made for it.
  if (page < 0 || !file.Exists(DrawDataStreamName(page))) return {};
  TVFile stream(&file, DrawDataStreamName(page));
  return DecodeDrawLayer(stream, width, height);
}

void ScaleDrawLayer(const std::uint8_t* layer, std::int32_t lw, std::int32_t lh, std::uint8_t* out, std::int32_t width,
                    std::int32_t height) {
  if (!layer || !out || lw <= 0 || lh <= 0 || width <= 0 || height <= 0) return;
  // For example, 900 x 600 to 300 x 200 is three times in both directions and takes Reduce; 600 x
  // 600 to 300 x 300 interpolates. The int64 keeps 3 * width from overflowing.
  if (lw == width && lh == height)
    std::memcpy(out, layer, static_cast<std::size_t>(width) * height);
  else if (lw >= 3 * std::int64_t{width} && lh >= 3 * std::int64_t{height})
    Reduce(layer, lw, lh, out, width, height);
  else
    Interpolate(layer, lw, lh, out, width, height);
}

void ComposeDrawLayer(TImg& image, const std::uint8_t* layer, std::int32_t lw, std::int32_t lh) {
  if (!image.HasPixels() || !layer || lw <= 0 || lh <= 0) return;
  const std::int32_t iw = image.Width, ih = image.Height;
  if (iw <= 0 || ih <= 0) return;
  std::vector<std::uint8_t> scaled;
  const std::uint8_t* source = layer;
  if (lw != iw || lh != ih) {
    try {
      // If this allocation fails, the image is left unchanged.
      scaled.assign(static_cast<std::size_t>(iw) * ih, 0);
    } catch (const std::bad_alloc&) {
      return;
    }
    ScaleDrawLayer(layer, lw, lh, scaled.data(), iw, ih);
    source = scaled.data();
  }
  const std::int64_t count = static_cast<std::int64_t>(iw) * ih;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint8_t p = source[i];
    // Alpha levels 1, 2, 3 give 85, 170, 255.
    const std::uint32_t t = AlphaLevel(p) * 255u / 3u;
    if (t == 0) continue;
    std::uint32_t colour[3];
    for (int c = 0; c < 3; ++c) colour[c] = Level(p, c) * 255u / 3u;
    std::uint32_t& pixel = image.Pixels[i];
    const std::uint32_t oldAlpha = pixel >> 24;
    // An opaque drawing pixel, or an image pixel with alpha 0, is replaced outright, with red in
    // bits 16-23.
    if (t == 255 || oldAlpha == 0) {
      pixel = t << 24 | colour[0] << 16 | colour[1] << 8 | colour[2];
      continue;
    }
    std::uint32_t mixed[3];
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t old = (pixel >> (16 - 8 * c)) & 0xFF;
      // For example, t 85 over old red 255 with new red 0 gives 255 * 171 / 256 = 170; the result
      // keeps the larger alpha.
      mixed[c] = (old * (256 - t) + colour[c] * t) / 256;
    }
    pixel = std::max(t, oldAlpha) << 24 | mixed[0] << 16 | mixed[1] << 8 | mixed[2];
  }
}

void DecodeDrawDataToImage(TPFile& file, TImg& image, double page) {
  // The range check keeps the floored page within int; NaN, infinities and negatives draw nothing.
  if (!std::isfinite(page) || page < 0 || page >= 2147483647.0) return;
  std::int32_t width = 0, height = 0;
  // A fractional page uses its floor: 2.7 draws page 2.
  std::vector<std::uint8_t> layer = DecodeDrawData(file, static_cast<int>(std::floor(page)), width, height);
  if (!layer.empty()) ComposeDrawLayer(image, layer.data(), width, height);
}
