#pragma once

#include <string>

// The plug-ins of the large libraries (media, and the web for links), each
// opened the first time a part or a command needs it.
enum class TMediaPlugin { Codecs, MidiSynth, SoundDevice, Web };

// The plug-in's entry point, or null when it is missing; then the user is
// told once what is missing and what cannot be done without it.
void* LoadMediaPlugin(TMediaPlugin plugin);

// The text the user is shown when the plug-in is missing: what it is for,
// its file, and the loader's reason.
std::string MissingPluginMessage(TMediaPlugin plugin, const std::string& reason);
