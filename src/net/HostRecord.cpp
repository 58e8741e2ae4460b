/*
 * Gives the fixed-size board record its field layout by byte offset, seals it with a checksum, and
 * carries it two ways. Share markers hold the record XOR-scrambled and written twice; reading one
 * takes the first copy only when both match, then unscrambles it and checks magic and checksum.
 * Discovery datagrams are short texts of a tag, ports and known octets, ended by a NUL.
 */
#include "net/HostRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/PosixFile.h"

namespace {

// Any fixed values serve, as long as every board uses the same.
constexpr std::uint32_t kChecksumMultiplier = 0x9E3779B1u;
constexpr std::uint8_t kScrambleFactor = 0x5B;

std::vector<std::uint8_t> Scrambled(const THostRecord& record) {
  std::vector<std::uint8_t> out(record.Bytes.begin(), record.Bytes.end());
  // XOR with the position times the factor, kept to eight bits, makes Scrambled its own inverse;
  // position 2, for one, is XORed with 0xB6.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= static_cast<std::uint8_t>((i & 0xFF) * kScrambleFactor);
  return out;
}

// Reads a decimal number at the start of text; false for none.
bool ReadNumber(std::string_view text, long& value, std::size_t& used) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // used is the count of characters read; no leading digit, or a number too large for long, gives
  // false.
  used = static_cast<std::size_t>(end - text.data());
  return error == std::errc() && used > 0;
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::uint32_t THostRecord::Word(std::size_t at) const { return GetLe32(Bytes.data() + at); }

void THostRecord::SetWord(std::size_t at, std::uint32_t value) { PutLe32(Bytes.data() + at, value); }

std::string THostRecord::Text(std::size_t at, std::size_t size) const {
  const char* begin = reinterpret_cast<const char*>(Bytes.data() + at);
  // strnlen stops at the field end, so a field filled without a NUL reads as exactly size
  // characters.
  return std::string(begin, strnlen(begin, size));
}

void THostRecord::SetText(std::size_t at, std::size_t size, const std::string& text) {
  // The field is zeroed first so a shorter text leaves nothing of the old one; a text of size
  // characters or more is cut and ends without a NUL.
  std::fill_n(Bytes.begin() + static_cast<std::ptrdiff_t>(at), size, std::uint8_t{0});
  std::memcpy(Bytes.data() + at, text.data(), std::min(size, text.size()));
}

std::uint32_t THostRecord::Address() const {
  std::uint32_t value = 0;
  std::memcpy(&value, Bytes.data() + 396, 4);
  return value;
}

void THostRecord::SetAddress(std::uint32_t address) { std::memcpy(Bytes.data() + 396, &address, 4); }

std::uint32_t THostRecord::ComputeChecksum() const {
  std::uint32_t sum = 0;
  // The sum wraps modulo 2 to the 32 and covers bytes 0 to 1031, port included, so any field
  // change needs Seal again before IsValid holds.
  for (std::size_t i = 0; i < 1032; ++i) sum += Bytes[i] * kChecksumMultiplier;
  return sum;
}

void THostRecord::Build(const std::string& addressText, const std::string& hostName, const std::string& linkName,
                        bool listed) {
  SetWord(0, kHostRecordMagic);
  // The reserved texts at 516 and 772 are emptied; Seal comes last so the checksum covers every
  // field written before it.
  SetText(516, 256, {});
  SetAddressText(addressText);
  SetHostName(hostName);
  SetLinkName(linkName);
  SetText(772, 256, {});
  SetListLetter(listed ? 'S' : 'H');
  Seal();
}

std::optional<THostRecord> THostRecord::From(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kHostRecordSize) return std::nullopt;
  THostRecord record;
  std::copy(bytes.begin(), bytes.end(), record.Bytes.begin());
  return record;
}

// ---- Share markers ----

std::string ShareMarkerPath(const std::string& boardPath, const std::string& dataFolder) {
  if (boardPath.empty()) return dataFolder + "/.tmn";
  return ReplaceExtension(boardPath, ".tmn");
}

std::vector<std::uint8_t> ShareMarkerBytes(const THostRecord& record) {
  std::vector<std::uint8_t> out = Scrambled(record);
  out.insert(out.end(), out.begin(), out.end());
  return out;
}

namespace {

bool WriteAllAt(int fd, const std::vector<std::uint8_t>& bytes) {
  // Writes at explicit offsets from 0, so a rewrite through the same descriptor overwrites from
  // the start whatever the file position.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // fsync failing with EINVAL, for a file that cannot be synced, still counts as written.
  return fsync(fd) == 0 || errno == EINVAL;
}

}  // namespace

