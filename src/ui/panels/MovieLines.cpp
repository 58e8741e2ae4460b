/*
 * Reads and sets the keep-movie-size bit in the engine's board configuration, and scales a size
 * down to 480 lines while keeping its shape. Without an engine, the option reads as off and
 * setting it does nothing.
 */
#include "ui/panels/MovieLines.h"

#include "board/TmExeDM.h"

namespace {

// The option bit of the board configuration; set keeps the sizes.
constexpr std::uint16_t kKeepMovieSizeBit = 0x200;
constexpr std::int64_t kMovieLines = 480;

}  // namespace

bool KeepMovieSize() { return TmExeDM && (TmExeDM->OptionFlags & kKeepMovieSizeBit) != 0; }

void SetKeepMovieSize(bool keep) {
  if (!TmExeDM) return;
  TmExeDM->Window().EditSettings([keep](BoardConfig& settings) {
    // The other option bits are kept: the bit is OR-ed in or masked out of the stored flags.
    settings.OptionFlags = static_cast<std::uint16_t>(keep ? settings.OptionFlags | kKeepMovieSizeBit
                                                           : settings.OptionFlags & ~kKeepMovieSizeBit);
  });
}

void FitMovieLines(std::int64_t& w, std::int64_t& h) {
  if (h <= kMovieLines) return;
  // Width is multiplied before dividing so integer division loses less. Example: 1280 x 720 gives
  // w = 1280*480/720 = 853, h = 480.
  w = w * kMovieLines / h;
  h = kMovieLines;
}
