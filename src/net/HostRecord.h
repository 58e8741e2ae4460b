#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The 1036-byte description of a board that discovery answers with and that
// a share marker holds: little-endian integers, texts NUL-terminated and cut
// at their field (a text that fills its field has no NUL, so every read is
// bounded by the field).
inline constexpr std::size_t kHostRecordSize = 1036;
inline constexpr std::uint32_t kHostRecordMagic = 0x20110604;

class THostRecord {
 public:
  std::array<std::uint8_t, kHostRecordSize> Bytes{};

  std::uint32_t Magic() const { return Word(0); }
  std::string AddressText() const { return Text(4, 256); }
  void SetAddressText(const std::string& text) { SetText(4, 256, text); }
  std::string HostName() const { return Text(260, 64); }
  void SetHostName(const std::string& text) { SetText(260, 64, text); }
  std::string LinkName() const { return Text(324, 64); }
  void SetLinkName(const std::string& text) { SetText(324, 64, text); }
  std::int32_t Width() const { return static_cast<std::int32_t>(Word(388)); }
  std::int32_t Height() const { return static_cast<std::int32_t>(Word(392)); }
  void SetSize(std::int32_t width, std::int32_t height) {
    SetWord(388, static_cast<std::uint32_t>(width));
    SetWord(392, static_cast<std::uint32_t>(height));
  }
  // Network byte order, as the bytes stand.
  std::uint32_t Address() const;
  void SetAddress(std::uint32_t address);
  char ListLetter() const { return static_cast<char>(Bytes[472]); }
  void SetListLetter(char letter) { Bytes[472] = static_cast<std::uint8_t>(letter); }
  std::int32_t Port() const { return static_cast<std::int32_t>(Word(1028)); }
  void SetPort(std::int32_t port) { SetWord(1028, static_cast<std::uint32_t>(port)); }
  // Empties the reserved text at 516 (the direct-join path clears it).
  void ClearReservedText() { SetText(516, 256, {}); }

  // The sum over bytes 0 to 1031 of each byte times the multiplier.
  std::uint32_t ComputeChecksum() const;
  std::uint32_t StoredChecksum() const { return Word(1032); }
  void Seal() { SetWord(1032, ComputeChecksum()); }
  bool IsValid() const { return Magic() == kHostRecordMagic && StoredChecksum() == ComputeChecksum(); }

  // What the board writes of itself: magic, address text, host name, link
  // name, list letter, the reserved texts and the checksum; the other fields
  // stay as they are.
  void Build(const std::string& addressText, const std::string& hostName, const std::string& linkName,
             bool listed);

  static std::optional<THostRecord> From(std::span<const std::uint8_t> bytes);

 private:
  std::uint32_t Word(std::size_t at) const;
  void SetWord(std::size_t at, std::uint32_t value);
  std::string Text(std::size_t at, std::size_t size) const;
  void SetText(std::size_t at, std::size_t size, const std::string& text);
};

// ---- Share markers: the record scrambled, written twice ----

// The marker's path for a board file: its extension becomes ".tmn"; a board
// without a file uses ".tmn" in the data folder.
std::string ShareMarkerPath(const std::string& boardPath, const std::string& dataFolder);
// The two scrambled copies.
std::vector<std::uint8_t> ShareMarkerBytes(const THostRecord& record);
// Creates the marker new (failing when it exists) and writes both copies;
// answers the open descriptor, -1 on failure.
int CreateShareMarkerFile(const std::string& path, const THostRecord& record);
// Writes both copies again from the start of an open marker.
bool RewriteShareMarker(int fd, const THostRecord& record);
// The record of a valid marker: both copies present and equal, magic and
// checksum right after unscrambling.
std::optional<THostRecord> ReadShareMarkerFile(const std::string& path);
std::optional<THostRecord> ParseShareMarker(std::span<const std::uint8_t> bytes);

// ---- Discovery datagrams ----

inline constexpr const char* kServerQueryTag = "GetServerInfo.Tarmola.BR0001:";
inline constexpr const char* kSelfProbeTag = "GetServerInfo.Tarmola.BR0002:";

// The query: the tag, the reply port and "\n"; with known boards, the share
// port, ":" and the last octet of each; a NUL at the end.
std::vector<std::uint8_t> BuildServerQuery(int replyPort, int sharePort, const std::vector<std::uint8_t>& octets);
struct TServerQuery {
  int ReplyPort = 0;
  // -1 when the query names no known boards.
  int SharePort = -1;
  std::vector<std::uint8_t> KnownOctets;
};
// A query whose reply port is not 1 to 65535 is no query.
std::optional<TServerQuery> ParseServerQuery(std::span<const std::uint8_t> datagram);
std::vector<std::uint8_t> BuildSelfProbe(const std::string& probeText);
// The probe text of a self-probe, or nothing for another datagram.
std::optional<std::string> ParseSelfProbe(std::span<const std::uint8_t> datagram);
