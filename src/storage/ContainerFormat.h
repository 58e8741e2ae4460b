#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "storage/PFile.h"

// The stored layout of a board container: the 4096-byte header and the
// directory, shared by the reader, the writers and the fuzz target.
namespace ContainerFormat {

constexpr int kTagOffset = 2254;
constexpr int kTagSize = 16;
constexpr int kDirOffsetField = 2272;
constexpr int kDirSizeField = 2276;
constexpr int kFlagsField = 2316;
constexpr int kColorField = 2320;
constexpr int kSettings3Field = 2324;
// The image export's settings word, then its saved width and height and the
// board's width and height when they were stored (five int32 values).
constexpr int kImageExportField = 2568;
// How the board was last printed: type, copies, size mode (byte), reverse
// order (byte at +10), margins left, right, top, bottom; then at the second
// field the range start (or -1, -2), its end, page numbers and text size.
constexpr int kPrintField = 2288;
constexpr int kPrintRangeField = 2552;
// The hint font size byte and the board's password (at most 31 bytes of the
// system code page, zero-terminated).
constexpr int kHintFontSizeField = 2297;
constexpr int kPasswordField = 2456;
constexpr int kPasswordBytes = 31;
constexpr int kMarkerOffset = 2328;
constexpr int kMarkerSize = 128;
constexpr int kIconSize = 2238;
constexpr int kIconBitsOffset = 62;

constexpr char kNativeTag[] = "Brisolune 021000";
constexpr char kOldDefaultsTag[] = "Brisolune_0200J0";
constexpr std::uint32_t kDefaultFlags = 0;
constexpr std::uint32_t kDefaultColor = 0x00FFFFFF;
constexpr std::uint32_t kDefaultSettings3 = 0x804D0000;
constexpr int kMaxNameBytes = 300;
// A JPEG board of data version 5.71 keeps its header here, behind the picture.
constexpr int kJpegHeaderOffset = 65536;

// The container's words are little-endian 32-bit fields.
inline std::uint32_t GetU32(const std::uint8_t* p) { return GetLe32(p); }
inline std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetLe32(p)); }
inline void PutU32(std::uint8_t* p, std::uint32_t v) { PutLe32(p, v); }
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutLe32(p, static_cast<std::uint32_t>(v)); }
inline void AppendI32(std::vector<std::uint8_t>& out, std::int32_t v) { AppendLe32(out, static_cast<std::uint32_t>(v)); }

// The board's paper colour (0x00RRGGBB); a board without a container is white.
inline std::uint32_t BoardColour(const TPFile* file) {
  return file ? GetU32(file->Header.data() + kColorField) & 0x00FFFFFFu : kDefaultColor;
}
inline void SetBoardColour(TPFile& file, std::uint32_t colour) {
  PutU32(file.Header.data() + kColorField, colour & 0x00FFFFFFu);
}

// Header of a new container: zero but for the settings words and the marker.
void InitHeader(std::uint8_t* header);
void ResetSettingsWords(std::uint8_t* header);
void WriteMarker(std::uint8_t* header);
void SetNativeTag(std::uint8_t* header);

// The header's tag begins "Brisolune".
bool HasTag(const std::uint8_t* header);
// Decimal number of the tag's characters 12-15 (leading digits; 0 when none).
std::int32_t TagVersion(const std::uint8_t* header);
bool TagIs(const std::uint8_t* header, const char* tag);

struct TDirectoryEntry {
  std::string Name;  // UTF-8
  std::vector<TExtent> Extents;
};

// Reads count bytes at offset of the directory (offset counted from the
// directory's start; never beyond the size given to ParseDirectory).
using TDirectoryReader = std::function<void(std::uint64_t offset, void* destination, std::uint32_t count)>;

struct TDirectoryLimits {
  std::uint64_t Size = 0;        // directory bytes
  std::uint64_t Start = 0;       // container start in its file
  std::uint64_t FileSize = 0;    // bytes of the file behind the container
  std::int32_t DataVersion = 1000;
  bool Utf8Only = false;         // memory images: positive lengths, UTF-8 names
  // The file ends inside the directory: Size is what is left of it.
  bool DirectoryCut = false;
};

enum class TDirectoryRead {
  Whole,     // every entry and every byte its extents name
  CutShort,  // the file ends early: the entries and bytes it still holds
  Damaged,   // nothing can be trusted
};

// Parses a directory. Every count, length and extent is checked against what
// remains of the directory and of the file. Bytes past the end of the file
// are missing, not damage: an extent is cut at the file's end (to nothing
// when it starts beyond it), and in a directory the file cuts the entries
// before the cut are kept; either answers CutShort. Offsets come back
// absolute (container start added); names as stored but converted to UTF-8;
// no entry is dropped here.
TDirectoryRead ParseDirectory(const TDirectoryReader& read, const TDirectoryLimits& limits,
                              std::vector<TDirectoryEntry>& entries);

// Directory bytes: count, then each entry's name length, name and extent list.
void AppendDirectoryEntry(std::vector<std::uint8_t>& out, const std::string& name,
                          const std::vector<TExtent>& extents);

}  // namespace ContainerFormat
