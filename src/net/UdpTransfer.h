#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

// Boards and pages that a sending program on the LAN sends to serving boards
// as numbered UDP segments ("BRS1"); the board asks for the ones it misses
// ("BRR1") and, once the set is complete, takes the board it carries.

inline constexpr std::size_t kUdpSegmentHeader = 20;
// A set may announce at most this many segments: with at most 4076 data
// bytes each, about 64 MiB, which bounds what a sender can make the board hold.
inline constexpr std::uint32_t kMaxUdpSegments = 16384;
inline constexpr int kUdpCacheLifeMs = 30000;
// An answer is at most this many times the bytes of the datagram it answers.
inline constexpr std::size_t kUdpAnswerFactor = 4;
// Gap lists sent for one set to one source at most.
inline constexpr std::size_t kMaxGapListsPerSource = 10;

struct TUdpSegment {
  std::uint32_t Index = 0;
  std::uint32_t Count = 0;
  std::uint32_t Length = 0;
  int ReplyPort = 0;
};
// The header of a segment: the tag, a length between 20 and the bytes
// received, a count within the bound and an index below it.
std::optional<TUdpSegment> ReadUdpSegment(std::span<const std::uint8_t> datagram);

// A gap request: this board's share port and the missing indices.
std::vector<std::uint8_t> BuildGapRequest(int sharePort, std::span<const std::uint32_t> missing);

// What a complete set carries.
struct TUdpPayload {
  char Kind = 0;  // 'P' pages to append, 'O' a board to open instead
  // IPv4 addresses in network byte order, and ports.
  std::vector<std::pair<std::uint32_t, int>> Addressees;
  std::vector<std::uint8_t> Board;
  bool Addresses(std::uint32_t address, int port) const;
};

// The segments of one set, as they arrive.
class TUdpSegmentCache {
 public:
  struct TAnswer {
    // Gap requests to send back to the sender, on the segment's reply port.
    std::vector<std::vector<std::uint8_t>> Requests;
    int ReplyPort = 0;
    // The set has just become complete: assemble it (once).
    bool Complete = false;
  };
  // One received datagram that is a segment, at now (ms of the day), from
  // the source address (network byte order). The sender's address cannot be
  // trusted, so the answer is bounded: a few times the datagram's bytes, and
  // a set's count of gap lists to one source.
  TAnswer Receive(std::span<const std::uint8_t> datagram, int now, int sharePort, std::uint32_t source = 0);
  // Drops the cache after 30 s without a segment.
  void Expire(int now);
  bool Empty() const { return !Exists; }
  // The set's stream; none when its lengths do not add up.
  std::optional<TUdpPayload> Assemble() const;

 private:
  std::map<std::uint32_t, std::vector<std::uint8_t>> Segments;
  // Gap lists sent for the present set, by source address.
  std::map<std::uint32_t, std::size_t> ListsSent;
  std::uint32_t Count = 0;
  bool Exists = false;
  bool Completed = false;
  int LastTime = 0;
};
