#pragma once

#include <string>

class TObj;

// What document opening, drops and the board menu call for sound and
// movies.

// The part a file becomes: a sound part for ".wav", a MIDI part for ".mid",
// else what the media-file import makes of it (its dialog shows). None when
// nothing could be made (the caller then makes an executable part that opens
// the file) or the import was closed without importing. The part is a board
// of its own for the caller to insert; the caller owns it. imported (when
// given) tells whether the media-file import made it.
TObj* MakeMediaPart(const std::string& path, bool* imported = nullptr);

// Opens the waveform editor on a sound part; for a new part it starts with
// the recording dialog, and the part is deleted when the editor is not
// closed by OK. Answers whether OK closed it.
bool RunSoundEditor(TObj* part, bool newPart);
