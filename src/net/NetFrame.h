#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The frame of every live-sharing message: a little-endian 32-bit header with
// the kind in bits 28-31 and the total length, header included, in bits 0-27.

enum class TNetKind : std::uint8_t {
  Control = 1,
  NewConnection = 3,  // made by the serving board's reader, never sent
  Refusal = 4,
  Text = 5,
  Section = 6,
  WholeBoard = 7,
  Journal = 8,
};

inline constexpr std::uint32_t kFrameLengthMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kFrameHeaderSize = 4;

inline std::uint32_t FrameHeader(TNetKind kind, std::uint32_t length) {
  return static_cast<std::uint32_t>(kind) << 28 | (length & kFrameLengthMask);
}
inline int FrameKind(std::uint32_t header) { return static_cast<int>(header >> 28); }
inline std::uint32_t FrameLength(std::uint32_t header) { return header & kFrameLengthMask; }

// What one message may hold at most, by what it carries. Boards, the pages
// and boards sent between boards, and the sections that carry a board's
// streams and the backdrop's bands are large: the frame's own bound. A list
// of section names (up to the names a connection may ask for), a journal line
// without a bulk datum, a keep-alive, a request and anything unknown are
// small, so that a peer announcing more is refused at once.
inline constexpr std::uint32_t kLargeMessageLimit = kFrameLengthMask;
inline constexpr std::uint32_t kTextMessageLimit = 4u << 20;
inline constexpr std::uint32_t kJournalLineLimit = 1u << 20;
inline constexpr std::uint32_t kSmallMessageLimit = 4096;
// The limit of a message of the kind, as far as its header tells.
std::uint32_t KindLimit(int kind);
// The limit once the message's first eight bytes (fewer when it is shorter)
// are there: a control message's letter and a journal line's information
// word tell whether it carries a board or a bulk datum.
std::uint32_t MessageLimit(std::span<const std::uint8_t> start);

// A complete message. A relayed message is one buffer held by every queue it
// waits in and by the received queue; the last holder frees it.
using TNetBuffer = std::shared_ptr<const std::vector<std::uint8_t>>;

std::uint32_t HeaderOf(const std::vector<std::uint8_t>& message);
// The control letter at byte 4, 0 for a message of length 4.
char ControlLetter(const std::vector<std::uint8_t>& message);
TNetBuffer MakeControl(char letter);
// A message of the kind without a body; of kind 1 it is the end mark.
TNetBuffer MakeEmpty(TNetKind kind);
TNetBuffer MakeText(const std::string& text);
TNetBuffer MakeSection(std::uint32_t widthWord, std::int32_t height, const std::string& name,
                       std::span<const std::uint8_t> data);
// infoWord: page id in bits 0-19, client number in 20-30, bit 31 with a block.
TNetBuffer MakeJournal(std::uint32_t infoWord, std::span<const std::uint8_t> blockAndText);

// ---- Reading the stream ----

// What one read of the reader produced.
enum class TReadStep {
  Waiting,   // nothing more there now
  Header,    // a header arrived (the body may not have yet)
  Message,   // a message is complete: take it with TakeMessage
  Failed,    // the socket failed or the peer went away
  Refused,   // the header announced a length below 4 or above the limit
};

// Reads framed messages from a non-blocking byte source. The buffer of a
// message grows as its bytes arrive, so a header alone never makes the board
// allocate what it announces, and a length beyond what the message's kind
// may hold is refused as soon as the bytes that tell its kind are there.
class TFrameReader {
 public:
  // Reads up to size bytes; 0 nothing there now, -1 failure.
  using TSource = std::function<int(std::uint8_t* buffer, int size)>;
  explicit TFrameReader(std::uint32_t limit = kFrameLengthMask) : Limit(limit) {}

  // One read of the source, at most one socket call: the caller loops.
  TReadStep Step(const TSource& source);
  TNetBuffer TakeMessage();
  bool ReadingHeader() const { return Expected == 0; }
  std::uint32_t Header() const { return HeaderWord; }
  // The bytes of the message being read, header included.
  std::size_t BytesRead() const { return Expected == 0 ? HeaderBytes : Body.size(); }
  void Reset();

 private:
  std::uint32_t Limit;
  std::uint8_t HeaderArea[4] = {};
  int HeaderBytes = 0;
  std::uint32_t HeaderWord = 0;
  std::uint32_t Expected = 0;
  std::vector<std::uint8_t> Body;
  bool Complete = false;
  bool LimitChecked = false;
};

// ---- The fields of received messages, every length checked ----

struct TSectionView {
  std::uint32_t WidthWord = 0;
  std::int32_t Height = 0;
  std::string Name;
  std::span<const std::uint8_t> Data;
  int Width() const { return static_cast<int>(WidthWord & 0x00FFFFFF); }
  bool CompactRecord() const { return (WidthWord & 0x40000000u) != 0; }
  bool Relayed() const { return (WidthWord & 0x80000000u) != 0; }
};
std::optional<TSectionView> ReadSection(std::span<const std::uint8_t> message);

struct TJournalView {
  std::uint32_t InfoWord = 0;
  // The bulk datum's block form (after the length word); empty without one.
  std::span<const std::uint8_t> Block;
  bool HasBlock = false;
  std::string Text;
  int PageId() const { return static_cast<int>(InfoWord & 0xFFFFF); }
  int ClientNumber() const { return static_cast<int>((InfoWord >> 20) & 0x7FF); }
};
// The block length B must lie between 4 and what follows the information word.
std::optional<TJournalView> ReadJournal(std::span<const std::uint8_t> message);

struct TWholeBoardView {
  std::uint32_t ClientNumber = 0;
  std::span<const std::uint8_t> Tree;
};
// The tree length and every extra item must fit the message.
std::optional<TWholeBoardView> ReadWholeBoard(std::span<const std::uint8_t> message);
std::vector<std::uint8_t> BuildWholeBoard(std::uint32_t clientNumber, std::span<const std::uint8_t> tree);

// The lines of a text message, cut at every CR and LF, empty ones dropped.
std::vector<std::string> ReadTextLines(std::span<const std::uint8_t> message);
