#pragma once

// What the run engine needs of the sound output and the MIDI player above
// it. The media module registers its host at start-up; until then (and in
// the run engine's own tests) the run has no sound to hold.
class TRunMediaHost {
 public:
  virtual ~TRunMediaHost() = default;

  // The run paused or resumed, or offline stepping began or ended: sound
  // and MIDI output hold or go on.
  virtual void PauseOutput(bool on) = 0;
  // The run ended: the sound output goes silent.
  virtual void ClearOutput() = 0;
  // The run speed changed: playing sounds and MIDI take the new speed.
  virtual void RefreshSpeeds() = 0;
};

// The registered host, or the one of no sound output; registering none puts
// it back.
TRunMediaHost& RunMediaHost();
void SetRunMediaHost(TRunMediaHost* host);
