// The menu's changes to one part: its layer, opacity, rotation and scale, and
// baking the scale (and rotation) into its content.
#include <numbers>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"

namespace {

using M = TMenuItemId;

constexpr double kPi = std::numbers::pi;
// Stacking indexes past either end of a page's list.
constexpr int kFront = 32000;
constexpr int kBack = 0;
// Page arguments of the stacking order: the current page, every page.
constexpr int kCurrentPage = -1;
constexpr int kEveryPage = -2;

// The turn of a rotation item, counter-clockwise positive; 0 for others.
double TurnOf(TMenuItemId item) {
  switch (item) {
    case M::Left15: return kPi / 12;
    case M::Left45: return kPi / 4;
    case M::Left90: return kPi / 2;
    case M::Left180: return kPi;
    case M::Left360: return 2 * kPi;
    case M::Right15: return -kPi / 12;
    case M::Right45: return -kPi / 4;
    case M::Right90: return -kPi / 2;
    case M::Right180: return -kPi;
    case M::Right360: return -2 * kPi;
    default: return 0;
  }
}

int OpacityOf(TMenuItemId item) {
  switch (item) {
    case M::Tr100: return 255;
    case M::Tr75: return 192;
    case M::Tr50: return 128;
    case M::Tr25: return 64;
    default: return 0;
  }
}

// Bakes the scale (or the rotation) into the part's content under a progress
// title, telling the journals first.
void Bake(TObj* part, bool scale) {
  SetProgressTitle((scale ? "拡大縮小の適用 - " : "回転の適用 - ") + part->Name, false);
  TObjRef self = part;
  if (CommToBLinkF) CommToBLinkF->NotifyTextChange(part, TChangeCode::SendApplyMag, scale ? "1" : "0", nullptr, -1, "");
  if (self) part->BakeTransform(scale, nullptr);
  SetProgressTitle("", false);
}

}  // namespace

void TTmExeDM::ApplyMenuChange(TMenuItemId item, TObj* part) {
  if (!part) return;
  TObjRef self = part;
  const double angle = part->Angle, scaleX = part->ScaleX, scaleY = part->ScaleY;
  const int alpha = part->Alpha;
  switch (item) {
    case M::ZMF: part->SetZOrder(kCurrentPage, kFront, nullptr); break;
    case M::ZMB: part->SetZOrder(kCurrentPage, kBack, nullptr); break;
    case M::ZF: part->SetZOrder(kCurrentPage, part->GetZOrder(kCurrentPage) + 1, nullptr); break;
    case M::ZB: part->SetZOrder(kCurrentPage, part->GetZOrder(kCurrentPage) - 1, nullptr); break;
    case M::ZMFAll: part->SetZOrder(kEveryPage, kFront, nullptr); break;
    case M::ZMBAll: part->SetZOrder(kEveryPage, kBack, nullptr); break;
    case M::Tr100:
    case M::Tr75:
    case M::Tr50:
    case M::Tr25:
    case M::Tr0:
      part->SetAlpha(OpacityOf(item));
      break;
    case M::Mag1AndAngle0:
      part->SetAngle(0);
      if (self) part->SetScaleX(1);
      if (self) part->SetScaleY(1);
      break;
    case M::Angle0: part->SetAngle(0); break;
    case M::Mag1:
      part->SetScaleX(1);
      if (self) part->SetScaleY(1);
      break;
    case M::Mag2:
    case M::Mag05: {
      const double f = item == M::Mag2 ? 2 : 0.5;
      part->SetScaleX(scaleX * f);
      if (self) part->SetScaleY(scaleY * f);
      break;
    }
    case M::MagH: part->SetScaleX(-scaleX); break;
    case M::MagV: part->SetScaleY(-scaleY); break;
    case M::ApplyMag: Bake(part, true); break;
    case M::ApplyMagAndAngle:
      Bake(part, true);
      if (self) Bake(part, false);
      break;
    default:
      if (const double turn = TurnOf(item); turn != 0) part->SetAngle(angle + turn);
      break;
  }
  // What changed is reported with its old value.
  if (self && part->Alpha != alpha) part->NotifyAlphaChange(nullptr, alpha);
  if (self && part->ScaleX != scaleX) part->NotifyScaleXChange(nullptr, scaleX);
  if (self && part->ScaleY != scaleY) part->NotifyScaleYChange(nullptr, scaleY);
  if (self && part->Angle != angle) part->NotifyAngleChange(nullptr, angle);
}

void TTmExeDM::ApplyMagnification(TMenuItemId item) {
  TObj* part = MenuTargetPart();
  if (!part) return;
  if (item == M::ApplyMag || item == M::None || item == M::ApplyMagAndAngle)
    ApplyMenuChange(item == M::ApplyMagAndAngle ? M::ApplyMagAndAngle : M::ApplyMag, part);
  else
    EngineCommandQueue().PostCommand(part, nullptr, TCommandCode::ShowSizeDialog);
}
