#pragma once

// The pixel work of a scissors cut, free of the engine so that it can be
// tried on small planes: the cut's mask, the piece taken out of a composed
// picture, the hole punched into a part's picture and how a part meets the
// cut. Every mapping computes in 64 bits, so that a part far off the board
// or strongly scaled cannot overflow it; results in range are exact.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/Img.h"
#include "core/Rect.h"

struct TPartTransform;

// The cut's byte plane: Width x Height bytes row by row (more may follow).
// A byte with both low bits set lies outside the cut, any other inside.
struct TCutMask {
  const std::uint8_t* Bytes = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  bool Outside(std::int64_t x, std::int64_t y) const {
    return (Bytes[y * Width + x] & 3) == 3;
  }
};

// Mask values the cut writes.
inline constexpr std::uint8_t kCutOutsideBorder = 195;
inline constexpr std::uint8_t kCutInsideRect = 192;
inline constexpr std::uint8_t kCutOutsideRect = 3;

// A drawing-layer byte as a 0xAARRGGBB colour (each level times 85).
inline std::uint32_t LayerArgb(std::uint8_t c) {
  const auto level = [c](int shift) { return static_cast<std::uint32_t>((c >> shift) & 3) * 85; };
  return level(6) << 24 | level(0) << 16 | level(2) << 8 | level(4);
}

// How a part meets the cut.
enum class TScissorsHit : std::int32_t { None = 0, CutInsidePart = 1, PartInsideCut = 2, Overlap = 3 };

// The smallest rectangle (right and bottom exclusive) holding every inside
// pixel; empty when there is none.
TRect CutMaskBounds(const TCutMask& mask);

// Sets to value every 0 byte of the width x height plane that a path of 0
// bytes through edge neighbours joins to (x, y) (nothing when that byte is
// not 0); value must not be 0. Answers how many were set.
std::int64_t FillFreeBytes(std::uint8_t* bytes, std::int64_t width, std::int64_t height, std::int64_t x,
                           std::int64_t y, std::uint8_t value);

// The first index of bytes[from, to) that is not 0, or to.
std::int64_t FirstSetByte(const std::uint8_t* bytes, std::int64_t from, std::int64_t to);

// Takes the inside of the cut out of source (whose bounds are output pixels
// centred on the board) into a new picture; the inside pixels of source
// become 0. stepX and stepY: plane pixels per output pixel. Without trim the
// piece keeps the source's bounds. A piece narrower or lower than 16 pixels
// widens within the source. Its transparent pixels take the board colour
// (0x00RRGGBB) with alpha 0. None when no opaque pixel is inside or the steps
// are not finite. Only the pixels within areas (source coordinates, none
// overlapping another) are looked at: the caller knows that nothing was
// drawn beyond them since the last piece.
std::unique_ptr<TImg> ExtractCutPiece(const TCutMask& mask, TImg& source, double stepX, double stepY, bool trim,
                                      std::uint32_t boardColour, std::span<const TRect> areas);
inline std::unique_ptr<TImg> ExtractCutPiece(const TCutMask& mask, TImg& source, double stepX, double stepY,
                                             bool trim, std::uint32_t boardColour, const TRect& area) {
  return ExtractCutPiece(mask, source, stepX, stepY, trim, boardColour, std::span<const TRect>(&area, 1));
}

// Every pixel of bounds (output pixels centred on the board) maps onto the
// mask's plane at these steps, as ExtractCutPiece maps them.
bool CutStepsStayOnPlane(const TCutMask& mask, const TRect& bounds, double stepX, double stepY);

// Makes the inside of the cut, shrunk by two plane pixels, transparent in
// image, a picture whose pixels map through the record's forward
// coefficients (image pixel to board units at scale 1) onto the plane of a
// board of boardWidth x boardHeight units; bounds: the mask bounds. With
// trim the result is cut to its opaque pixels (untrimmed when none is
// left). Answers the image to keep: image itself or a trimmed new one.
std::unique_ptr<TImg> EraseCutFromImage(const TCutMask& mask, std::unique_ptr<TImg> image, const TRect& bounds,
                                        const TPartTransform& record, std::int32_t boardWidth,
                                        std::int32_t boardHeight, bool trim);

// How the part rendered alone into picture (its own pixels, centred) meets
// the cut inside rect (centred plane pixels); record maps between the plane
// (centred) and the part's pixels. count, when given, receives the number of
// the part's opaque pixels under inside mask pixels. A record that is not
// finite or too large to map meets nothing.
TScissorsHit ScissorsHitsPicture(const TCutMask& mask, const TRect& rect, const TImg& picture,
                                 const TPartTransform& record, std::int64_t* count);
