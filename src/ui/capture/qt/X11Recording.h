#pragma once

#include <memory>

class TRecordingSource;

// The recording source of the X11 desktop: the screen through the server's
// image requests, the pointer and its shape through XFixes (a plain arrow
// where the server lacks it), Esc, NumLock and PrintScreen by polling the
// keymap, and the free space of the temporary folder. None where the
// program does not run on X11.
std::unique_ptr<TRecordingSource> MakeX11RecordingSource();
