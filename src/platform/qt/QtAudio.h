#pragma once

// Installs the sound device of the desktop (Qt Multimedia): outputs play
// through an audio sink that pulls the bytes it plays, inputs capture from
// the default source. A machine without an output device gets the null
// output; one without an input device opens no input.
void InstallQtAudio();
