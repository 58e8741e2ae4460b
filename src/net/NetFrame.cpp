/*
 * Builds and parses the length-prefixed messages of live sharing. Each maker reserves room for the
 * header and body, writes one little-endian word holding the kind and the total length, appends
 * the body and wraps the bytes in one shared const buffer. TFrameReader turns a non-blocking byte
 * source into whole messages. It first collects the four header bytes, then grows the body in
 * bounded steps, checking the announced length against the kind's limit at the header and against
 * MessageLimit once up to eight bytes have arrived. The Read functions check every embedded length
 * against the message size before returning spans into it, so a view is valid only while its
 * message buffer lives.
 */
#include "net/NetFrame.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace {

// The length written counts the header itself, so a control message with its one letter is framed
// with length 5.
std::vector<std::uint8_t> Framed(TNetKind kind, std::size_t bodySize) {
  std::vector<std::uint8_t> out;
  out.reserve(kFrameHeaderSize + bodySize);
  AppendLe32(out, FrameHeader(kind, static_cast<std::uint32_t>(kFrameHeaderSize + bodySize)));
  return out;
}

// One allocation that every queue and receiver can hold; const, so no holder can change the bytes
// the others see.
TNetBuffer Share(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// Bytes grow by this much at most per socket read, so that what a header
// announces is reserved only as it arrives.
constexpr std::size_t kGrowStep = 65536;

}  // namespace

// Returns 0 for fewer than four bytes, and FrameKind reads that as kind 0, which matches no
// TNetKind case.
std::uint32_t HeaderOf(const std::vector<std::uint8_t>& message) {
  return message.size() >= 4 ? GetLe32(message.data()) : 0;
}

char ControlLetter(const std::vector<std::uint8_t>& message) {
  return message.size() > 4 ? static_cast<char>(message[4]) : '\0';
}

TNetBuffer MakeControl(char letter) {
  std::vector<std::uint8_t> out = Framed(TNetKind::Control, 1);
  out.push_back(static_cast<std::uint8_t>(letter));
  return Share(std::move(out));
}

TNetBuffer MakeEmpty(TNetKind kind) { return Share(Framed(kind, 0)); }

TNetBuffer MakeText(const std::string& text) {
  std::vector<std::uint8_t> out = Framed(TNetKind::Text, text.size());
  out.insert(out.end(), text.begin(), text.end());
  return Share(std::move(out));
}

// The body is three words (width word, height, name length), then the name, then the data. For
// example, name "a!j" with 100 data bytes gives a length of 4 + 12 + 3 + 100 = 119.
TNetBuffer MakeSection(std::uint32_t widthWord, std::int32_t height, const std::string& name,
                       std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out = Framed(TNetKind::Section, 12 + name.size() + data.size());
  AppendLe32(out, widthWord);
  AppendLe32(out, static_cast<std::uint32_t>(height));
  AppendLe32(out, static_cast<std::uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), data.begin(), data.end());
  return Share(std::move(out));
}

TNetBuffer MakeJournal(std::uint32_t infoWord, std::span<const std::uint8_t> blockAndText) {
  std::vector<std::uint8_t> out = Framed(TNetKind::Journal, 4 + blockAndText.size());
  AppendLe32(out, infoWord);
  out.insert(out.end(), blockAndText.begin(), blockAndText.end());
  return Share(std::move(out));
}

// ---- Limits ----

std::uint32_t KindLimit(int kind) {
  // Any int is accepted. NewConnection, Refusal and unknown kinds all fall to the small limit.
  switch (static_cast<TNetKind>(kind)) {
    case TNetKind::Control:
    case TNetKind::Section:
    case TNetKind::WholeBoard:
    case TNetKind::Journal: return kLargeMessageLimit;
    case TNetKind::Text: return kTextMessageLimit;
    default: return kSmallMessageLimit;
  }
}

