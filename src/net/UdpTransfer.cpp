/*
 * Rebuilds a payload that arrives as numbered UDP segments and asks the sender for the ones that
 * are missing. ReadUdpSegment checks each datagram's header; TUdpSegmentCache::Receive keeps the
 * segments by index and, once the last index arrives or the set is complete, answers gap requests
 * from BuildGapRequest, bounded per datagram and per source address. Assemble joins a complete set
 * into the kind, the addressee list and the board bytes, and Expire drops a set that has been
 * silent too long.
 */
#include "net/UdpTransfer.h"

#include <algorithm>
#include <cstring>

#include "net/NetClientData.h"
#include "platform/LittleEndian.h"

namespace {

// At most this many missing indices are listed, however many are missing.
constexpr std::size_t kMaxMissingListed = 1024;
// 365 indices make a request of 12 + 365 * 4 = 1472 bytes.
constexpr std::size_t kIndicesPerRequest = 365;
constexpr std::size_t kMaxRequests = 10;
// "BRR1", the share port and the index count, 4 bytes each.
constexpr std::size_t kGapRequestHeader = 12;
constexpr std::size_t kMaxSources = 64;
constexpr std::size_t kStreamHeader = 12;
// A 4-byte address followed by a 4-byte little-endian port.
constexpr std::size_t kAddresseeSize = 8;

}  // namespace

std::optional<TUdpSegment> ReadUdpSegment(std::span<const std::uint8_t> d) {
  // "BRS1", then index, count, length and reply port as little-endian 32-bit values.
  if (d.size() < kUdpSegmentHeader || std::memcmp(d.data(), "BRS1", 4) != 0) return std::nullopt;
  TUdpSegment s;
  s.Index = GetLe32(d.data() + 4);
  s.Count = GetLe32(d.data() + 8);
  s.Length = GetLe32(d.data() + 12);
  s.ReplyPort = static_cast<int>(GetLe32(d.data() + 16) & 0xFFFF);
  // Length includes the header and may be shorter than the datagram; the bytes past it are
  // ignored.
  if (s.Length < kUdpSegmentHeader || s.Length > d.size() || s.Count == 0 || s.Count > kMaxUdpSegments ||
      s.Index >= s.Count)
    return std::nullopt;
  return s;
}

std::vector<std::uint8_t> BuildGapRequest(int sharePort, std::span<const std::uint32_t> missing) {
  std::vector<std::uint8_t> m{'B', 'R', 'R', '1'};
  AppendLe32(m, static_cast<std::uint32_t>(sharePort));
  AppendLe32(m, static_cast<std::uint32_t>(missing.size()));
  for (const std::uint32_t index : missing) AppendLe32(m, index);
  return m;
}

bool TUdpPayload::Addresses(std::uint32_t address, int port) const {
  return std::any_of(Addressees.begin(), Addressees.end(),
                     [&](const auto& a) { return a.first == address && a.second == port; });
}

void TUdpSegmentCache::Expire(int now) {
  // Once more than kUdpCacheLifeMs has passed since the last valid segment, the whole set is
  // dropped.
  if (Exists && ElapsedMs(LastTime, now) > kUdpCacheLifeMs) {
    Segments.clear();
    ListsSent.clear();
    Exists = false;
    Completed = false;
    Count = 0;
  }
}

