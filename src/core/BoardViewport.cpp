/*
 * Converts points and rectangles between client pixels, board-image pixels and board units using
 * the viewport's fields. FitBoard must run first to set the scales and origin; every conversion
 * then adds or subtracts the origin, and the board-unit ones also divide or multiply by the scale
 * and flip y. Divisions go through DivisorX and DivisorY, so a zero or non-finite scale acts as 1.
 */
#include "core/BoardViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Usable(double scale) { return scale != 0 && std::isfinite(scale); }

}  // namespace

// Unzoomed, the origin puts the client centre at image pixel 0: an 800-pixel client and a 400-unit
// board give scale 2 and origin -400, so client x 0 is board x -200. Zoomed, the scale is
// multiplied by the zoom factor, and the origin becomes the view centre's offset from the client
// centre times the zoom, minus half the client size, rounded to the nearest pixel.
void TBoardViewport::FitBoard(double boardW, double boardH, const TRect* engineView) {
  const int cw = ClientW;
  const int ch = ClientH;
  BoardScaleX = boardW > 0 ? cw / boardW : 1.0;
  BoardScaleY = boardH > 0 ? ch / boardH : 1.0;
  BoardOriginX = -(cw / 2);
  BoardOriginY = -(ch / 2);
  if (!ZoomActive || !engineView) return;
  BoardScaleX *= ZoomFactorX;
  BoardScaleY *= ZoomFactorY;
  const TRect& v = *engineView;
  BoardOriginX = static_cast<std::int32_t>(
      std::floor((static_cast<double>(v.left) + v.right - cw) * ZoomFactorX * 0.5 - cw * 0.5 + 0.5));
  BoardOriginY = static_cast<std::int32_t>(
      std::floor((static_cast<double>(v.top) + v.bottom - ch) * ZoomFactorY * 0.5 - ch * 0.5 + 0.5));
}

bool TBoardViewport::HasScale() const { return Usable(BoardScaleX) && Usable(BoardScaleY); }
double TBoardViewport::DivisorX() const { return Usable(BoardScaleX) ? BoardScaleX : 1; }
double TBoardViewport::DivisorY() const { return Usable(BoardScaleY) ? BoardScaleY : 1; }

// The sum is taken in 64 bits and clamped, so client x INT32_MAX with origin 10 gives INT32_MAX
// rather than wrapping.
TIntPoint TBoardViewport::ClientToImagePixel(std::int32_t x, std::int32_t y) const {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  return {static_cast<int>(std::clamp(std::int64_t{x} + BoardOriginX, kLow, kHigh)),
          static_cast<int>(std::clamp(std::int64_t{y} + BoardOriginY, kLow, kHigh))};
}

TRect TBoardViewport::ClientToImage(const TRect& r) const {
  return {r.left + BoardOriginX, r.top + BoardOriginY, r.right + BoardOriginX, r.bottom + BoardOriginY};
}

TRect TBoardViewport::ImageToClient(const TRect& r) const {
  return {r.left - BoardOriginX, r.top - BoardOriginY, r.right - BoardOriginX, r.bottom - BoardOriginY};
}

TViewPoint TBoardViewport::ClientToBoardDown(double x, double y) const {
  return {(x + BoardOriginX) / DivisorX(), (y + BoardOriginY) / DivisorY()};
}

// Negating y turns the downward image axis into the board's upward one.
TViewPoint TBoardViewport::ClientToBoard(double x, double y) const {
  return {(x + BoardOriginX) / DivisorX(), -(y + BoardOriginY) / DivisorY()};
}

TViewPoint TBoardViewport::BoardToClient(double x, double y) const {
  return {x * BoardScaleX - BoardOriginX, -y * BoardScaleY - BoardOriginY};
}
