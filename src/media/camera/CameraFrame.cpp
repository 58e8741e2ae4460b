#include "media/camera/CameraFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/BgrRow.h"
#include "core/Img.h"
#include "core/WorkerPool.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
// Fewer pixels than this are not worth handing to another thread.
constexpr std::int64_t kLeastBandPixels = 65536;
// A frame of up to this many pixels (1280 x 720 and smaller) is widened on
// the thread that takes it: its rows, just written by the capture, would
// have to cross to the workers' caches as well, and waking them costs more
// than the pass itself (0.2 ms on one thread against 0.4 to 0.6 ms shared
// out). A larger frame no longer fits the caches, and is shared out.
constexpr std::int64_t kOneThreadFramePixels = 1 << 20;

std::uint32_t FramePixel(const std::uint8_t* frame, int width, int col, int row) {
  const std::uint8_t* p = frame + (static_cast<std::size_t>(row) * width + col) * 3;
  return kOpaque | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

}  // namespace

double LeadingCameraNumber(const std::string& text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const std::string rest = text.substr(pos);
  char* end = nullptr;
  const double value = std::strtod(rest.c_str(), &end);
  return end == rest.c_str() || !std::isfinite(value) ? 0 : std::trunc(value);
}

std::uint32_t TransparentColourOfText(const std::string& text) {
  constexpr std::uint32_t kWhite = 0xFFFFFF;
  const std::size_t at = text.find("TrColor=");
  const double value = at == std::string::npos ? 0 : LeadingCameraNumber(text, at + 8);
  const std::uint32_t colour = value > 0 && value <= 0xFFFFFFFF ? static_cast<std::uint32_t>(value) : 0;
  return colour == 0 ? kWhite : colour & 0xFFFFFF;
}

void RequestedSizeFromText(const std::string& text, int ownWidth, int ownHeight, int& width, int& height) {
  width = std::clamp(ownWidth, 1, 65535);
  height = std::clamp(ownHeight, 1, 65535);
  const std::size_t key = text.find("ReqSize");
  if (key == std::string::npos) return;
  const std::size_t equals = text.find('=', key);
  if (equals == std::string::npos) return;
  // Each dimension is carried in 16 bits: a larger number asks for the
  // largest, a missing or non-positive one for the part's own.
  const double w = LeadingCameraNumber(text, equals + 1);
  if (w > 0) width = static_cast<int>(std::min(w, 65535.0));
  const std::size_t comma = text.find(',', equals);
  if (comma == std::string::npos) return;
  const double h = LeadingCameraNumber(text, comma + 1);
  if (h > 0) height = static_cast<int>(std::min(h, 65535.0));
}

void DrawCameraFrame(TImg& picture, const std::uint8_t* frame, int w, int h, bool mirrorX, bool mirrorY,
                     std::uint32_t background) {
  const int iw = picture.Width, ih = picture.Height;
  if (!picture.HasPixels() || iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return;
  // A picture of the frame's own size takes each row whole, without the
  // sampling arithmetic; a mirrored row is turned round while it is still
  // in the cache.
  if (iw == w && ih == h) {
    // Large frames are shared out in bands of rows to the worker pool.
    const std::int64_t pixels = std::int64_t{iw} * ih;
    const int bands = pixels <= kOneThreadFramePixels
                          ? 1
                          : static_cast<int>(std::clamp<std::int64_t>(pixels / kLeastBandPixels, 1,
                                                                      TWorkerPool::Shared().Threads()));
    auto band = [&](int b) {
      for (int r = ih * b / bands; r < ih * (b + 1) / bands; ++r) {
        const std::uint8_t* in = frame + static_cast<std::size_t>(h - 1 - r) * w * 3;
        std::uint32_t* out = picture.Pixels + static_cast<std::size_t>(mirrorY ? ih - 1 - r : r) * iw;
        BgrRowToArgb(in, out, iw);
        if (mirrorX) std::reverse(out, out + iw);
      }
    };
    if (bands == 1) band(0);
    else TWorkerPool::Shared().Run(bands, band);
    return;
  }
  long long sw = w, sh = h, x0 = 0, y0 = 0;
  if (static_cast<long long>(h) * iw <= static_cast<long long>(w) * ih) {
    sh = static_cast<long long>(ih) * w / iw;
    y0 = (h - sh) / 2;
  } else {
    sw = static_cast<long long>(iw) * h / ih;
    x0 = (w - sw) / 2;
  }
  for (int r = 0; r < ih; ++r) {
    const long long row = sh * (ih - 1 - r) / ih + y0;
    std::uint32_t* out = picture.Pixels + static_cast<std::size_t>(mirrorY ? ih - 1 - r : r) * iw;
    for (int c = 0; c < iw; ++c) {
      const long long col = c * sw / iw + x0;
      const bool inside = row >= 0 && row < h && col >= 0 && col < w;
      out[mirrorX ? iw - 1 - c : c] =
          inside ? FramePixel(frame, w, static_cast<int>(col), static_cast<int>(row)) : background;
    }
  }
}

