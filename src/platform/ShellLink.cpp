// Reader of Windows shell links (".lnk"): header, target item list (skipped),
// link information, the string data and the environment block.
#include <algorithm>
#include <cstring>

#include "platform/Iconv.h"
#include "platform/LittleEndian.h"
#include "platform/ShortcutFile.h"

namespace {

// The header is exactly this many bytes and stores its own size in its first four bytes, so a file
// whose first field differs is rejected.
constexpr std::uint32_t kHeaderSize = 0x4C;
// Bytes 4 to 19 of the header must match this table exactly, or ParseShellLink answers that the
// bytes are not a shell link.
constexpr std::uint8_t kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Bits of the link flags at header offset 20. Each string bit means one counted string follows in
// the string data, in the order of the kinds array in ParseShellLink.
enum : std::uint32_t {
  kHasTargetIdList = 0x1,
  kHasLinkInfo = 0x2,
  kHasName = 0x4,
  kHasRelativePath = 0x8,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};
// The signature, in the second word of an extra block, of the one block whose fixed fields
// ParseShellLink reads for a target path.
constexpr std::uint32_t kEnvironmentBlock = 0xA0000001;

// A bounded view of the bytes; every read checks what is left.
struct TReader {
  const std::uint8_t* Data;
  std::size_t Size;

  // The test is written as count <= Size - at after at <= Size, so the sum at + count is never
  // formed and cannot wrap. For example, Size 10, at 8 and count 3 fails.
  bool Has(std::size_t at, std::size_t count) const { return at <= Size && count <= Size - at; }
  std::uint32_t U16(std::size_t at) const { return GetLe16(Data + at); }
  std::uint32_t U32(std::size_t at) const { return GetLe32(Data + at); }
  // Text of the system code page up to its zero, inside [at, end).
  std::string Ansi(std::size_t at, std::size_t end) const {
    if (at >= end || end > Size) return {};
    const void* zero = std::memchr(Data + at, 0, end - at);
    // Without a zero byte the whole range is taken, so a string that fills its field to the end is
    // still read.
    std::size_t length = zero ? static_cast<const std::uint8_t*>(zero) - (Data + at) : end - at;
    return ConvertToUtf8(TTextEncoding::ShiftJis, reinterpret_cast<const char*>(Data + at), length);
  }
  // UTF-16 text up to its zero unit, inside [at, end).
  std::string Wide(std::size_t at, std::size_t end) const {
    if (at >= end || end > Size) return {};
    std::size_t length = 0;
    while (at + length + 1 < end && (Data[at + length] | Data[at + length + 1]) != 0) length += 2;
    return ConvertToUtf8(TTextEncoding::Utf16Le, reinterpret_cast<const char*>(Data + at), length);
  }
};

// The target path held in the link information block at `at`.
std::string LinkInfoPath(const TReader& r, std::size_t at) {
  // The first 28 bytes cover the two size fields and the five fixed fields read below. The
  // declared size must hold them, and the header size must fit inside it; every string read
  // afterwards is bounded by end = at + size.
  if (!r.Has(at, 28)) return {};
  const std::size_t size = r.U32(at);
  const std::size_t headerSize = r.U32(at + 4);
  if (size < 28 || !r.Has(at, size) || headerSize < 28 || headerSize > size) return {};
  const std::size_t end = at + size;
  const std::uint32_t flags = r.U32(at + 8);
  const std::size_t localOffset = r.U32(at + 16);
  const std::size_t networkOffset = r.U32(at + 20);
  const std::size_t suffixOffset = r.U32(at + 24);
  // A header of 0x24 bytes or more carries two extra offsets, at 28 and 32, to UTF-16 copies of
  // the local base path and the suffix. When nonzero, these are used instead of the code-page
  // ones.
  const bool wide = headerSize >= 0x24;
  std::string suffix;
  if (wide && r.U32(at + 32) != 0)
    suffix = r.Wide(at + r.U32(at + 32), end);
  else if (suffixOffset != 0)
    suffix = r.Ansi(at + suffixOffset, end);
  std::string base;
  // Flag bit 1 selects a local volume path. Bit 2, tried only without bit 1, selects a network
  // share whose name is read from the nested block.
  if (flags & 1) {
    if (wide && r.U32(at + 28) != 0)
      base = r.Wide(at + r.U32(at + 28), end);
    else if (localOffset != 0)
      base = r.Ansi(at + localOffset, end);
  } else if ((flags & 2) && networkOffset != 0 && r.Has(at + networkOffset, 20) && at + networkOffset + 20 <= end) {
    const std::size_t net = at + networkOffset;
    // The nested block's own size field bounds its strings, but never beyond the outer block.
    const std::size_t netEnd = std::min(end, net + r.U32(net));
    const std::size_t nameOffset = r.U32(net + 8);
    // A name offset above 0x14 marks a nested header long enough to hold the UTF-16 name offset at
    // 20.
    if (nameOffset > 0x14 && r.Has(net, 28) && net + 28 <= netEnd && r.U32(net + 20) != 0)
      base = r.Wide(net + r.U32(net + 20), netEnd);
    else if (nameOffset != 0)
      base = r.Ansi(net + nameOffset, netEnd);
    // Joins the share name and the suffix with one backslash; for example, a share without a
    // trailing backslash and the suffix doc.txt give share\doc.txt. A local base path is joined to
    // the suffix as stored.
    if (!base.empty() && !suffix.empty() && base.back() != '\\') base += '\\';
  }
  return base + suffix;
}

}  // namespace

