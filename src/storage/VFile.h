#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "storage/PFile.h"

// A handle on one named stream of a container: a flat byte sequence with a
// position over the stream's extents. The first write into bytes that still
// lie in the backing file copies their 4 KB into a temp block (copy-on-write).
// Reading past the end yields zeros; a handle whose stream has been removed
// reads nothing (-1) and writes nothing.
class TVFile {
 public:
  static constexpr std::int32_t kPiece = 65536;

  // Binds to the stream of that name (created empty when missing).
  TVFile(TPFile* container, const std::string& name);

  // True when the container's stream of that name is this handle's stream.
  bool IsNamed(const std::string& name) const;
  std::int32_t Size();
  void Seek(std::int32_t position) { Position = position; }

  // Fills count bytes (zeros past the end); answers how many came from the
  // stream, or -1 when the stream was removed. Position advances by count.
  std::int32_t Read(void* buffer, std::int32_t count);
  void Write(const void* buffer, std::int32_t count);  // null buffer: count zeros
  // While on, reads of a few bytes come from a copy of the stream's next
  // 64 KB taken in one read (a board's tree is read a field at a time);
  // the copy is taken again once the stream changes. Off frees it.
  void ReadAheadSmallReads(bool on);
  // Shortens the stream; a size at or above the current one changes nothing.
  // Answers the size afterwards.
  std::int32_t SetSize(std::int32_t size);
  // Empties the stream (it stays in the table) and frees its temp blocks.
  void Clear();

  void CopyTo(TVFile& destination);
  // The same bytes as CopyTo gives, with the temp blocks shared rather than
  // copied: a block is copied only when one of the streams writes into it.
  // A stream with bytes still in the backing file is copied.
  void ShareTo(TVFile& destination);
  bool SameContent(TVFile& other);
  // True when the stream's bytes equal the block's first bytes.
  bool EqualsBuffer(std::span<const std::uint8_t> block);

  // Typed values, little-endian, at Position.
  std::int32_t ReadBytes(void* buffer, std::int32_t count) { return Read(buffer, count); }
  void WriteBytes(const void* buffer, std::int32_t count) { Write(buffer, count); }
  std::int32_t ReadBool(bool& value);
  void WriteBool(bool value);
  std::int32_t ReadChar(std::int8_t& value);
  void WriteChar(std::int8_t value);
  std::int32_t ReadLong(std::int32_t& value) { return ReadInt(value); }
  void WriteLong(std::int32_t value) { WriteInt(value); }
  std::int32_t ReadInt(std::int32_t& value);
  void WriteInt(std::int32_t value);
  std::int32_t ReadDouble(double& value);
  void WriteDouble(double value);
  // Left, top, right, bottom as four 32-bit integers.
  std::int32_t ReadRect(TRect& value);
  void WriteRect(const TRect& value);

  // String record: int32 byte length, then UTF-8 (UTF-16 and older forms read).
  std::string ReadString();
  // The older form: system code page text, returned converted to UTF-8.
  std::string ReadAnsiString();
  void WriteString(const std::string& text);

  // Whole file written at Position / whole stream written to a file (which
  // replaces the old file only once complete).
  bool ImportFile(const std::string& path, bool report);
  bool ExportFile(const std::string& path, bool report);

  // The stream's bytes are not what a writer wrote: its board is marked as
  // read with errors (TPFile::NoteReadError); what says what was lost.
  void NoteReadError(const std::string& what);
  // The same, with what is lost named after the stream: a part's data, a
  // page's drawing or the board's settings.
  void NoteDamage();

  std::int32_t Position = 0;
  TPFile* Container;
  std::string Name;

 private:
  // First extent that ends beyond pos (the extent count when none does).
  std::size_t FindExtent(std::int64_t pos);
  std::int64_t ExtentStart(std::size_t i) const { return i == 0 ? 0 : List->Ends[i - 1]; }
  void MergeFollowingTemp(std::size_t i);
  // Temp extent i gets a block of its own when it shares one; false when
  // the temp file is full.
  bool OwnBlock(std::size_t i);
  bool CopyOnWrite(std::size_t& i, std::int64_t pos, const std::uint8_t* source, std::int64_t& written);
  void Append(std::int64_t pos, const std::uint8_t* source, std::int64_t count);

  // Reads count bytes of the stream from pos on into out (none past the
  // end); answers how many it read.
  std::int32_t ReadExtents(std::int64_t pos, std::uint8_t* out, std::int64_t count);
  // A small read served from the copy read ahead (taken again when it does
  // not hold the bytes); false when the bytes run past the stream's end.
  bool ReadFromAhead(std::uint8_t* out, std::int32_t count);

  std::shared_ptr<TExtentList> List;
  std::size_t ExtentIndex = 0;
  bool AheadOn = false;
  std::vector<std::uint8_t> Ahead;
  std::int64_t AheadAt = 0;
  std::uint64_t AheadChanges = 0;
};
