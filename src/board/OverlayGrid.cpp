// The grid over the board: lines at whole multiples of the spacing from the
// board's centre, every fifth stronger, found by a counter per axis so that
// a partial repaint draws exactly what a full one does.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"

namespace {

// Walks one axis: Step() is called for every position in order and tells
// whether the position is the first at or past a line (1), the one after
// (2), or neither (0).
class TGridAxis {
 public:
  // spacing in board units, unitsPerPixel board units per board pixel,
  // boardUnits the board part's size, boardPixels the board's size.
  TGridAxis(double spacing, double unitsPerPixel, double boardUnits, std::int32_t boardPixels)
      : spacing_(spacing), scale_(unitsPerPixel), units_(boardUnits), centre_(boardPixels / 2) {}

  int Step(double position) {
    if (counter_ >= 2) {
      if (counter_ >= 3) {
        const double n = std::ceil((position * scale_ - units_ * 0.5) / spacing_);
        line_ = static_cast<std::int64_t>(std::clamp(n, -4.0e15, 4.0e15));
      } else {
        ++line_;
      }
      linePosition_ = centre_ + static_cast<double>(line_) * spacing_ / scale_;
      counter_ = 0;
    }
    if (position >= linePosition_) ++counter_;
    return counter_;
  }
  void Restart() { counter_ = 3; }
  std::int64_t Line() const { return line_; }

 private:
  double spacing_;
  double scale_;
  double units_;
  std::int32_t centre_;
  int counter_ = 3;
  std::int64_t line_ = 0;
  double linePosition_ = 0;
};

void PaintOver(std::uint32_t& pixel, std::uint32_t colour, std::int32_t opacity) {
  const std::int64_t e = pixel >> 24, o = opacity;
  if (e + o == 0) return;
  std::uint32_t out = static_cast<std::uint32_t>(std::max(e, o)) << 24;
  for (int shift : {16, 8, 0}) {
    const std::int64_t p = pixel >> shift & 0xFF, c = colour >> shift & 0xFF;
    out |= static_cast<std::uint32_t>((p * e + c * o) / (e + o)) << shift;
  }
  pixel = out;
}

}  // namespace

int TTmExeDM::ChooseGridStyle(bool& connectors) const {
  int k = -1;
  connectors = false;
  if (GetPenGridSpacing() != 0) {
    k = 0;
    connectors = true;
  } else if (GridOn) {
    k = 3;
    connectors = ConnectorsOnGrid != 0;
  }
  if (k == 0 && (GridStyles[0].Spacing == 0 || GridStyles[0].Transparency == 0) && GridOn) k = 3;
  return k;
}

void TTmExeDM::PaintGrid(TImg& t, const TRect& area, int k) const {
  if (!FrontImage || !BoardPart || BoardWidth <= 0 || BoardHeight <= 0 || k < 0 || k >= kGridRowCount) return;
  const TGridRow& style = GridStyles[k];
  if (style.Spacing <= 0 || style.Transparency == 0) return;
  const std::int32_t opacity = std::clamp(style.Transparency, 0, 255);
  const std::uint32_t major = static_cast<std::uint32_t>(style.Color1) & 0xFFFFFF;
  const std::uint32_t minor = static_cast<std::uint32_t>(style.Color2) & 0xFFFFFF;

  const double sX = static_cast<double>(BoardPart->Width) / BoardWidth;
  const double sY = static_cast<double>(BoardPart->Height) / BoardHeight;
  if (!(sX > 0) || !(sY > 0)) return;
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  const bool zoomActive = view.ZoomActive;
  const double clientW = view.ClientW;
  const double clientH = view.ClientH;
  const double zx = ViewRect.Width() > 0 ? clientW / ViewRect.Width() : 1;
  const double zy = ViewRect.Height() > 0 ? clientH / ViewRect.Height() : 1;
  const bool scaled = DrawWidth != BoardWidth || DrawHeight != BoardHeight ||
                      ViewRect != TRect{0, 0, BoardWidth, BoardHeight};

  // Lines stay at least 3 pixels apart on the screen.
  auto axisSpacing = [&](double screen) {
    const double g = style.Spacing;
    return screen < 3 ? std::trunc(std::ceil(3 / screen) * g) : g;
  };
  const double gX = axisSpacing(zoomActive ? style.Spacing * zx / sX : style.Spacing / sX);
  const double gY = axisSpacing(zoomActive ? style.Spacing * zy / sY : style.Spacing / sY);

  TGridAxis rows(gY, sY, BoardPart->Height, BoardHeight);
  TGridAxis columns(gX, sX, BoardPart->Width, BoardWidth);
  auto columnAt = [&](std::int32_t x) { return zoomActive ? ViewRect.left + x / zx : double(x); };
  auto rowAt = [&](std::int32_t y) { return scaled ? ViewRect.top + y / zy : double(y); };

  for (std::int32_t y = area.top - 1; y < area.bottom; ++y) {
    const int rc = rows.Step(rowAt(y));
    if (y < area.top) continue;
    const bool rowMajor = rc == 1 && rows.Line() % 5 == 0;
    std::uint32_t* out = t.Pixels + std::int64_t{y - area.top} * t.Width - area.left;
    columns.Restart();
    for (std::int32_t x = area.left - 1; x < area.right; ++x) {
      const int cc = columns.Step(columnAt(x));
      if (x < area.left) continue;
      if (rc == 1 || cc == 1) {
        const bool isMajor = rowMajor || (cc == 1 && columns.Line() % 5 == 0);
        if (isMajor)
          PaintOver(out[x], major, opacity);
        else
          PaintOver(out[x], minor, opacity / 2);
      } else if (rc == 2 || cc == 2) {
        PaintOver(out[x], minor, opacity / 2);
      }
    }
  }
}
