/*
 * Connects the media modules to the run engine. TMediaModules makes the mixer and installs a run
 * host that passes pause, clear and speed requests to the mixer and MIDI player when they exist.
 * It also sets the busy-loop yield test. The destructor removes both before freeing the MIDI
 * module and the mixer. The timer functions check and drive both modules through their global
 * pointers.
 */
#include "media/MediaModules.h"

#include "core/Messages.h"
#include "media/sound/MidiM.h"
#include "media/sound/WaveM.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/run/RunMediaHost.h"

namespace {

class TMediaRunHost final : public TRunMediaHost {
 public:
  void PauseOutput(bool on) override {
    if (MidiM2) MidiM2->PauseOutput(on);
    if (WaveM) WaveM->PauseOutput(on);
  }
  void ClearOutput() override {
    if (WaveM) WaveM->ClearOutput();
  }
  void RefreshSpeeds() override {
    if (WaveM) WaveM->RefreshSpeeds();
    if (MidiM2) MidiM2->ApplyTempo();
  }
};

TMediaRunHost RunHost;

}  // namespace

TMediaModules::TMediaModules() : wave_(std::make_unique<TWaveM>()) {
  SetRunMediaHost(&RunHost);
  SetBusyLoopYieldTest(RunLive);
}

TMediaModules::~TMediaModules() {
  // Host and yield test are removed before the modules are freed, so run requests cannot reach a
  // module during teardown.
  SetBusyLoopYieldTest(nullptr);
  SetRunMediaHost(nullptr);
  FreeMidiModule();
  wave_.reset();
}

bool MixerTimerNeeded() {
  // A preview on no device plays by being asked how far it is.
  return WaveM && ((WaveM->OutputActive && WaveM->DeviceOpen() && !WaveM->OutputPaused) || WaveM->PreviewOpen());
}

void RunMixerTimer() {
  if (WaveM) WaveM->WaveTimerTimer();
}

bool MediaModuleTimersNeeded() {
  const bool wave = WaveM && WaveM->ModuleTimerEnabled && WaveM->OutputActive && WaveM->DeviceOpen() &&
                    !WaveM->OutputPaused;
  // The MIDI timer has work only while a MIDI part is playing.
  const bool midi = MidiM2 && MidiM2->TimerEnabled && MidiM2->Playing && MidiM2->PlayingPart;
  return wave || midi;
}

void RunMediaModuleTimers() {
  if (WaveM) WaveM->WaveModuleTimerTimer();
  if (MidiM2) MidiM2->MidiModuleTimerTimer();
}
