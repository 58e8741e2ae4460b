#include "script/run/RunMediaHost.h"

#include "core/HostSlot.h"

namespace {

// No sound output and no MIDI player: nothing plays, so nothing holds.
class TNoSoundOutput final : public TRunMediaHost {
 public:
  void PauseOutput(bool) override {}
  void ClearOutput() override {}
  void RefreshSpeeds() override {}
};

constinit THostSlot<TRunMediaHost, TNoSoundOutput> Slot;

}  // namespace

TRunMediaHost& RunMediaHost() { return Slot.Get(); }

void SetRunMediaHost(TRunMediaHost* host) { Slot.Set(host); }
