#pragma once

// What the run engine needs of the sound output and the MIDI player above
// it. The media module registers its host at start-up; until then (and in
// the run engine's own tests) a neutral host stands in that does nothing.
class TRunMediaHost {
 public:
  virtual ~TRunMediaHost() = default;

  // The run paused or resumed, or offline stepping began or ended: sound
  // and MIDI output hold or go on.
  virtual void PauseOutput(bool on) {}
  // The run ended: the sound output goes silent.
  virtual void ClearOutput() {}
  // The run speed changed: playing sounds and MIDI take the new speed.
  virtual void RefreshSpeeds() {}
};

// The registered host, or the neutral one; registering none puts it back.
TRunMediaHost& RunMediaHost();
void SetRunMediaHost(TRunMediaHost* host);
