#include "model/PageEffectHost.h"

#include "model/Obj.h"

namespace {

constexpr double kNoProgress = 1e-10;

// No effect module: the picture stays as it is.
class TNoEffects final : public TPageEffectHost {
 public:
  void ApplyEffect(TImg&, TImg*, std::uint32_t, double, TObj*) override {}
};

TPageEffectHost* Registered = nullptr;

}  // namespace

TPageEffectHost& PageEffectHost() {
  // Never freed: parts that other statics free at exit may still paint.
  static TPageEffectHost* const none = new TNoEffects;
  return Registered ? *Registered : *none;
}

void SetPageEffectHost(TPageEffectHost* host) { Registered = host; }

void ApplyPageTransition(TObj& part, TImg& picture) {
  if (part.GetActivePageEffect() == 0) return;
  const double progress = part.GetBlendFactor();
  if (progress > kNoProgress) PageEffectHost().ApplyEffect(picture, nullptr, part.GetPageEffect(), progress, &part);
}
