/*
 * Writes and checks the fixed fields of the container header and reads and writes the directory. A
 * new header is built in three steps: it is zeroed, the settings words are set, and the marker is
 * written. The tag stays zero until SetNativeTag writes it. ParseDirectory reads through a
 * caller-supplied reader and checks every read against the directory's remaining bytes. It decodes
 * each name to UTF-8 and clips each extent to the end of the file. AppendDirectoryEntry writes the
 * same layout for one entry; the leading entry count is left to the caller.
 */
#include "storage/ContainerFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Iconv.h"

namespace ContainerFormat {

void InitHeader(std::uint8_t* header) {
  // Zeroing comes first, so the settings words and the marker written after it are the only
  // non-zero bytes; the tag stays zero and HasTag answers false.
  std::memset(header, 0, TPFile::kHeaderSize);
  ResetSettingsWords(header);
  WriteMarker(header);
}

void ResetSettingsWords(std::uint8_t* header) {
  PutU32(header + kFlagsField, kDefaultFlags);
  PutU32(header + kColorField, kDefaultColor);
  PutU32(header + kSettings3Field, kDefaultSettings3);
}

void WriteMarker(std::uint8_t* header) {
  // The same 128 bytes in every container: the program's name, scrambled by
  // position so that it does not read as text in the file.
  static const char kText[] = "Tarmola classroom board container ";
  // The text is shorter than the marker, so i % length repeats it from its start; the minus one
  // leaves out the closing zero.
  const std::size_t length = sizeof kText - 1;
  for (int i = 0; i < kMarkerSize; ++i)
    header[kMarkerOffset + i] = static_cast<std::uint8_t>(kText[i % length] ^ (0x5A + 7 * i));
}

void SetNativeTag(std::uint8_t* header) { std::memcpy(header + kTagOffset, kNativeTag, kTagSize); }

// Only the first nine bytes are compared, so both kNativeTag and kOldDefaultsTag pass.
bool HasTag(const std::uint8_t* header) { return std::memcmp(header + kTagOffset, "Brisolune", 9) == 0; }

std::int32_t TagVersion(const std::uint8_t* header) {
  std::int32_t value = 0;
  // Worked on kNativeTag, characters 12-15 are "1000", giving 1000; on kOldDefaultsTag they are
  // "00J0", which stops at the J and gives 0.
  for (int i = 12; i < 16; ++i) {
    std::uint8_t c = header[kTagOffset + i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool TagIs(const std::uint8_t* header, const char* tag) {
  // All kTagSize bytes are compared, so tag must point at 16 readable bytes; the terminator of a
  // 16-character literal is not compared.
  return std::memcmp(header + kTagOffset, tag, kTagSize) == 0;
}

TDirectoryRead ParseDirectory(const TDirectoryReader& read, const TDirectoryLimits& limits,
                              std::vector<TDirectoryEntry>& entries) {
  entries.clear();
  std::uint64_t pos = 0;
  auto take = [&](void* destination, std::uint64_t count) {
    // Written as Size - pos so that nothing overflows: pos never passes Size, because every
    // successful take stays within it.
    if (count > limits.Size - pos) return false;
    read(pos, destination, static_cast<std::uint32_t>(count));
    pos += count;
    return true;
  };
  auto takeInt = [&](std::int32_t& value) {
    std::uint8_t b[4];
    if (!take(b, 4)) return false;
    value = GetI32(b);
    return true;
  };
  // A container that starts past the file's end is damage; otherwise available is what the file
  // holds after the container start, and extents are clipped to it.
  if (limits.FileSize < limits.Start) return TDirectoryRead::Damaged;
  const std::uint64_t available = limits.FileSize - limits.Start;
  bool cut = false;
  // Running out of directory bytes is damage, unless the file's end took
  // them: then the whole entries read so far are what is left.
  auto ranOut = [&] { return limits.DirectoryCut ? TDirectoryRead::CutShort : TDirectoryRead::Damaged; };

  std::int32_t count;
  if (!takeInt(count)) return ranOut();
  if (count < 0) return TDirectoryRead::Damaged;
  // Each entry needs at least a name length, one name byte and a list size.
  const std::uint64_t room = (limits.Size - pos) / 9;
  if (static_cast<std::uint64_t>(count) > room && !limits.DirectoryCut) return TDirectoryRead::Damaged;
  entries.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), room));

  std::uint8_t name[2 * kMaxNameBytes];
  std::uint8_t chunk[4096];
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t n;
    if (!takeInt(n)) return ranOut();
    // A negative length marks a UTF-16LE name of |n| bytes; zero, or more than kMaxNameBytes
    // either way, is damage.
    if (n == 0 || n < -kMaxNameBytes || n > kMaxNameBytes) return TDirectoryRead::Damaged;
    if (limits.Utf8Only && n < 0) return TDirectoryRead::Damaged;
    std::size_t nameBytes = static_cast<std::size_t>(std::abs(n));
    if (!take(name, nameBytes)) return ranOut();
    TDirectoryEntry entry;
    // The name is taken as UTF-16LE when n is negative. A positive n is read as Shift JIS when the
    // data version is below 980 and names are not UTF-8 only; otherwise the bytes are kept as
    // stored.
    if (n < 0)
      entry.Name = ConvertToUtf8(TTextEncoding::Utf16Le, reinterpret_cast<const char*>(name), nameBytes);
    else if (!limits.Utf8Only && limits.DataVersion < 980)
      entry.Name = ConvertToUtf8(TTextEncoding::ShiftJis, reinterpret_cast<const char*>(name), nameBytes);
    else
      entry.Name.assign(reinterpret_cast<const char*>(name), nameBytes);

    std::int32_t s;
    if (!takeInt(s)) return ranOut();
    // Each extent takes 8 bytes (offset, then length), so the list size must be a multiple of 8.
    if (s < 0 || s % 8 != 0) return TDirectoryRead::Damaged;
    if (static_cast<std::uint64_t>(s) > limits.Size - pos) return ranOut();
    entry.Extents.reserve(s / 8);
    std::uint64_t streamBytes = 0;
    for (std::int32_t done = 0; done < s;) {
      // The list is read in pieces of at most 4096 bytes; 4096 is a multiple of 8, so no extent
      // straddles two pieces.
      std::int32_t piece = std::min<std::int32_t>(s - done, sizeof chunk);
      if (!take(chunk, piece)) return ranOut();
      for (std::int32_t k = 0; k < piece; k += 8) {
        std::uint32_t offset = GetU32(chunk + k);
        std::uint32_t length = GetU32(chunk + k + 4);
        TExtent extent;
        // A zero-length extent, or one that starts at or past the file's end, is still pushed with
        // TExtent's defaults, so the list keeps its positions.
        if (length != 0) {
          // A stored extent lies below 2 GB, else it is damage; what lies
          // past the file's end is missing.
          const std::uint64_t stated = std::uint64_t(offset) + length;
          // For example, Start 1000, offset 2,147,482,000 and length 1000 end at 2,147,484,000,
          // which is above INT32_MAX and so is damage.
          if (limits.Start + stated > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            return TDirectoryRead::Damaged;
          // For example, with 5000 bytes available, offset 4000 and length 2000 give end 5000 and
          // mark the directory cut; the extent keeps 1000 bytes at Start + 4000. An offset of 6000
          // leaves it empty.
          const std::uint64_t end = std::min(stated, available);
          if (stated > available) cut = true;
          if (offset < end) {
            streamBytes += end - offset;
            // The clipped lengths of one entry must sum to at most INT32_MAX.
            if (streamBytes > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return TDirectoryRead::Damaged;
            extent.Offset = static_cast<std::int32_t>(limits.Start + offset);
            extent.Length = static_cast<std::int32_t>(end - offset);
          }
        }
        entry.Extents.push_back(extent);
      }
      done += piece;
    }
    entries.push_back(std::move(entry));
  }
  // CutShort when any extent was clipped or the directory itself was cut.
  return cut || limits.DirectoryCut ? TDirectoryRead::CutShort : TDirectoryRead::Whole;
}

void AppendDirectoryEntry(std::vector<std::uint8_t>& out, const std::string& name,
                          const std::vector<TExtent>& extents) {
  // The name length is written positive, so the name is stored as its UTF-8 bytes; the list size
  // is in bytes, so three extents give 24.
  AppendI32(out, static_cast<std::int32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  AppendI32(out, static_cast<std::int32_t>(extents.size() * 8));
  for (const TExtent& e : extents) {
    AppendI32(out, e.Offset);
    AppendI32(out, e.Length);
  }
}

}  // namespace ContainerFormat
