#pragma once

#include <cstdint>
#include <string>

class TObj;

// "WMVﾌｧｲﾙで動画保存" of the board settings.
bool MoviesAsWmv();

// Writes subject as a movie of width x height at `base` (a path without
// extension): as WMV when the board settings ask for it and this program can
// write WMV, else through the AVI dialog. True when a movie was written
// completely; the dialogs have said what went wrong otherwise. openFolder:
// the folder opens after a WMV is written (the AVI dialog has its own box).
bool ExportMovie(TObj& subject, const std::string& base, std::int32_t width, std::int32_t height, bool openFolder);
