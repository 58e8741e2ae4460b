#pragma once

#include <string>

// The large media libraries (FFmpeg, FluidSynth, the desktop's sound
// library) are reached through plug-ins opened the first time a part or a
// command needs them, so that the program starts without loading them.
// A plug-in is lib/tarmola/lib<name>.so under the program's prefix (the
// folder above its bin/), in the build tree as in the installed one.

// The plug-in folder of the program at programPath.
std::string PluginFolderOf(const std::string& programPath);

// The entry point `entry` of plug-in `name` ("tarmola-ffmpeg"), opened once
// per process; null when the plug-in or its entry is missing, with what is
// missing (the file looked for and the loader's reason) in error.
void* PluginEntry(const std::string& name, const char* entry, std::string& error);

// Where plug-ins are looked for (empty: the program's own folder); answers
// the previous folder. For tests of a missing plug-in.
std::string SetPluginFolder(std::string folder);