// Offsets count from the start of the header: the control letter is at 4 and the journal
// information word at 4 to 7. A start too short to tell gives the tighter of the kind's two
// limits.
std::uint32_t MessageLimit(std::span<const std::uint8_t> start) {
  if (start.size() < 4) return kSmallMessageLimit;
  const int kind = FrameKind(GetLe32(start.data()));
  if (kind == static_cast<int>(TNetKind::Control)) {
    // Only 'P' and 'S' carry a board image.
    if (start.size() < 5) return kSmallMessageLimit;
    return start[4] == 'P' || start[4] == 'S' ? kLargeMessageLimit : kSmallMessageLimit;
  }
  if (kind == static_cast<int>(TNetKind::Journal)) {
    if (start.size() < 8) return kJournalLineLimit;
    return (GetLe32(start.data() + 4) & 0x80000000u) != 0 ? kLargeMessageLimit : kJournalLineLimit;
  }
  return KindLimit(kind);
}

// ---- TFrameReader ----

void TFrameReader::Reset() {
  HeaderBytes = 0;
  HeaderWord = 0;
  Expected = 0;
  Body.clear();
  // shrink_to_fit also hands back the memory of a large half-read message, not just its contents.
  Body.shrink_to_fit();
  Complete = false;
  LimitChecked = false;
}

TReadStep TFrameReader::Step(const TSource& source) {
  if (Complete) return TReadStep::Message;
  if (Expected == 0) {
    // Only the header bytes still missing are asked for, so a header split across reads is joined
    // in HeaderArea.
    const int n = source(HeaderArea + HeaderBytes, 4 - HeaderBytes);
    if (n < 0) return TReadStep::Failed;
    if (n == 0) return TReadStep::Waiting;
    HeaderBytes += n;
    if (HeaderBytes < 4) return TReadStep::Header;
    HeaderWord = GetLe32(HeaderArea);
    const std::uint32_t length = FrameLength(HeaderWord);
    // This first check happens before any body memory is taken. For example, a text header
    // announcing 5 MiB exceeds kTextMessageLimit and is refused here.
    if (length < kFrameHeaderSize || length > std::min(Limit, KindLimit(FrameKind(HeaderWord))))
      return TReadStep::Refused;
    Expected = length;
    // The message buffer starts with its header, so TakeMessage returns the whole frame and the
    // parsers read fields from offset 4.
    Body.assign(HeaderArea, HeaderArea + 4);
    LimitChecked = false;
    // A header-only message, such as the end mark, is complete without another read.
    if (length == kFrameHeaderSize) Complete = true;
    return Complete ? TReadStep::Message : TReadStep::Header;
  }
  // Read aside and appended: a body sized ahead would be zeroed again on
  // every read, and a peer sending a byte at a time would make each byte
  // cost the whole step.
  std::uint8_t chunk[kGrowStep];
  // At most the bytes still owed and at most one step are read, so a peer never causes more than
  // 64 KiB of growth per call.
  const std::size_t want = std::min<std::size_t>(Expected - Body.size(), kGrowStep);
  const int n = source(chunk, static_cast<int>(want));
  if (n <= 0) return n < 0 ? TReadStep::Failed : TReadStep::Waiting;
  Body.insert(Body.end(), chunk, chunk + n);
  // This runs once, when eight bytes, or the whole of a shorter message, have arrived. For
  // example, a journal announcing 2 MiB without bit 31 set is refused here, because
  // kJournalLineLimit is 1 MiB.
  if (!LimitChecked && Body.size() >= std::min<std::size_t>(Expected, 8)) {
    LimitChecked = true;
    if (Expected > MessageLimit(std::span(Body).first(std::min<std::size_t>(Body.size(), 8))))
      return TReadStep::Refused;
  }
  // Header here means "still in progress": the caller keeps looping until it gets Waiting.
  if (Body.size() < Expected) return TReadStep::Header;
  Complete = true;
  return TReadStep::Message;
}

// Returns nullptr unless Step has reported Message. Afterwards the reader is back in its header
// phase for the next frame.
TNetBuffer TFrameReader::TakeMessage() {
  if (!Complete) return nullptr;
  TNetBuffer message = Share(std::move(Body));
  Body = {};
  HeaderBytes = 0;
  Expected = 0;
  Complete = false;
  LimitChecked = false;
  return message;
}

// ---- Fields ----

