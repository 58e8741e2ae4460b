#pragma once

#include <memory>

class TRecordingSource;
struct xcb_connection_t;

// The recording source of the X11 desktop: the screen through the server's
// image requests, the pointer and its shape through XFixes (a plain arrow
// where the server lacks it), Esc, NumLock and PrintScreen by polling the
// keymap, and the free space of the temporary folder. None where the
// program does not run on X11. The screen is read through shared memory
// where the server offers it.
std::unique_ptr<TRecordingSource> MakeX11RecordingSource();
// The same over another connection to an X server; none without one.
std::unique_ptr<TRecordingSource> MakeX11RecordingSource(xcb_connection_t* connection);
