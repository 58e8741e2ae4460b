#pragma once

// The readers of the part record shared by the current form and the forms of
// older data versions 501 to 979, which differ from it only in what a
// TRecordForm lists.

#include <cstdint>
#include <functional>

#include "model/ObjPageState.h"
#include "platform/LittleEndian.h"
#include "storage/VFile.h"

class TObj;
class TObjectTable;
class TVFile;

// Field readers of the record: little-endian, 0 where the stream ends.
inline std::int64_t Left(TVFile& stream) { return static_cast<std::int64_t>(stream.Size()) - stream.Position; }

// count items of at least `unit` bytes each fit in what is left.
inline bool Fits(TVFile& stream, std::int64_t count, std::int64_t unit) {
  return count >= 0 && Left(stream) >= 0 && count <= Left(stream) / unit;
}

inline std::uint16_t Read16(TVFile& stream) {
  std::uint8_t bytes[2] = {};
  stream.Read(bytes, 2);
  return GetLe16(bytes);
}

inline std::int32_t ReadInt(TVFile& stream) {
  std::int32_t value = 0;
  stream.ReadInt(value);
  return value;
}

inline double ReadDouble(TVFile& stream) {
  double value = 0;
  stream.ReadDouble(value);
  return value;
}

// A page state's placement as every form stores it: x, y, the two scales
// and the angle.
inline void ReadStatePlacement(TVFile& stream, TObjPageState& state) {
  state.X = ReadDouble(stream);
  state.Y = ReadDouble(stream);
  state.ScaleX = ReadDouble(stream);
  state.ScaleY = ReadDouble(stream);
  state.Angle = ReadDouble(stream);
}

struct TRecordForm {
  // Texts other than the data lines in the system code page.
  bool AnsiTexts = false;
  // A name holding "~" is made unique; older forms keep it.
  bool CleanTildeNames = true;
  // The "#n" of the error box for a bad name, a refused equation (none: the
  // equation joins the list as far as it was read and the record goes on)
  // and a page position outside the pages.
  const char* NameMessage = "#1 ";
  const char* EquationMessage = "#2";
  const char* PagePosMessage = "#3";
  std::uint8_t ChangeFlags = 0;
  // Bytes of a page state after the child's number: 44 lack the child's own
  // page position, which reads as 0.
  std::int32_t StateBytes = 52;
  // The type data convert older content after the record, statements too.
  bool ConvertStatements = true;
  // Turns a settings block of an older generation into the current one.
  void (*ConvertSettings)(TObj& part) = nullptr;
  // The streams of older forms may carry headers that do not fit them: they
  // are checked whole, not only for what the newer records need.
  bool FullStreamCheck = false;
};

bool ReadPartRecord(TObj& part, TVFile& stream, TObjectTable& table, const TRecordForm& form);

// A whole stream "/" into the root: the object count (not used by forms that
// number differently: the table then starts at 1024 slots), the table, the
// root's record by readRoot, the error box naming the file when the record
// was damaged, and the check of every part's stored code.
bool ReadRecordTree(TObj& root, TVFile& stream, bool useCount,
                    const std::function<bool(TObjectTable& table)>& readRoot);

// The error box for damage in the tree of the stream's container, once per
// read: "#n" names the damage, "" damage the record has no number for.
bool ReportDamage(TVFile& stream, bool& reported, const char* number);

// Stored code is data until it validates; what does not is compiled again
// from its source before anything can run it (children first).
void AdoptCodeTree(TObj& part);
// After a tree was read: every part's type data looks up again what it takes
// from the parts around it (figures their pens and paints).
void RefreshToolsTree(TObj& part);
