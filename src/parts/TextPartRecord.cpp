/*
 * Writes and reads a text part's settings record in one fixed field order: the RTF length and
 * bytes, the writing flags with both spacings packed into one word, the first character's format
 * with underline and strike-out folded into the alignment word, then up to two decoration records
 * chosen by a bit mask, with their corner radii after both records. WriteTextPartRecord and
 * ReadTextPartRecord match field for field and byte width for byte width, so a change to one must
 * be made to the other. Reading goes through TFieldReader, so a short stream leaves the remaining
 * fields at their defaults instead of failing.
 */
#include "parts/TextPartRecord.h"

#include <cstdint>

#include "storage/VFile.h"

namespace {

// kPage0Record and kOtherPagesRecord are bits of the record mask word. The underline and
// strike-out bits sit just above the alignment's low byte, which is why the alignment is cut to 8
// bits when written.
constexpr std::int32_t kPage0Record = 1;
constexpr std::int32_t kOtherPagesRecord = 2;
constexpr std::int32_t kUnderlineBit = 0x100;
constexpr std::int32_t kStrikeOutBit = 0x200;

// Reads fields while the stream has their bytes; a field the stream ends
// before keeps the value it has.
class TFieldReader {
 public:
  // The size is taken once here, and Left measures against it from the stream's current position.
  explicit TFieldReader(TVFile& stream) : stream_(stream), size_(stream.Size()) {}

  std::int64_t Left() const { return static_cast<std::int64_t>(size_) - stream_.Position; }

  // Reads sizeof(T) bytes, lowest first. For example, bytes 0x05 0x00 0xFE 0xFF read into a
  // uint32_t give 0xFFFE0005.
  template <class T>
  void Int(T& value) {
    std::uint8_t bytes[sizeof(T)];
    // When the field does not fit, the reader jumps to the end so that every later field also
    // finds nothing left. The value keeps whatever it held, which after the reset in
    // ReadTextPartRecord is its default.
    if (Left() < static_cast<std::int64_t>(sizeof(T))) {
      stream_.Seek(size_);
      return;
    }
    stream_.Read(bytes, sizeof(T));
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint32_t{bytes[i]} << (8 * i);
    value = static_cast<T>(v);
  }

  // Only checks that four bytes remain before handing over to ReadString. On fewer, it jumps to
  // the end like Int and leaves value unchanged.
  void String(std::string& value) {
    if (Left() < 4) {
      stream_.Seek(size_);
      return;
    }
    value = stream_.ReadString();
  }

  TVFile& Stream() { return stream_; }

 private:
  TVFile& stream_;
  std::int32_t size_;
};

// The field order here must stay the same as in ReadRecord. CornerRadius is not part of the record
// and is written by the caller after all records.
void WriteRecord(TVFile& stream, const TTextBkColorData& record) {
  stream.WriteInt(static_cast<std::int32_t>(record.Background));
  stream.WriteString(record.BackgroundPartName);
  stream.WriteInt(static_cast<std::int32_t>(record.BackgroundColor));
  stream.WriteInt(record.FrameType);
  stream.WriteInt(record.FrameWidth);
  stream.WriteInt(record.MarginLeft);
  stream.WriteInt(record.MarginRight);
  stream.WriteInt(record.MarginTop);
  stream.WriteInt(record.MarginBottom);
  stream.WriteInt(static_cast<std::int32_t>(record.FrameColor1));
  stream.WriteInt(static_cast<std::int32_t>(record.FrameColor2));
  stream.WriteInt(record.ShadowLength);
  stream.WriteInt(static_cast<std::int32_t>(record.ShadowColor));
}

void ReadRecord(TFieldReader& in, TTextBkColorData& record) {
  in.Int(record.Background);
  in.String(record.BackgroundPartName);
  in.Int(record.BackgroundColor);
  in.Int(record.FrameType);
  in.Int(record.FrameWidth);
  in.Int(record.MarginLeft);
  in.Int(record.MarginRight);
  in.Int(record.MarginTop);
  in.Int(record.MarginBottom);
  in.Int(record.FrameColor1);
  in.Int(record.FrameColor2);
  in.Int(record.ShadowLength);
  in.Int(record.ShadowColor);
}

// Passes the byte's bits through WriteChar's signed type. For example, 200 goes out as -56, which
// is the same byte 0xC8.
void WriteByte(TVFile& stream, std::uint8_t value) { stream.WriteChar(static_cast<std::int8_t>(value)); }

}  // namespace

