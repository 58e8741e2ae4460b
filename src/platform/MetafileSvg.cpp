/*
 * Converts metafile bytes to SVG text by running the matching library in a child process bounded
 * in time and output size. Each converter copies the input, bounds the copy in place, then drives
 * its library. An empty string means failure, and MetafileToSvg turns that or a failed child into
 * nullopt.
 */
#include "platform/MetafileSvg.h"

#include <emf2svg.h>
extern "C" {
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

#include <cstdlib>
#include <vector>

#include "platform/ChildOutput.h"
#include "platform/MetafileBounds.h"

namespace {

// The older form's own size is taken at the screen's resolution.
constexpr double kScreenDpi = 96;

std::string EnhancedToSvg(std::span<const std::uint8_t> bytes) {
  // The library takes its input as writable; it gets a copy.
  std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
  // Bounding works on the copy, so the caller's bytes stay as given; a copy that cannot be bounded
  // gives the empty failure string.
  if (!BoundEnhancedMetafile(input)) return {};
  char noNamespace[] = "";
  generatorOptions options{};
  options.nameSpace = noNamespace;
  options.svgDelimiter = true;
  char* out = nullptr;
  std::size_t length = 0;
  const int ok = emf2svg(reinterpret_cast<char*>(input.data()), input.size(), &out, &length, &options);
  // Output is taken only when the call reports success and gave a buffer; the buffer is freed
  // either way, and free accepts null.
  std::string svg = ok && out ? std::string(out, length) : std::string();
  std::free(out);
  return svg;
}

std::string WindowsToSvg(std::span<const std::uint8_t> bytes) {
  std::vector<unsigned char> input(bytes.begin(), bytes.end());
  if (!BoundWindowsMetafile(input)) return {};
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI* api = nullptr;
  // The handle is destroyed when it is set, even though creation failed.
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return {};
  }
  std::string svg;
  wmfD_Rect bounds{};
  if (wmf_mem_open(api, input.data(), static_cast<long>(input.size())) == wmf_E_None &&
      wmf_scan(api, 0, &bounds) == wmf_E_None) {
    wmf_svg_t* device = WMF_SVG_GetData(api);
    char description[] = "";
    device->out = wmf_stream_create(api, nullptr);
    device->Description = description;
    device->bbox = bounds;
    unsigned int width = 0, height = 0;
    // The display size in pixels at 96 dots per inch becomes the SVG's width and height.
    wmf_display_size(api, &width, &height, kScreenDpi, kScreenDpi);
    device->width = width;
    device->height = height;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    const bool played = wmf_play(api, 0, &bounds) == wmf_E_None;
    // The memory stream's text belongs to the library until it is destroyed.
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, device->out, &text, &length);
    // The stream is destroyed whether or not play succeeded; its text is kept only after a
    // successful play.
    if (played && text) svg.assign(text, length);
    wmf_mem_close(api);
  }
  wmf_api_destroy(api);
  return svg;
}

}  // namespace

std::optional<std::string> MetafileToSvg(std::span<const std::uint8_t> bytes, TMetafileKind kind) {
  if (kind == TMetafileKind::None || bytes.empty()) return std::nullopt;
  std::optional<std::string> svg = OutputOfChild(
      [&] { return kind == TMetafileKind::Enhanced ? EnhancedToSvg(bytes) : WindowsToSvg(bytes); }, std::chrono::milliseconds(kConversionMilliseconds),
      kMaxSvgBytes);
  // An empty result, from a failed conversion or a child that gave nothing, counts as no picture.
  if (!svg || svg->empty()) return std::nullopt;
  return svg;
}