TUdpSegmentCache::TAnswer TUdpSegmentCache::Receive(std::span<const std::uint8_t> datagram, int now, int sharePort,
                                                    std::uint32_t source) {
  TAnswer answer;
  const std::optional<TUdpSegment> s = ReadUdpSegment(datagram);
  if (!s) return answer;
  // Only a segment with a valid header keeps the set alive.
  LastTime = now;
  const std::span<const std::uint8_t> bytes = datagram.first(s->Length);
  const auto known = Segments.find(s->Index);
  // A repeat is the same index with identical bytes; it neither restarts the set nor is stored
  // again.
  const bool repeat = known != Segments.end() && std::equal(bytes.begin(), bytes.end(), known->second.begin(),
                                                            known->second.end());
  // Another count, or other bytes under a known index: a new set begins.
  if ((Exists && s->Count != Count) || (known != Segments.end() && !repeat)) {
    Segments.clear();
    ListsSent.clear();
    Completed = false;
  }
  Exists = true;
  Count = s->Count;
  if (!repeat) Segments.emplace(s->Index, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // Gaps are reported only when the last index arrives or the set fills: with Count 5 and indices
  // 0, 1, 2 and 4 received, the arrival of 4 reports [3].
  if (s->Index != Count - 1 && Segments.size() != Count) return answer;

  std::vector<std::uint32_t> missing;
  for (std::uint32_t i = 0; i < Count && missing.size() < kMaxMissingListed; ++i)
    if (!Segments.contains(i)) missing.push_back(i);
  answer.ReplyPort = s->ReplyPort;
  if (missing.empty()) {
    // Smaller than any segment: nothing to bound.
    answer.Requests.push_back(BuildGapRequest(sharePort, {}));
  } else {
    // A forged sender address would turn the lists into a flood aimed at
    // someone else: the first missing indices only, within what this
    // datagram and this set allow that address.
    // A set comes from one sender: many sources at once are forged, and
    // their count is bounded too.
    if (!ListsSent.contains(source) && ListsSent.size() >= kMaxSources) return answer;
    // The first list to a source creates its counter at zero.
    std::size_t& sent = ListsSent[source];
    // The budget grows with the size of the datagram that triggered the answer, so a small
    // datagram cannot draw a large reply.
    std::size_t bytesLeft = kUdpAnswerFactor * datagram.size();
    for (std::size_t from = 0; from < missing.size() && answer.Requests.size() < kMaxRequests &&
                               sent < kMaxGapListsPerSource && bytesLeft >= kGapRequestHeader + 4;
         from += kIndicesPerRequest) {
      // A budget of 600 bytes fits (600 - 12) / 4 = 147 indices.
      const std::size_t fit = (bytesLeft - kGapRequestHeader) / 4;
      const std::size_t n = std::min({kIndicesPerRequest, missing.size() - from, fit});
      answer.Requests.push_back(BuildGapRequest(sharePort, std::span(missing).subspan(from, n)));
      bytesLeft -= kGapRequestHeader + 4 * n;
      ++sent;
    }
  }
  // Complete is reported once per set; later repeats of the last segment still get the empty
  // request, but without Complete.
  if (missing.empty() && !Completed) {
    Completed = true;
    answer.Complete = true;
  }
  return answer;
}

std::optional<TUdpPayload> TUdpSegmentCache::Assemble() const {
  // Every index from 0 to Count - 1 must be present.
  if (!Exists || Segments.size() != Count || Count == 0) return std::nullopt;
  std::uint64_t total = 0;
  // The sum of the segment bodies, excluding their headers.
  for (const auto& [index, bytes] : Segments) total += bytes.size() - kUdpSegmentHeader;
  const std::vector<std::uint8_t>& first = Segments.begin()->second;
  // Segment 0 must hold the whole stream header: kind byte at 0, payload length at 4, addressee
  // count at 8.
  if (first.size() < kUdpSegmentHeader + kStreamHeader) return std::nullopt;
  const std::uint8_t* head = first.data() + kUdpSegmentHeader;
  TUdpPayload payload;
  payload.Kind = static_cast<char>(head[0]);
  const std::uint64_t length = GetLe32(head + 4);
  const std::uint64_t addressees = GetLe32(head + 8);
  // Every figure in 64 bits: the list and the payload must be what the
  // segments hold, to the byte.
  const std::uint64_t listBytes = kAddresseeSize * addressees;
  // With 1000 body bytes and 3 addressees the list takes 36 bytes, so the length must be exactly
  // 964.
  if (kStreamHeader + listBytes > total || total - kStreamHeader - listBytes != length) return std::nullopt;
  payload.Board.reserve(static_cast<std::size_t>(length));
  std::uint64_t left = addressees;
  for (const auto& [index, bytes] : Segments) {
    // Only segment 0 carries the stream header to skip.
    std::size_t at = kUdpSegmentHeader + (index == 0 ? kStreamHeader : 0);
    while (left > 0 && bytes.size() - at >= kAddresseeSize) {
      // The address keeps the byte order it travels in (network order).
      std::uint32_t address = 0;
      std::memcpy(&address, bytes.data() + at, sizeof address);
      payload.Addressees.emplace_back(address, static_cast<int>(GetLe32(bytes.data() + at + 4) & 0xFFFF));
      at += kAddresseeSize;
      --left;
    }
    // An entry split across segments is no entry.
    if (left > 0 && at != bytes.size()) return std::nullopt;
    // Whatever follows the entries in a segment belongs to the board bytes.
    payload.Board.insert(payload.Board.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  }
  if (left > 0 || payload.Board.size() != length) return std::nullopt;
  return payload;
}
