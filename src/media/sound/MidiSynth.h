#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The General MIDI synthesizer that MIDI parts play through: short messages
// in, 44100 Hz stereo 16-bit frames out.
class TMidiSynth {
 public:
  virtual ~TMidiSynth() = default;
  // status | data1 << 8 | data2 << 16.
  virtual void Send(std::uint32_t message) = 0;
  // count stereo frames into samples (2 x count values).
  virtual void Render(std::int16_t* samples, int count) = 0;
  // Every voice off and every controller back to its start.
  virtual void Reset() = 0;
};

// FluidSynth (its plug-in, opened with the first synthesizer) without an
// audio driver, with the General MIDI sound font of
// the system (timgm6mb-soundfont); none, with the reason in error, when
// the font cannot be loaded.
std::unique_ptr<TMidiSynth> MakeFluidSynth(std::string& error);

// Makes the synthesizer of the MIDI module; tests install their own.
using TMidiSynthFactory = std::function<std::unique_ptr<TMidiSynth>(std::string& error)>;
// Empty: FluidSynth. Answers the previous factory.
TMidiSynthFactory SetMidiSynthFactory(TMidiSynthFactory factory);
std::unique_ptr<TMidiSynth> MakeMidiSynth(std::string& error);