void WriteTextPartRecord(TVFile& stream, const TTextPartSettings& s) {
  // An empty RTF writes only a zero length, which the reader takes as no RTF.
  stream.WriteInt(static_cast<std::int32_t>(s.RtfBytes.size()));
  if (!s.RtfBytes.empty()) stream.Write(s.RtfBytes.data(), static_cast<std::int32_t>(s.RtfBytes.size()));
  WriteByte(stream, s.Vertical);
  // Each spacing is cut to 16 bits, with character spacing in the high half. For example,
  // CharSpacing -2 and LineSpacing 5 give 0xFFFE0005.
  stream.WriteInt(static_cast<std::int32_t>((static_cast<std::uint32_t>(s.CharSpacing) & 0xFFFF) << 16 |
                                            (static_cast<std::uint32_t>(s.LineSpacing) & 0xFFFF)));
  WriteByte(stream, s.AutoSize);
  WriteByte(stream, s.GrayEditorBackground);
  WriteByte(stream, s.Reserved);
  stream.WriteInt(s.FontSize);
  stream.WriteInt(s.TextColor);
  WriteByte(stream, s.Bold);
  WriteByte(stream, s.Italic);
  stream.WriteInt((s.Alignment & 0xFF) | (s.Underline ? kUnderlineBit : 0) | (s.StrikeOut ? kStrikeOutBit : 0));
  // The mask goes first so that the reader knows which records follow. The radii come after both
  // records, in the same page-0-then-other-pages order.
  stream.WriteInt((s.Page0Decoration ? kPage0Record : 0) | (s.OtherPagesDecoration ? kOtherPagesRecord : 0));
  if (s.Page0Decoration) WriteRecord(stream, *s.Page0Decoration);
  if (s.OtherPagesDecoration) WriteRecord(stream, *s.OtherPagesDecoration);
  if (s.Page0Decoration) stream.WriteInt(s.Page0Decoration->CornerRadius);
  if (s.OtherPagesDecoration) stream.WriteInt(s.OtherPagesDecoration->CornerRadius);
}

void ReadTextPartRecord(TVFile& stream, TTextPartSettings& s) {
  // Resetting first makes a damaged or truncated record come back with defaults, and no decoration
  // left over from an earlier read.
  s = TTextPartSettings{};
  TFieldReader in(stream);
  std::int32_t length = 0;
  in.Int(length);
  if (length > 0 && length <= kMaxRtfLength) {
    // A length the stream cannot hold marks the record as damaged.
    if (in.Left() < length) {
      stream.NoteDamage();
      return;
    }
    // Allocation happens only after the length has been checked against both kMaxRtfLength and the
    // bytes left.
    s.RtfBytes.resize(static_cast<std::size_t>(length));
    stream.Read(s.RtfBytes.data(), length);
  }
  in.Int(s.Vertical);
  std::uint32_t spacing = 0;
  in.Int(spacing);
  // Undoes the packing by sign-extending each half. For example, 0xFFFE0005 gives LineSpacing 5
  // and CharSpacing -2.
  s.LineSpacing = static_cast<std::int16_t>(spacing & 0xFFFF);
  s.CharSpacing = static_cast<std::int16_t>(spacing >> 16);
  in.Int(s.AutoSize);
  in.Int(s.GrayEditorBackground);
  in.Int(s.Reserved);
  in.Int(s.FontSize);
  in.Int(s.TextColor);
  in.Int(s.Bold);
  in.Int(s.Italic);
  std::int32_t alignment = 0;
  in.Int(alignment);
  s.Alignment = alignment & 0xFF;
  s.Underline = (alignment & kUnderlineBit) != 0;
  s.StrikeOut = (alignment & kStrikeOutBit) != 0;
  std::int32_t mask = 0;
  in.Int(mask);
  // A record is created only for a set mask bit, so each decoration pointer stays null when its
  // bit is clear.
  if (mask & kPage0Record) {
    s.Page0Decoration = std::make_unique<TTextBkColorData>();
    ReadRecord(in, *s.Page0Decoration);
  }
  if (mask & kOtherPagesRecord) {
    s.OtherPagesDecoration = std::make_unique<TTextBkColorData>();
    ReadRecord(in, *s.OtherPagesDecoration);
  }
  // Radii are read only for records that exist, in the same order they were written.
  if (s.Page0Decoration) in.Int(s.Page0Decoration->CornerRadius);
  if (s.OtherPagesDecoration) in.Int(s.OtherPagesDecoration->CornerRadius);
}
