/*
 * A tool part paints one image and uses a second image, HitMap, whose alpha marks each pixel as a
 * turn, scale, turn-and-scale or move handle, or as no handle at all. Storing and compressing go
 * to Image first and reach HitMap only when Image's call reports true. DragTool turns a pointer
 * drag into either a new position, or a new angle and uniform scale about a pivot read from the
 * part's text. It then sends the change notifications.
 */
#include "parts/ToolObjData.h"

#include <cmath>
#include <optional>

#include "model/Obj.h"
#include "parts/ShapeText.h"

namespace {

// HitMap alpha codes. An alpha of 0 is no hit, and any other value not listed here means move.
constexpr std::uint32_t kHitTurn = 255;
constexpr std::uint32_t kHitScale = 254;
constexpr std::uint32_t kHitTurnAndScale = 253;
constexpr double kLeastDistance = 0.01;

// The pivot in picture pixels from the text: the integers after "=" and
// after the "," that follows it.
struct TPivot {
  bool Given = false;
  std::int64_t X = 0;
  std::optional<std::int64_t> Y;
};

// With no "=" the pivot is not given and the part's centre is used. For example, "=70,10" gives X
// 70 and Y 10, and "=70" gives X only.
TPivot PivotOf(const std::string& text) {
  TPivot pivot;
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return pivot;
  pivot.Given = true;
  pivot.X = FieldInteger(text.substr(equals + 1));
  const std::size_t comma = text.find(',', equals + 1);
  if (comma != std::string::npos) pivot.Y = FieldInteger(text.substr(comma + 1));
  return pivot;
}

bool AllFinite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

TToolObjData::TToolObjData(TObj* part) : Part(part), Image(part, "!0"), HitMap(part, "!1") {}

void TToolObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  Image.Paint(target, clip, transform, opacity);
}

void TToolObjData::SetContentBounds(const TRect& box, TObj*) {
  Image.SetBounds(box);
  HitMap.SetBounds(box);
}

void TToolObjData::ReopenStreams() {
  Image.Reopen();
  HitMap.Reopen();
}

void TToolObjData::StoreContent(int quality, std::vector<std::string>& names) {
  if (Image.StoreContent(quality, names)) HitMap.StoreContent(quality, names);
}

void TToolObjData::CompressImages(int quality) {
  if (Image.Compress(quality)) HitMap.Compress(quality);
}

TToolHit TToolObjData::HitCode(double x, double y) {
  // Coordinates that are not finite or are out of range are refused before the conversion to
  // integers. Local coordinates are centred, so for a 100-wide part x = -50 maps to column 0 and x
  // = 49.9 maps to column 99.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return TToolHit::None;
  const auto px = static_cast<std::int64_t>(std::trunc(x)) + Part->Width / 2;
  const auto py = static_cast<std::int64_t>(std::trunc(y)) + Part->Height / 2;
  if (px < 0 || py < 0 || px >= Part->Width || py >= Part->Height) return TToolHit::None;
  const std::uint32_t alpha = HitMap.PixelAt(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)) >> 24;
  switch (alpha) {
    case 0: return TToolHit::None;
    case kHitTurn: return TToolHit::Turn;
    case kHitScale: return TToolHit::Scale;
    case kHitTurnAndScale: return TToolHit::TurnAndScale;
    default: return TToolHit::Move;
  }
}

