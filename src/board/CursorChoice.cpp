/*
 * Picks cursors. ChooseSizeCursor measures the angle of the part's top edge in ancestor
 * coordinates, snaps it to a step of 45 degrees, adds the mode and a mirroring correction, and
 * indexes kSizeCursors modulo 4. ClassifyCursor maps the shown cursor and the current tool to a
 * small code.
 */
#include "board/CursorChoice.h"

#include <cmath>
#include <numbers>

#include "board/TmExeDM.h"
#include "core/CursorIds.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

namespace {

constexpr double kTiny = 1e-10;

// The direction is always non-negative here, thanks to the +8 offset, so % 4 stays in range.
int SizeCursor(long long direction) { return kSizeCursors[static_cast<size_t>(direction % 4)]; }

}  // namespace

int ChooseSizeCursor(const TObj* part, const TObj* ancestor, THitZone handle, int mode) {
  if (handle == THitZone::None || handle == THitZone::TableCell) return 0;
  if (handle == THitZone::Body) return CURDROFF;
  if (IsConnectorZone(handle)) return CURGROFF;
  if (!part) return 0;

  double xs[4], ys[4];
  part->GetCornerPoints(ancestor, xs, ys);
  const double dx = xs[1] - xs[0];
  const double dy = -(ys[1] - ys[0]);  // y made upward
  // A vertical edge gets plus or minus pi/2 directly rather than through atan2.
  double angle = std::fabs(dx) < kTiny ? (dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2) : std::atan2(dy, dx);
  // Corners of a part scaled to nothing give no angle; take it as unturned.
  if (!std::isfinite(angle)) angle = 0;

  int f = 2;
  if (part != ancestor) {
    const int sx = xs[1] + kTiny > xs[0] ? 1 : -1;
    const int sy = ys[3] + kTiny > ys[0] ? 1 : -1;
    // When the part is not the ancestor, exactly one mirrored axis makes sx * sy negative and f
    // becomes 0.
    f = sx * sy >= 0 ? 2 : 0;  // one mirroring swaps the diagonals
  }

  // The top edge's direction in steps of 45 degrees, plus 8 to stay positive.
  long long o = static_cast<long long>(std::floor(angle * 4 / std::numbers::pi + 8.5));
  if (mode >= 0) o += mode;
  else if (mode < -1) o += 2;

  switch (handle) {
    case THitZone::TopLeft:
    case THitZone::BottomRight: return SizeCursor(f + o + 1);
    case THitZone::BottomLeft:
    case THitZone::TopRight: return SizeCursor(f + o + 3);
    case THitZone::Left:
    case THitZone::Right: return mode >= 0 ? CURSIZEC : SizeCursor(o);
    default: return mode >= 0 ? CURSIZEC : SizeCursor(o + 2);  // top and bottom
  }
}

int ClassifyCursor() {
  const int shown = CurrentDesktop().ControlCursor(nullptr);
  if (shown == CURPOINT || shown == CURHIDE) return 4;
  if (!TmExeDM) return 0;
  const ToolButtonCode tool = TmExeDM->CurrentTool;
  if (IsPenSlot(tool)) return 1;
  if (tool == ToolButtonCode::Eraser) return 2;
  if (tool == ToolButtonCode::Scissors) return 3;
  return 0;
}
