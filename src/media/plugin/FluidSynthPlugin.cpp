#include "media/sound/MidiSynth.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The sound fonts of timgm6mb-soundfont, the second through the system's
// General MIDI alternative.
const char* const kFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"};
// FluidSynth's own gain: loud enough for the thin General MIDI font, with
// room for chords before the mixer saturates.
constexpr double kGain = 0.4;

class TFluidSynth final : public TMidiSynth {
 public:
  TFluidSynth(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
  ~TFluidSynth() override {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }

  void Send(std::uint32_t message) override {
    const int status = message & 0xFF;
    const int channel = status & 0x0F;
    const int a = (message >> 8) & 0x7F;
    const int b = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, channel, a); break;
      case 0x90:
        if (b == 0)
          fluid_synth_noteoff(synth_, channel, a);
        else
          fluid_synth_noteon(synth_, channel, a, b);
        break;
      case 0xA0: fluid_synth_key_pressure(synth_, channel, a, b); break;
      case 0xB0: fluid_synth_cc(synth_, channel, a, b); break;
      case 0xC0: fluid_synth_program_change(synth_, channel, a); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, channel, a); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, channel, a | b << 7); break;
      default: break;
    }
  }

  void Render(std::int16_t* samples, int count) override {
    fluid_synth_write_s16(synth_, count, samples, 0, 2, samples, 1, 2);
  }

  void Reset() override { fluid_synth_system_reset(synth_); }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

}  // namespace

// The plug-in's entry point: a synthesizer the caller owns, or null with the
// reason in error.
extern "C" __attribute__((visibility("default"))) TMidiSynth* TarmolaMakeFluidSynth(std::string& error) {
  // FluidSynth's notes go to no console: what fails is answered here.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
  const char* font = nullptr;
  for (const char* candidate : kFonts)
    if (access(candidate, R_OK) == 0) {
      font = candidate;
      break;
    }
  if (!font) {
    error = "No General MIDI sound font";
    return nullptr;
  }
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) {
    error = "new_fluid_settings";
    return nullptr;
  }
  fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
  fluid_settings_setnum(settings, "synth.gain", kGain);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth || fluid_synth_sfload(synth, font, 1) == FLUID_FAILED) {
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    error = "fluid_synth_sfload";
    return nullptr;
  }
  return new TFluidSynth(settings, synth);
}