void TToolObjData::DragTool(const TToolDrag& drag) {
  const std::array<double, 6>& m = drag.Map;
  const double px = drag.PressX, py = drag.PressY, qx = drag.PointerX, qy = drag.PointerY;
  const double x0 = drag.StartX, y0 = drag.StartY;
  const auto mode = static_cast<TToolDragMode>(drag.Mode);
  const TObjRef self = Part;

  // Move mode shifts the part from its start position by the pointer's travel, with no pivot
  // involved.
  if (mode == TToolDragMode::Move) {
    // The travel goes through the same map as the turns below: board y
    // turned upward, so that a tool inside a turned parent follows the
    // pointer and not its mirror.
    const double mx = (qx - px) * m[0] - (qy - py) * m[1];
    const double my = (qx - px) * m[3] - (qy - py) * m[4];
    const double nx = x0 + mx, ny = y0 + my;
    // Nothing is changed or notified when the result is not finite or equals the current position.
    if (!AllFinite({nx, ny}) || (nx == Part->X && ny == Part->Y)) return;
    const double oldX = Part->X, oldY = Part->Y;
    Part->X = nx, Part->Y = ny;
    Part->NotifyXChange(nullptr, oldX);
    if (self) Part->NotifyYChange(nullptr, oldY);
    return;
  }
  // Any other mode leaves the part untouched.
  if (mode != TToolDragMode::TurnAndScale && mode != TToolDragMode::Turn && mode != TToolDragMode::Scale) return;

  const TPivot pivot = PivotOf(Part->Text);
  // Converts the pivot from picture pixels to offsets from the centre with y upward. For example,
  // a 100x80 part with "=70,10" gives gx 20 and gy 30. A missing Y gives gy 0.
  const double gx = pivot.Given ? static_cast<double>(pivot.X - Part->Width / 2) : 0;
  const double gy = pivot.Given && pivot.Y ? static_cast<double>(Part->Height / 2 - *pivot.Y) : 0;
  const double kx = drag.StartScaleX, ky = drag.StartScaleY, theta = drag.StartAngle;
  const double c0 = std::cos(theta), s0 = std::sin(theta);

  // The press point on the board, relative to the start position. lx and ly then undo the start
  // angle and scale to find the press in the part's own frame.
  const double sx = px * m[0] - py * m[1] + m[2] - x0;
  const double sy = px * m[3] - py * m[4] + m[5] - y0;
  // A part without scale has no frame of its own to measure the press in.
  const bool measurable = kx != 0 && ky != 0 && std::isfinite(kx) && std::isfinite(ky);
  const double lx = measurable ? (sx * c0 + sy * s0) / kx : 0;
  const double ly = measurable ? (sy * c0 - sx * s0) / ky : 0;
  const double cx = qx * m[0] - qy * m[1] + m[2];
  const double cy = qx * m[3] - qy * m[4] + m[5];
  // ux and uy are the pivot's board position under the start pose. The pivot stays fixed through
  // the drag.
  const double ux = gx * kx * c0 - gy * ky * s0 + x0;
  const double uy = gx * kx * s0 + gy * ky * c0 + y0;
  const double d = std::hypot(cx - ux, cy - uy);
  // a1 is the board direction of the pointer from the pivot. It is 0 when the pointer is within
  // kLeastDistance of the pivot.
  const double a1 = d > kLeastDistance ? std::atan2(-(uy - cy), ux - cx) : 0;
  const double l = std::hypot(lx - gx, ly - gy);
  double angle = Part->Angle, scale = Part->GetLocalScaleX();
  if (measurable && l > kLeastDistance) {
    // The new angle aligns the pressed local point with the pointer's direction from the pivot.
    // The scale is the pointer's distance from the pivot over the press's local distance, so the
    // pressed point follows the pointer. When the press is on the pivot or the part is not
    // measurable, the current angle and scale are kept.
    angle = std::atan2(-(gy - ly), gx - lx) - a1;
    scale = d / l;
  }
  if (mode == TToolDragMode::Turn) scale = Part->GetLocalScaleX();
  if (mode == TToolDragMode::Scale) angle = Part->Angle;

  // The pivot stays where it is.
  const double nx = ux - (gx * scale * std::cos(angle) - gy * scale * std::sin(angle));
  const double ny = uy - (gx * scale * std::sin(angle) + gy * scale * std::cos(angle));
  // A non-finite result returns before anything is changed.
  if (!AllFinite({nx, ny, scale, angle})) return;
  const double oldX = Part->X, oldY = Part->Y, oldSX = Part->ScaleX, oldSY = Part->ScaleY, oldA = Part->Angle;
  // Both scales are set to the same value, so a part that had unequal scales comes out uniform.
  Part->X = nx, Part->Y = ny, Part->ScaleX = scale, Part->ScaleY = scale, Part->Angle = angle;
  Part->NotifyXChange(nullptr, oldX);
  if (self) Part->NotifyYChange(nullptr, oldY);
  if (self) Part->NotifyScaleXChange(nullptr, oldSX);
  if (self) Part->NotifyScaleYChange(nullptr, oldSY);
  if (self) Part->NotifyAngleChange(nullptr, oldA);
}
