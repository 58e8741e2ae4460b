#pragma once

#include <cstdint>

#include "storage/ContainerFormat.h"

class TObj;

// The settings an export dialog keeps in the board's container header, so
// that the next export of the same board starts with the choices of the
// last one: five int32 values from Field, the dialog's settings word, the
// size saved and the board's size when they were stored.
template <int Field>
struct TExportSettings {
  std::uint32_t Word = 0;
  std::int32_t SavedWidth = 0, SavedHeight = 0;
  std::int32_t BoardWidth = 0, BoardHeight = 0;

  static TExportSettings Read(const TObj& subject);
  void Write(TObj& subject) const;
  // Writes the word and the size saved for the subject at its present size.
  static void Store(TObj& subject, std::uint32_t word, std::int32_t savedWidth, std::int32_t savedHeight);
  // The size saved applies only to a board of the size it was saved for.
  bool KeepsSavedSize(std::int32_t width, std::int32_t height) const {
    return SavedWidth > 0 && SavedHeight > 0 && BoardWidth == width && BoardHeight == height;
  }
};

// The image and movie panel's settings; the movie dialog's follow them.
using TImageExportSettings = TExportSettings<ContainerFormat::kImageExportField>;
using TMovieExportSettings = TExportSettings<ContainerFormat::kImageExportField + 20>;
