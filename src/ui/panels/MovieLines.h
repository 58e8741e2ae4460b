#pragma once

#include <cstdint>

// The board configuration's option to keep movie sizes: while it is off
// (the settings box "動画を縦480以下に調整" ticked), proposed movie sizes
// higher than 480 lines are brought down to 480, keeping their shape.
bool KeepMovieSize();
void SetKeepMovieSize(bool keep);
// w x h brought down to 480 lines when higher (whatever the option says).
void FitMovieLines(std::int64_t& w, std::int64_t& h);