std::optional<TSectionView> ReadSection(std::span<const std::uint8_t> m) {
  // The fields are at 4, 8 and 12, and the name starts at 16. Comparing n with what remains keeps
  // 16 + n from overflowing or running past the end.
  if (m.size() < 16) return std::nullopt;
  TSectionView view;
  view.WidthWord = GetLe32(m.data() + 4);
  view.Height = static_cast<std::int32_t>(GetLe32(m.data() + 8));
  const std::uint32_t n = GetLe32(m.data() + 12);
  if (n > m.size() - 16) return std::nullopt;
  view.Name.assign(reinterpret_cast<const char*>(m.data() + 16), n);
  view.Data = m.subspan(16 + n);
  return view;
}

// With bit 31 set, the word at 8 is the block length B, which counts itself. The block is then the
// B - 4 bytes from 12, and the text starts at 8 + B. For example, B = 10 gives a block at 12 to 17
// and text from 18.
std::optional<TJournalView> ReadJournal(std::span<const std::uint8_t> m) {
  if (m.size() < 8) return std::nullopt;
  TJournalView view;
  view.InfoWord = GetLe32(m.data() + 4);
  std::size_t textAt = 8;
  if (view.InfoWord & 0x80000000u) {
    if (m.size() < 12) return std::nullopt;
    const std::uint32_t b = GetLe32(m.data() + 8);
    // Because B is at most size - 8, the text start 8 + B can equal the end of the message but
    // never pass it, which leaves an empty text.
    if (b < 4 || b > m.size() - 8) return std::nullopt;
    view.HasBlock = true;
    view.Block = m.subspan(12, b - 4);
    textAt = 8 + b;
  }
  view.Text.assign(reinterpret_cast<const char*>(m.data() + textAt), m.size() - textAt);
  return view;
}

std::optional<TWholeBoardView> ReadWholeBoard(std::span<const std::uint8_t> m) {
  if (m.size() < 12) return std::nullopt;
  TWholeBoardView view;
  view.ClientNumber = GetLe32(m.data() + 4);
  const std::uint32_t t = GetLe32(m.data() + 8);
  if (t > m.size() - 12) return std::nullopt;
  view.Tree = m.subspan(12, t);
  // The extra items: a count, then per item a length L, one more word and L
  // bytes; each must fit what remains.
  std::size_t at = 12 + static_cast<std::size_t>(t);
  // At is at most the size here, because of the check on t, so the subtraction cannot wrap.
  if (m.size() - at < 4) return std::nullopt;
  std::uint32_t count = GetLe32(m.data() + at);
  at += 4;
  for (; count > 0; --count) {
    if (m.size() - at < 8) return std::nullopt;
    const std::uint32_t l = GetLe32(m.data() + at);
    // Skips the length word and the following word; only the L bytes after them are checked, and
    // none of them are kept.
    at += 8;
    if (l > m.size() - at) return std::nullopt;
    at += l;
  }
  return view;
}

// Returns a plain vector rather than a shared buffer. Its 16 bytes of fixed fields are the header,
// client number, tree length and a trailing item count of 0, which is the layout ReadWholeBoard
// accepts.
std::vector<std::uint8_t> BuildWholeBoard(std::uint32_t clientNumber, std::span<const std::uint8_t> tree) {
  std::vector<std::uint8_t> out;
  out.reserve(16 + tree.size());
  AppendLe32(out, FrameHeader(TNetKind::WholeBoard, static_cast<std::uint32_t>(16 + tree.size())));
  AppendLe32(out, clientNumber);
  AppendLe32(out, static_cast<std::uint32_t>(tree.size()));
  out.insert(out.end(), tree.begin(), tree.end());
  AppendLe32(out, 0);
  return out;
}

// Text starts at byte 4, and runs of CR and LF produce no empty lines; for example, "a\r\n\r\nb"
// gives "a" and "b".
std::vector<std::string> ReadTextLines(std::span<const std::uint8_t> m) {
  std::vector<std::string> lines;
  if (m.size() < 5) return lines;
  std::string line;
  for (std::size_t i = 4; i < m.size(); ++i) {
    const char c = static_cast<char>(m[i]);
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}