int CreateShareMarkerFile(const std::string& path, const THostRecord& record) {
  // O_EXCL makes this fail while any file exists at the path.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (!WriteAllAt(fd, ShareMarkerBytes(record))) {
    close(fd);
    // A marker that could not be written fully is removed so that no partial one remains.
    unlink(path.c_str());
    return -1;
  }
  return fd;
}

bool RewriteShareMarker(int fd, const THostRecord& record) { return fd >= 0 && WriteAllAt(fd, ShareMarkerBytes(record)); }

std::optional<THostRecord> ParseShareMarker(std::span<const std::uint8_t> bytes) {
  // Bytes beyond the two copies are ignored; the copies are compared still scrambled, and only the
  // first is unscrambled.
  if (bytes.size() < 2 * kHostRecordSize) return std::nullopt;
  if (!std::equal(bytes.begin(), bytes.begin() + kHostRecordSize, bytes.begin() + kHostRecordSize)) return std::nullopt;
  THostRecord scrambled;
  std::copy_n(bytes.begin(), kHostRecordSize, scrambled.Bytes.begin());
  const std::vector<std::uint8_t> plain = Scrambled(scrambled);
  std::optional<THostRecord> record = THostRecord::From(plain);
  if (!record || !record->IsValid()) return std::nullopt;
  return record;
}

std::optional<THostRecord> ReadShareMarkerFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(2 * kHostRecordSize);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  // A short file is cut to what was read, which ParseShareMarker then refuses for its size.
  bytes.resize(done);
  return ParseShareMarker(bytes);
}

// ---- Discovery datagrams ----

std::vector<std::uint8_t> BuildServerQuery(int replyPort, int sharePort, const std::vector<std::uint8_t>& octets) {
  // Example: reply port 5000, share port 6000 and octets 12 and 34 give the tag, "5000\n6000:",
  // the bytes 12 and 34, then a NUL; without octets the share port is left out.
  std::string text = std::string(kServerQueryTag) + std::to_string(replyPort) + "\n";
  if (!octets.empty()) text += std::to_string(sharePort) + ":";
  std::vector<std::uint8_t> out(text.begin(), text.end());
  out.insert(out.end(), octets.begin(), octets.end());
  out.push_back(0);
  return out;
}

std::optional<TServerQuery> ParseServerQuery(std::span<const std::uint8_t> datagram) {
  const std::string_view text = AsText(datagram);
  const std::size_t tag = text.find(kServerQueryTag);
  if (tag == std::string_view::npos) return std::nullopt;
  // The reply port is read after the first colon of the datagram, which in a built query is the
  // tag's last character.
  const std::size_t colon = text.find(':');
  long reply = 0;
  std::size_t used = 0;
  if (!ReadNumber(text.substr(colon + 1), reply, used) || reply < 1 || reply > 65535) return std::nullopt;
  TServerQuery query;
  query.ReplyPort = static_cast<int>(reply);
  const std::size_t newline = text.find('\n', colon + 1);
  if (newline == std::string_view::npos) return query;
  long share = 0;
  const std::string_view second = text.substr(newline + 1);
  // A missing or out-of-range share port still returns the query, with SharePort -1 and no octets.
  if (!ReadNumber(second, share, used) || share < 1 || share > 65535) return query;
  query.SharePort = static_cast<int>(share);
  if (used < second.size() && second[used] == ':') {
    // The octets run to the terminating NUL (an octet of 0 ends them too,
    // as no board is numbered .0).
    for (std::size_t i = used + 1; i < second.size() && second[i] != '\0'; ++i)
      query.KnownOctets.push_back(static_cast<std::uint8_t>(second[i]));
  }
  return query;
}

std::vector<std::uint8_t> BuildSelfProbe(const std::string& probeText) {
  std::string text = std::string(kSelfProbeTag) + "\n" + probeText;
  std::vector<std::uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

std::optional<std::string> ParseSelfProbe(std::span<const std::uint8_t> datagram) {
  const std::string_view text = AsText(datagram);
  const std::size_t tag = text.find(kSelfProbeTag);
  if (tag == std::string_view::npos) return std::nullopt;
  const std::size_t newline = text.find('\n', tag);
  if (newline == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(newline + 1);
  rest = rest.substr(0, rest.find('\0'));
  return std::string(rest);
}
