/*
 * Reads and writes an export dialog's five settings as 32-bit values starting at byte offset Field
 * of the board's container header, through ContainerFormat's get and put helpers. Store adds the
 * board's present size. Read returns all zeros and Write does nothing when the board has no
 * container file.
 */
#include "ui/panels/ExportSettings.h"

#include "model/Obj.h"
#include "storage/PFile.h"

template <int Field>
TExportSettings<Field> TExportSettings<Field>::Read(const TObj& subject) {
  // The five values take 20 bytes, so the whole field must lie inside the header; a bad offset
  // fails at compile time.
  static_assert(Field >= 0 && Field + 20 <= TPFile::kHeaderSize);
  TExportSettings settings;
  const TPFile* file = subject.GetPFile();
  if (!file) return settings;
  const std::uint8_t* h = file->Header.data() + Field;
  using namespace ContainerFormat;
  settings.Word = GetU32(h);
  settings.SavedWidth = GetI32(h + 4);
  settings.SavedHeight = GetI32(h + 8);
  settings.BoardWidth = GetI32(h + 12);
  settings.BoardHeight = GetI32(h + 16);
  return settings;
}

template <int Field>
void TExportSettings<Field>::Write(TObj& subject) const {
  TPFile* file = subject.GetPFile();
  if (!file) return;
  std::uint8_t* h = file->Header.data() + Field;
  using namespace ContainerFormat;
  PutU32(h, Word);
  PutI32(h + 4, SavedWidth);
  PutI32(h + 8, SavedHeight);
  PutI32(h + 12, BoardWidth);
  PutI32(h + 16, BoardHeight);
}

template <int Field>
void TExportSettings<Field>::Store(TObj& subject, std::uint32_t word, std::int32_t savedWidth, std::int32_t savedHeight) {
  const TExportSettings settings{word, savedWidth, savedHeight, subject.Width, subject.Height};
  settings.Write(subject);
}

// Only these two fields are instantiated, the movie one 20 bytes after the image one, so they
// never overlap.
template struct TExportSettings<ContainerFormat::kImageExportField>;
template struct TExportSettings<ContainerFormat::kImageExportField + 20>;
