// The bands of the host's live backdrop: their rows, what changed, and their
// messages.

#include "net/BackdropBands.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/Img.h"
#include "storage/ImgStream.h"

// A band is the picture height divided by eight, rounded up, with the last band taking the rest,
// and each count is clamped to the picture. For 100 rows, band 7 starts at 91 with 9 rows; for 10
// rows, bands are 2 rows and bands 5 to 7 are empty.
TBandRows BandRows(int pictureHeight, int band) {
  const int b = (pictureHeight + 7) / 8;
  const int top = band * b;
  const int count = band == kBackdropBands - 1 ? pictureHeight - top : b;
  return {top, std::clamp(count, 0, std::max(0, pictureHeight - top))};
}

TRect ExamineBand(TBackdropSender& sender, int band, const std::uint32_t* pixels, int width, int height, int stride) {
  const TBandRows rows = BandRows(height, band);
  const std::size_t b = static_cast<std::size_t>((height + 7) / 8);
  std::vector<std::uint32_t>& copy = sender.Copies[static_cast<std::size_t>(band)];
  // The copy always holds a full band height, even for a shorter last band, and restarts zeroed
  // when the width changes, so the next examination reports every row that is not all zero.
  if (sender.CopyWidth[static_cast<std::size_t>(band)] != width || copy.size() != static_cast<std::size_t>(width) * b) {
    copy.assign(static_cast<std::size_t>(width) * b, 0);
    sender.CopyWidth[static_cast<std::size_t>(band)] = width;
  }
  // Starts inverted (left at width, right at 0) so the first changed row sets all four sides;
  // bottom can simply take y + 1 because rows are visited downward.
  TRect changed{width, rows.Count, 0, 0};
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < rows.Count; ++y) {
    const std::uint32_t* source = pixels + static_cast<std::int64_t>(rows.Top + y) * stride;
    std::uint32_t* kept = copy.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // Most rows of a still picture are unchanged: one comparison skips them.
    if (std::memcmp(source, kept, rowBytes) == 0) continue;
    // The row is known to differ somewhere, so both scans stop at a differing pixel without
    // leaving the row.
    int first = 0, last = width - 1;
    while (source[first] == kept[first]) ++first;
    while (source[last] == kept[last]) --last;
    std::memcpy(kept, source, rowBytes);
    changed.left = std::min(changed.left, first);
    changed.right = std::max(changed.right, last + 1);
    changed.top = std::min(changed.top, y);
    changed.bottom = y + 1;
  }
  return changed.right > changed.left ? changed : TRect{};
}

// Example: page 3, flags 1, 640 by 480, area 0,0,640,60 gives "?BackImage.3,1,640,480,0,0,640,60";
// a comma goes before every number but the first.
std::string BandName(const TBandHeader& h) {
  std::string name = kBackImageName;
  for (const int value : {h.PageId, h.Flags, h.Width, h.Height, h.Area.left, h.Area.top, h.Area.right, h.Area.bottom}) {
    if (name.size() > sizeof kBackImageName - 1) name += ',';
    name += std::to_string(value);
  }
  return name;
}

std::optional<TBandHeader> ReadBandName(const std::string& name) {
  // The name must begin with the prefix; from_chars accepts an optional minus sign, and every
  // number but the last must be followed by a comma.
  if (name.rfind(kBackImageName, 0) != 0) return std::nullopt;
  std::array<int, 8> v{};
  const char* at = name.data() + sizeof kBackImageName - 1;
  const char* end = name.data() + name.size();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto [next, error] = std::from_chars(at, end, v[i]);
    if (error != std::errc{}) return std::nullopt;
    at = next;
    if (i + 1 < v.size()) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
  }
  TBandHeader h{v[0], v[1], v[2], v[3], TRect{v[4], v[5], v[6], v[7]}};
  // Only the picture's size is checked here; the area is checked against this size by
  // ApplyBandData.
  if (h.Width <= 0 || h.Height <= 0 || h.Width > kMaxBackdropSide || h.Height > kMaxBackdropSide ||
      std::int64_t{h.Width} * h.Height > kMaxBackdropPixels)
    return std::nullopt;
  return h;
}

bool EncodeBandArea(const TBackdropSender& sender, int band, const TRect& area, std::vector<std::uint8_t>& out) {
  const std::size_t index = static_cast<std::size_t>(band);
  const int width = sender.CopyWidth[index];
  if (area.IsEmpty() || width <= 0) return false;
  TImg image(area.Width(), area.Height());
  if (!image.HasPixels()) return false;
  for (int y = 0; y < area.Height(); ++y)
    std::memcpy(image.Pixels + static_cast<std::int64_t>(y) * image.Width,
                sender.Copies[index].data() + static_cast<std::size_t>(area.top + y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(area.left),
                static_cast<std::size_t>(area.Width()) * 4);
  out.clear();
  return EncodeCompressed(image, 100, out) >= 0;
}

bool ApplyBandData(TImg& picture, const TBandHeader& h, std::span<const std::uint8_t> data) {
  const TRect& a = h.Area;
  // An empty message carries no pixels and changes nothing, whatever its header says.
  if (data.empty()) return true;
  if (picture.Width != h.Width || picture.Height != h.Height || !picture.HasPixels()) return false;
  // Edges are subtracted in 64 bits so that extreme values from a peer cannot overflow before the
  // range check.
  const std::int64_t w = std::int64_t{a.right} - a.left, rows = std::int64_t{a.bottom} - a.top;
  // A band never exceeds the picture it belongs to.
  if (w < 1 || rows < 1 || w > h.Width || rows > h.Height) return false;
  TImg band(static_cast<int>(w), static_cast<int>(rows));
  if (!band.HasPixels()) return false;
  bool damaged = false;
  DecodeCompressed(band, data.data(), data.size(), &damaged);
  if (damaged) return false;
  // The area is in picture coordinates here and may reach outside; only the overlap is copied,
  // offset into the band. An area starting at left -10 copies from band column 10 to picture
  // column 0.
  const TRect inside = IntersectRects(a, TRect{0, 0, h.Width, h.Height});
  if (inside.IsEmpty()) return true;
  for (int y = inside.top; y < inside.bottom; ++y)
    std::memcpy(picture.Pixels + static_cast<std::int64_t>(y) * picture.Width + inside.left,
                band.Pixels + static_cast<std::int64_t>(y - a.top) * band.Width + (inside.left - a.left),
                static_cast<std::size_t>(inside.Width()) * 4);
  return true;
}
