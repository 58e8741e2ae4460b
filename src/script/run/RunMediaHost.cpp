#include "script/run/RunMediaHost.h"

namespace {

// No sound output and no MIDI player: nothing plays, so nothing holds.
class TNoSoundOutput final : public TRunMediaHost {
 public:
  void PauseOutput(bool) override {}
  void ClearOutput() override {}
  void RefreshSpeeds() override {}
};

TRunMediaHost* Registered = nullptr;

}  // namespace

TRunMediaHost& RunMediaHost() {
  // Never freed: what other statics free at exit may still ask it.
  static TRunMediaHost* const none = new TNoSoundOutput;
  return Registered ? *Registered : *none;
}

void SetRunMediaHost(TRunMediaHost* host) { Registered = host; }