bool ParseShellLink(const std::uint8_t* bytes, std::size_t size, TShortcutFile& record) {
  // Cleared first, so a false answer leaves every link field empty.
  record.ClearLink();
  const TReader r{bytes, size};
  if (!r.Has(0, kHeaderSize) || r.U32(0) != kHeaderSize || std::memcmp(bytes + 4, kLinkClassId, 16) != 0)
    return false;
  const std::uint32_t flags = r.U32(20);
  std::size_t at = kHeaderSize;
  if (flags & kHasTargetIdList) {
    if (!r.Has(at, 2)) return false;
    // The item list is skipped whole: a 16-bit byte count followed by that many bytes.
    at += 2 + r.U16(at);
  }
  std::string path;
  if (flags & kHasLinkInfo) {
    if (!r.Has(at, 4)) return false;
    // LinkInfoPath checks its own bounds, so calling it before the size check below is harmless. A
    // block whose size overruns the data yields no path, and the parse then fails.
    path = LinkInfoPath(r, at);
    const std::size_t infoSize = r.U32(at);
    if (!r.Has(at, infoSize)) return false;
    at += infoSize;
  }
  // The string data, in this order, each a count of characters and the text.
  std::string strings[5];
  // The relative path at index 1 must still be consumed to reach the later strings, although
  // nothing below stores it.
  const std::uint32_t kinds[5] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
  // With the unicode flag each counted character is two bytes of UTF-16; otherwise it is one
  // code-page byte. For example, count 5 with the flag spans 10 bytes after the count.
  const std::size_t unit = (flags & kIsUnicode) ? 2 : 1;
  for (int i = 0; i < 5; ++i) {
    if (!(flags & kinds[i])) continue;
    if (!r.Has(at, 2)) return false;
    const std::size_t bytesOfText = r.U16(at) * unit;
    at += 2;
    if (!r.Has(at, bytesOfText)) return false;
    strings[i] = ConvertToUtf8(unit == 2 ? TTextEncoding::Utf16Le : TTextEncoding::ShiftJis,
                               reinterpret_cast<const char*>(bytes + at), bytesOfText);
    at += bytesOfText;
  }
  // Extra blocks: a link made from an environment path keeps its target there.
  std::string environmentPath;
  // Each block starts with its size and signature. A size under 8 or one running past the data
  // ends the walk, as does any remainder shorter than 8 bytes.
  while (r.Has(at, 8)) {
    const std::size_t blockSize = r.U32(at);
    if (blockSize < 8 || !r.Has(at, blockSize)) break;
    // This block has a fixed layout: a 260-byte code-page path followed by a 520-byte UTF-16 path.
    // The wide path is preferred, and the narrow one is used only when the wide one is empty.
    if (r.U32(at + 4) == kEnvironmentBlock && blockSize >= 8 + 260 + 520) {
      environmentPath = r.Wide(at + 8 + 260, at + 8 + 260 + 520);
      if (environmentPath.empty()) environmentPath = r.Ansi(at + 8, at + 8 + 260);
    }
    at += blockSize;
  }
  // The link information path wins; the environment block's path is used only when that one is
  // empty.
  record.Path = !path.empty() ? path : environmentPath;
  record.Description = strings[0];
  record.WorkFolder = strings[2];
  record.Arguments = strings[3];
  if (flags & kHasIconLocation) {
    record.IconFile = strings[4];
    // The icon index at header offset 56 is taken only with an icon location string; otherwise it
    // stays zero from ClearLink.
    record.IconIndex = static_cast<std::int32_t>(r.U32(56));
  }
  // The show command at header offset 60 is copied for every accepted link.
  record.ShowCommand = static_cast<std::int32_t>(r.U32(60));
  return true;
}
