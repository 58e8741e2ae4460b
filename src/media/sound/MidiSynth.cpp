#include "media/sound/MidiSynth.h"

#include "media/MediaPlugins.h"

namespace {

// The synthesizer plug-in's entry point: a synthesizer the caller owns, or
// null with the reason in error.
using TMakeSynthEntry = TMidiSynth* (*)(std::string& error);

TMidiSynthFactory& Factory() {
  static TMidiSynthFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<TMidiSynth> MakeFluidSynth(std::string& error) {
  auto entry = reinterpret_cast<TMakeSynthEntry>(LoadMediaPlugin(TMediaPlugin::MidiSynth));
  if (!entry) {
    error = MissingPluginMessage(TMediaPlugin::MidiSynth, "");
    return nullptr;
  }
  return std::unique_ptr<TMidiSynth>(entry(error));
}

TMidiSynthFactory SetMidiSynthFactory(TMidiSynthFactory factory) {
  TMidiSynthFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

std::unique_ptr<TMidiSynth> MakeMidiSynth(std::string& error) {
  return Factory() ? Factory()(error) : MakeFluidSynth(error);
}
