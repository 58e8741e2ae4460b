/*
 * Keeps the registered page-effect module in a slot that falls back to a host that does nothing,
 * and runs a part's picture through it. ApplyPageTransition does nothing when the part has no
 * active page effect, or when its blend factor is at or below 1e-10.
 */
#include "model/PageEffectHost.h"

#include "core/HostSlot.h"
#include "model/Obj.h"

namespace {

constexpr double kNoProgress = 1e-10;

// No effect module: the picture stays as it is.
class TNoEffects final : public TPageEffectHost {
 public:
  void ApplyEffect(TImg&, TImg*, std::uint32_t, double, TObj*) override {}
};

constinit THostSlot<TPageEffectHost, TNoEffects> Slot;

}  // namespace

TPageEffectHost& PageEffectHost() { return Slot.Get(); }

void SetPageEffectHost(TPageEffectHost* host) { Slot.Set(host); }

void ApplyPageTransition(TObj& part, TImg& picture) {
  if (part.GetActivePageEffect() == 0) return;
  const double progress = part.GetBlendFactor();
  if (progress > kNoProgress) PageEffectHost().ApplyEffect(picture, nullptr, part.GetPageEffect(), progress, &part);
}
