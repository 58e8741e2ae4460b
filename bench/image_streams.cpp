// Compact image streams against plain libjpeg-turbo on the same pixels, and
// the GIF export path (quantize and encode one full-HD frame).
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "PlainJpeg.h"
#include "core/CompressColorF.h"
#include "core/GifFrameWriter.h"
#include "core/Img.h"
#include "storage/ImgStream.h"

namespace {

// Every benchmark here works on one full-HD frame, and PlainEncode steps through rows of exactly
// kWidth pixels, so the frame in Photo must keep these sizes.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The same setting goes to jpeg_set_quality and to EncodeCompressed, so both encoders work at one
// quality.
constexpr int kQuality = 85;

// A smooth photo-like picture with a soft-edged alpha: an opaque middle,
// a fading border and a transparent corner.
const TImg& Photo() {
  // The lambda runs once, on the first call, and the picture is never deleted, so every benchmark
  // gets a reference to the same pixels for the whole run.
  static TImg* image = [] {
    auto* img = new TImg(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // edge is the distance to the nearest border, e.g. pixel (10, 500) gives min(10, 1909,
        // 500, 579) = 10.
        const int edge = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
        // Alpha is 0 where x + y < 300 (the top-left corner), edge * 4 within 64 pixels of a
        // border, and 255 inside; e.g. (10, 500) has x + y = 510 and edge 10, so alpha 40.
        const uint32_t alpha = x + y < 300 ? 0 : edge < 64 ? static_cast<uint32_t>(edge * 4) : 255;
        const uint32_t r = static_cast<uint32_t>((x * 255 / kWidth + (y * x) % 17) & 255);
        const uint32_t g = static_cast<uint32_t>((y * 255 / kHeight + (x ^ y) % 13) & 255);
        const uint32_t b = static_cast<uint32_t>(((x + y) / 12 + (x * 7 + y * 3) % 11) & 255);
        // Packed as 0xAARRGGBB, which in little-endian memory reads B, G, R, A: the byte order the
        // JCS_EXT_BGRX and JCS_EXT_BGRA layouts below expect.
        img->Pixels[y * kWidth + x] = alpha << 24 | r << 16 | g << 8 | b;
      }
    return img;
  }();
  return *image;
}

// Encodes with plain libjpeg-turbo into a memory buffer and returns a vector copy of it.
std::vector<uint8_t> PlainEncode(const TImg& image) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates and grows buffer itself; buffer and size hold the finished stream only
  // after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 4;
  // BGRX takes four bytes a pixel and ignores the fourth, so alpha is dropped.
  info.in_color_space = JCS_EXT_BGRX;
  // jpeg_set_defaults picks its defaults from in_color_space, so the colour space must be set
  // before this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kQuality, TRUE);
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // One scanline at a time; next_scanline advances inside jpeg_write_scanlines.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(image.Pixels + info.next_scanline * kWidth);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The stream is copied out and the library's buffer is released with std::free.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

void PlainDecode(const std::vector<uint8_t>& bytes, TImg& image) {
  // The callback hands back image.Pixels whatever its two JDIMENSION arguments are; BGRA output
  // matches the 0xAARRGGBB layout.
  PlainJpegDecode(bytes.data(), bytes.size(), JCS_EXT_BGRA,
                  [&](JDIMENSION, JDIMENSION) { return reinterpret_cast<JSAMPROW>(image.Pixels); });
}

void BM_LibjpegEncode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainEncode(Photo()));
}
BENCHMARK(BM_LibjpegEncode)->Unit(benchmark::kMillisecond);

// Each iteration times ours and the reference back to back, so the ratio
// compares them under the same conditions.
void BM_CompactSave(benchmark::State& state) {
  // block is reused by every iteration; the bytes counter reads its size after the last one.
  std::vector<uint8_t> block;
  double ours = 0, reference = 0;
  for (auto _ : state) {
    auto start = TBenchClock::now();
    benchmark::DoNotOptimize(PlainEncode(Photo()));
    // The reference time is only summed for the ratio: with UseManualTime only SetIterationTime's
    // value, ours, is reported.
    reference += SecondsSince(start);
    start = TBenchClock::now();
    EncodeCompressed(Photo(), kQuality, block);
    benchmark::DoNotOptimize(block.data());
    const double elapsed = SecondsSince(start);
    ours += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["bytes"] = static_cast<double>(block.size());
  // Below 1 means EncodeCompressed is faster, e.g. 0.8 s ours against 1.0 s reference gives 0.8.
  state.counters["ratio_to_libjpeg"] = ours / reference;
}
BENCHMARK(BM_CompactSave)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LibjpegDecode(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed.
  const std::vector<uint8_t> bytes = PlainEncode(Photo());
  TImg image(kWidth, kHeight);
  for (auto _ : state) PlainDecode(bytes, image);
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

void BM_CompactLoad(benchmark::State& state) {
  std::vector<uint8_t> block;
  EncodeCompressed(Photo(), kQuality, block);
  const std::vector<uint8_t> plain = PlainEncode(Photo());
  TImg image(kWidth, kHeight);
  double ours = 0, reference = 0;
  for (auto _ : state) {
    auto start = TBenchClock::now();
    // Both decoders write into the same image; the compact decode overwrites the plain one each
    // iteration.
    PlainDecode(plain, image);
    reference += SecondsSince(start);
    start = TBenchClock::now();
    benchmark::DoNotOptimize(DecodeCompressed(image, block.data(), block.size()));
    const double elapsed = SecondsSince(start);
    ours += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["ratio_to_libjpeg"] = ours / reference;
}
BENCHMARK(BM_CompactLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QuantizeAndGifEncode(benchmark::State& state) {
  const TImg& photo = Photo();
  for (auto _ : state) {
    // A new quantizer each iteration, so the palette is built from no colours each time.
    TCompressColorF quantizer;
    BeginColorQuantize(quantizer);
    AddImageColors(quantizer, kWidth, kHeight, photo.Pixels);
    // 768 bytes is the GIF standard's largest colour table, 256 entries of three bytes.
    std::array<uint8_t, 768> palette{};
    // The returned entry count becomes the frame's iiColorUsed.
    const int entries = BuildPalette(quantizer, palette.data(), true);
    TSaveInfo info;
    TFrameInfo frame;
    frame.iiWidth = kWidth;
    frame.iiHeight = kHeight;
    frame.iiDelay = 100;
    frame.iiTransparent = true;
    frame.iiDisposalMethod = dtToBackground;
    frame.iiColorUsed = entries;
    // One index byte a pixel, 1920 * 1080 = 2,073,600; the cast makes the product a size_t.
    frame.iiData.resize(static_cast<size_t>(kWidth) * kHeight);
    // Maps pixels through the palette built above, so it comes after BuildPalette and before
    // EndColorQuantize.
    MapImageToIndices(quantizer, kWidth, kHeight, photo.Pixels, frame.iiData.data(), true);
    EndColorQuantize(quantizer);
    // frame is moved into info and not touched afterwards.
    info.siFrames.push_back(std::move(frame));
    std::vector<uint8_t> out;
    WriteGifFrames(out, info);
    benchmark::DoNotOptimize(out.data());
    // Set every iteration; the last iteration's size is what is reported.
    state.counters["bytes"] = static_cast<double>(out.size());
  }
}
BENCHMARK(BM_QuantizeAndGifEncode)->Unit(benchmark::kMillisecond);

}  // namespace
