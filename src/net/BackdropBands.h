#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Rect.h"

class TImg;

// The host's live backdrop travels in eight horizontal bands; only the
// changed rectangle of a band goes out, as a compact image.

inline constexpr int kBackdropBands = 8;
// A peer's picture larger than this is refused: it would size our object.
inline constexpr int kMaxBackdropSide = 20000;
inline constexpr std::int64_t kMaxBackdropPixels = std::int64_t{64} << 20;

// Rows of one band: band k of a picture h rows high.
struct TBandRows {
  int Top = 0;
  int Count = 0;
};
TBandRows BandRows(int pictureHeight, int band);

// A band rectangle in band coordinates. Right below left: the whole band;
// right equal to left: nothing to send.
inline constexpr TRect kWholeBand{1, 0, 0, 0};
inline bool IsWholeBand(const TRect& r) { return r.right < r.left; }
inline bool IsNothingToSend(const TRect& r) { return r.right == r.left; }

// What one connection of the serving board gets of the backdrop.
struct TBackdropStream {
  int PageId = -1;
  std::array<TRect, kBackdropBands> Rects{};
  // Nothing goes out until the joined board asks (again).
  bool Waiting = true;
  // A frame has been started and not finished.
  bool Pending = false;
};

// The serving board's side: the band examined next and the last pixels sent.
struct TBackdropSender {
  int Band = 0;
  int LastBandTime = 0;
  std::array<std::vector<std::uint32_t>, kBackdropBands> Copies;
  std::array<int, kBackdropBands> CopyWidth{};
  bool PicturePresent = false;
};

// Compares band `band` of the picture (width x height pixels, rows `stride`
// apart) with its copy, which takes the new pixels; a copy of another size
// starts cleared. The changed rectangle is in band coordinates.
TRect ExamineBand(TBackdropSender& sender, int band, const std::uint32_t* pixels, int width, int height, int stride);

// The flags of a band message.
enum class TBandFlag : std::uint8_t { FrameEnd = 1, Desktop = 2 };

struct TBandHeader {
  int PageId = -1;
  int Flags = 0;
  int Width = 0, Height = 0;
  TRect Area;
  bool Has(TBandFlag flag) const { return (Flags & static_cast<int>(flag)) != 0; }
};

inline constexpr char kBackImageName[] = "?BackImage.";

std::string BandName(const TBandHeader& header);
// The eight numbers after "?BackImage."; none when one is missing or the
// picture's size is no picture's.
std::optional<TBandHeader> ReadBandName(const std::string& name);

// The band's rectangle of the copy as a compact image.
bool EncodeBandArea(const TBackdropSender& sender, int band, const TRect& area, std::vector<std::uint8_t>& out);

// Writes a received band into the picture (header.Width x header.Height):
// the data decode as an image of the area's size, and only what lies inside
// the picture is copied. False when the data or the area are not a band of
// this picture.
bool ApplyBandData(TImg& picture, const TBandHeader& header, std::span<const std::uint8_t> data);
