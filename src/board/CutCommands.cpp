// The cut commands of the queue (36 and 37), the cut of the kept stroke that
// the quick button falls back on, and the resolution a cut needs for the
// parts under it.
#include <algorithm>
#include <cmath>
#include <utility>

#include "board/TmExeDM.h"
#include "board/cut/CutJob.h"
#include "model/Obj.h"
#include "model/PartTransform.h"

namespace {

// Arguments of commands 36 and 37.
enum class TCutArgument : int { Scissors = 0, QuickButton = 1, FoldedLine = 2, HidingPen = 3 };

// Compares a raw command argument with a named cut argument.
bool Is(int argument, TCutArgument a) { return argument == static_cast<int>(a); }

}  // namespace

// A folded line becomes a figure, the quick button cuts freehand and falls back on the kept stroke
// when nothing was cut, and any other argument cuts freehand, hiding the result only for the
// hiding pen.
void TTmExeDM::CutClosedStroke(int argument) {
  if (Is(argument, TCutArgument::FoldedLine)) {
    FoldedLineToFigure();
  } else if (Is(argument, TCutArgument::QuickButton)) {
    // The quick button took the stroke off the page: a cut that finds
    // nothing puts it back and cuts it with its rectangle.
    if (!CutWithScissors(TCutRegion::Freehand, false, false)) CutKeptStroke();
  } else {
    CutWithScissors(TCutRegion::Freehand, true, Is(argument, TCutArgument::HidingPen));
  }
}

// An open stroke always cuts by rectangle; the hiding pen forces both flags on, and otherwise the
// first flag is set only while the scissors tool is active.
void TTmExeDM::CutOpenStroke(int argument) {
  if (Is(argument, TCutArgument::HidingPen))
    CutWithScissors(TCutRegion::Rectangle, true, true);
  else
    CutWithScissors(TCutRegion::Rectangle, CurrentTool == ToolButtonCode::Scissors, false);
}

void TTmExeDM::CutKeptStroke() {
  TKeptStroke& k = KeptStroke;
  const std::size_t bytes = static_cast<std::size_t>(k.Region.Width()) * static_cast<std::size_t>(k.Region.Height());
  // The kept pixels must fill the region exactly, one byte per pixel, or nothing is done.
  if (k.Region.IsEmpty() || k.After.size() != bytes || !DrawBuffer) return;
  if (CurrentTool != ToolButtonCode::Scissors && FrontImage && DrawWidth > 0 && DrawHeight > 0 &&
      ViewRect.Width() > 0 && ViewRect.Height() > 0) {
    const bool bucket = IsPenSlot(CurrentTool) && CurrentPenKind() == TPenKind::Bucket;
    // The bucket adds no pen width; any other tool uses its width truncated after adding 1.
    const double w = bucket ? 0 : std::trunc(PenWidth(CurrentTool) + 1);
    const double fw = FrontImage->Width, fh = FrontImage->Height;
    // The margin is the pen width converted into front-image pixels, plus 2. For example, width 4
    // with fw 800, DrawWidth 1600 and a view 800 wide gives 4 * 0.5 / 1 + 2 = 4.
    const auto gx = static_cast<std::int32_t>(w * (fw / DrawWidth) / (ViewRect.Width() / fw) + 2);
    const auto gy = static_cast<std::int32_t>(w * (fh / DrawHeight) / (ViewRect.Height() / fh) + 2);
    CutHeld.Rect = {CutHeld.Rect.left - gx, CutHeld.Rect.top - gy, CutHeld.Rect.right + gx, CutHeld.Rect.bottom + gy};
  }
  // The kept stroke is swapped back only when the plane size still matches; the swap leaves the
  // current pixels in After, and every swapped byte is marked changed.
  if (k.PlaneWidth == DrawWidth && k.PlaneHeight == DrawHeight) {
    for (std::int32_t y = k.Region.top; y < k.Region.bottom; ++y) {
      std::uint8_t* row = DrawBuffer + static_cast<std::int64_t>(y) * DrawWidth + k.Region.left;
      std::uint8_t* kept = k.After.data() + static_cast<std::size_t>(y - k.Region.top) * k.Region.Width();
      for (std::int32_t x = 0; x < k.Region.Width(); ++x) std::swap(row[x], kept[x]);
      std::fill_n(row + ChangedPlaneOffset, k.Region.Width(), std::uint8_t{1});
    }
    DrawingChanged = 1;
  }
  // A fresh zeroed mask of DrawHeight + 2 rows of plane width, sized to the current plane before
  // the rectangle cut.
  CutHeld.Mask.assign(static_cast<std::size_t>(DrawHeight + 2) * static_cast<std::size_t>(DrawWidth), 0);
  CutHeld.Width = DrawWidth;
  CutHeld.Height = DrawHeight;
  CutWithScissors(TCutRegion::Rectangle, CurrentTool == ToolButtonCode::Scissors, false);
}

// Recursively walks part and its page children. Each part that adds cut density and whose drawing
// meets the mask inside region can raise maxX and maxY; a mask smaller than the plane is never
// read.
void TTmExeDM::MaxPartScaleInRegion(TObj* part, double sx, double sy, const std::vector<std::uint8_t>& mask,
                                    const TRect& region, double& maxX, double& maxY) {
  if (!part || !BoardPart || !EntersCutDensityWalk(*part, BoardPart)) return;
  if (AddsCutDensity(part->Kind)) {
    TPartTransform t;
    part->CalcBounds(BoardPart, sx, sy, &t);
    const TRect meet = IntersectRects(part->GetUnionBounds(BoardPart, sx, sy, false), region);
    const TCutMask m{mask.data(), DrawWidth, DrawHeight};
    if (!meet.IsEmpty() && mask.size() >= static_cast<std::size_t>(DrawWidth) * static_cast<std::size_t>(DrawHeight) &&
        PartMeetsCut(m, meet, part, t, nullptr) != TScissorsHit::None)
      RaiseCutDensity(t, sx, sy, maxX, maxY);
  }
  for (const TObjRef& child : PageChildren(part))
    if (TObj* c = child.Get()) MaxPartScaleInRegion(c, sx, sy, mask, region, maxX, maxY);
}
