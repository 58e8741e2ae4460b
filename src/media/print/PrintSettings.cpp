/*
 * Copies a board's last print settings between TPrintSettings and two fields of its container
 * file's header. Read clamps every stored value into the range the settings allow, so a damaged or
 * foreign header still gives usable settings. Write stores the fields as they are. Both do nothing
 * for a board without a file.
 */
#include "media/print/PrintSettings.h"

#include <algorithm>

#include "model/Obj.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"

TPrintSettings TPrintSettings::Read(const TObj& board) {
  TPrintSettings settings;
  const TPFile* file = board.GetPFile();
  if (!file) return settings;
  using namespace ContainerFormat;
  const std::uint8_t* h = file->Header.data() + kPrintField;
  const std::uint8_t* range = file->Header.data() + kPrintRangeField;
  settings.Type = static_cast<TPrintType>(std::clamp(GetI32(h), 0, static_cast<int>(TPrintType::PartList)));
  settings.Copies = std::clamp(GetI32(h + 4), 0, kMaxCopies);
  // The size mode is one unsigned byte, so it only needs an upper limit; bytes 9 and 11 of the
  // field are neither read nor written here.
  settings.SizeMode = static_cast<TPrintSizeMode>(std::min<int>(h[8], static_cast<int>(TPrintSizeMode::ScreenTopLeft)));
  settings.Reverse = h[10] != 0;
  std::int32_t* margins[] = {&settings.LeftMm, &settings.RightMm, &settings.TopMm, &settings.BottomMm};
  for (int i = 0; i < 4; ++i) *margins[i] = std::clamp(GetI32(h + 12 + 4 * i), kMinMargin, kMaxMargin);
  // Any value below CurrentPage (-2) becomes CurrentPage. -1 stays AllPages, and 0 or more is a
  // start page.
  settings.Range = std::max(GetI32(range), static_cast<std::int32_t>(TPrintRange::CurrentPage));
  settings.RangeEnd = std::max(GetI32(range + 4), 0);
  settings.Numbers = static_cast<TPageNumberPosition>(
      std::clamp(GetI32(range + 8), 0, static_cast<int>(TPageNumberPosition::TopLeft)));
  settings.TextSizeMm = std::clamp(GetI32(range + 12), kMinTextSize, kMaxTextSize);
  return settings;
}

void TPrintSettings::Write(TObj& board) const {
  TPFile* file = board.GetPFile();
  if (!file) return;
  using namespace ContainerFormat;
  std::uint8_t* h = file->Header.data() + kPrintField;
  std::uint8_t* range = file->Header.data() + kPrintRangeField;
  PutI32(h, static_cast<std::int32_t>(Type));
  PutI32(h + 4, Copies);
  h[8] = static_cast<std::uint8_t>(SizeMode);
  h[10] = Reverse ? 1 : 0;
  const std::int32_t margins[] = {LeftMm, RightMm, TopMm, BottomMm};
  for (int i = 0; i < 4; ++i) PutI32(h + 12 + 4 * i, margins[i]);
  PutI32(range, Range);
  PutI32(range + 4, RangeEnd);
  PutI32(range + 8, static_cast<std::int32_t>(Numbers));
  PutI32(range + 12, TextSizeMm);
}
