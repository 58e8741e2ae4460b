// Parts carried elsewhere: onto the next page of a target, and a copy that
// leaves its frame keeping the look it had there.
#include <cmath>
#include <numbers>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTransform.h"

namespace {

constexpr double kNoTurn = 1e-10;
// The placement that adds a part centred in a part it lands in.
constexpr int kPlaceAddCentred = 134;

// Sound, MIDI and record parts keep the signs of their scales and their angle.
bool KeepsOrientation(const TObj* part) {
  return part->Kind == kKindSound || part->Kind == kKindMidi || part->Kind == kKindRecord;
}

// The rotation and the scales along the turned axes of a transform's linear
// part.
struct TTurnAndScale {
  double Angle = 0;
  double ScaleX = 1;
  double ScaleY = 1;
};

TTurnAndScale Decompose(const TPartTransform& t) {
  const double ux = t.fa, uy = t.fd, vx = t.fb, vy = t.fe;
  TTurnAndScale d;
  d.Angle = ux == 0 && uy == 0 ? 0 : std::atan2(uy, ux);
  d.ScaleX = std::cos(d.Angle) * ux + std::sin(d.Angle) * uy;
  d.ScaleY = -std::sin(d.Angle) * vx + std::cos(d.Angle) * vy;
  return d;
}

double WithSign(double magnitude, double sign) { return std::copysign(std::abs(magnitude), sign); }

}  // namespace

void TTmExeDM::CarryPartToNextPage(TObj* part, TObj* target) {
  if (!part || !target) return;
  TObjRef partRef = part, targetRef = target;
  const int n = target->CurPage + 1;
  if (n >= target->PageCount()) InsertPage(target, false, false, target == BoardPart);
  if (!partRef || !targetRef) return;
  Pressed.PointerPart = TObjRef();
  target->SetPagePositionFrom(nullptr, -1, n);
  if (!partRef || !targetRef) return;
  if (target == part->Parent && part->GetPageState(n)) return;
  TWindowActions& host = WindowActions();
  host.ClearTransparencyOptions();
  TObj* placed = host.InsertObjects(part, target, kPlaceAddCentred);
  if (placed && targetRef && target != BoardPart) {
    placed->SetMouseDragMode(0, nullptr);
    if (targetRef) target->SetMouseMode(1, nullptr);
  }
  SetProgressTitle("", false);
}

void TTmExeDM::KeepAppearanceOnReparent(TObj* part, TObj* source) {
  if (!part || !source) return;
  TObjRef self = part;
  // Absolute scales are switched off for the computation and back after it.
  std::vector<TObjRef> locked;
  if (part->Lock) {
    locked.push_back(part);
    part->SetAbsoluteScale(false);
  }
  part->SuspendAbsoluteScale(locked);

  TPartTransform t;
  source->GetBounds(source->Root, 1.0, &t);
  const TTurnAndScale s = Decompose(t);
  const double pi = std::numbers::pi;
  double e = s.Angle + part->Angle;
  e -= 2 * pi * std::floor((e + pi) / (2 * pi));
  double scaleX = s.ScaleX, scaleY = s.ScaleY, angle = part->Angle;
  const bool keep = KeepsOrientation(part);
  if (keep) {
    scaleX = WithSign(s.ScaleX, part->GetLocalScaleX());
    scaleY = WithSign(s.ScaleY, part->GetLocalScaleY());
  } else if (part->Kind == kKindControl) {
    angle = 0;
  } else if (std::abs(e) > kNoTurn) {
    angle -= e;
  }
  if (part->Parent && part->Parent != BoardPart && BoardPart) {
    TPartTransform pt;
    part->Parent->GetBounds(BoardPart, 1.0, &pt);
    const TTurnAndScale p = Decompose(pt);
    scaleX *= keep ? std::abs(p.ScaleX) : p.ScaleX;
    scaleY *= keep ? std::abs(p.ScaleY) : p.ScaleY;
    if (part->Kind == kKindControl)
      angle = 0;
    else if (!keep && std::abs(p.Angle) > kNoTurn)
      angle -= p.Angle;
  }
  part->SetScaleX(scaleX);
  if (self) part->SetScaleY(scaleY);
  if (self) part->SetAngle(angle);
  for (const TObjRef& node : locked)
    if (node) node->SetAbsoluteScale(true);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}
