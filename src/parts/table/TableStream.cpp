/*
 * Reads and writes the table's byte stream, which holds a zero lead word, a column word and a row
 * word, column widths, row heights, length-prefixed cell strings, a fixed settings block, a
 * counted list of fixed-size display item records, and finally a reserved int, string and byte.
 * ReadTableStream walks the bytes with a TCursor that reads zeros past the end, so a short stream
 * gives zeroed fields instead of reads out of range. A grid size no stream can hold replaces the
 * whole content with SetDefaultGrid and SetDefaultRecords. Under TTableLayout::AnyVersion the
 * settings version decides which later fields exist, and ConvertOlderItems adjusts older items.
 * WriteTableStream always writes the packed header and every trailing field.
 */
#include "parts/table/TableStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/Iconv.h"
#include "platform/LittleEndian.h"

namespace {

// Bit 31 of the row word selects the packed header form.
constexpr std::uint32_t kPackedMark = 0x80000000u;
// These marks fill the top four bits of the words. The row mark 8 sets bit 31, so a written stream
// reads back as packed.
constexpr std::uint32_t kColumnMark = 9;
constexpr std::uint32_t kOlderColumnMark = 8;
constexpr std::uint32_t kRowMark = 8;
// Counts must fit the 16 bits of the packed form.
constexpr std::int32_t kMaxCount = 0xFFFF;

// Versions of the stream that added fields.
constexpr std::uint32_t kWithItems = 300;
// From this version the reserved int and string follow the items.
constexpr std::uint32_t kWithReserved = 310;

// Reads fields from bytes; past the end a field reads as zero.
class TCursor {
 public:
  explicit TCursor(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

  // This can turn negative, because Fixed advances past the end.
  std::int64_t Left() const { return static_cast<std::int64_t>(Bytes.size()) - static_cast<std::int64_t>(At); }

  // count bytes, zero-filled where the stream ends.
  const std::uint8_t* Fixed(std::size_t count) {
    // A read fully inside the bytes returns a pointer into them. Otherwise the bytes go into
    // zero-filled Scratch, which is valid only until the next Fixed call. Either way At moves by
    // count.
    const std::size_t have = At < Bytes.size() ? std::min(count, Bytes.size() - At) : 0;
    if (have == count) {
      const std::uint8_t* p = Bytes.data() + At;
      At += count;
      return p;
    }
    Scratch.assign(count, 0);
    if (have > 0) std::memcpy(Scratch.data(), Bytes.data() + At, have);
    At += count;
    return Scratch.data();
  }
  std::uint32_t Word() { return GetLe32(Fixed(4)); }
  std::int32_t Int() { return static_cast<std::int32_t>(Word()); }
  std::uint8_t Byte() { return *Fixed(1); }

  // A string record: int32 byte length, then UTF-8 (or, flagged, UTF-16).
  // A record longer than what is left, or of no known form, ends the stream
  // without allocating: none.
  std::optional<std::string> String() {
    const std::uint32_t word = Word();
    // A zero word is an empty string.
    if (word == 0) return std::string();
    const std::uint32_t c = word & 0x0FFFFFFF;
    // A positive word up to 0xFFFFFF is a UTF-8 byte length.
    const bool utf8 = static_cast<std::int32_t>(word) > 0 && word <= 0xFFFFFF;
    // Otherwise bit 30 with a low 28-bit count in 1..0xFFFFF flags UTF-16, and the count is a byte
    // length.
    const bool utf16 = !utf8 && (word & 0x40000000) && c >= 1 && c < 0x100000;
    const std::uint32_t length = utf8 ? word : utf16 ? c : 0;
    // Jumping to the end makes every later field read zero.
    if (length == 0 || static_cast<std::int64_t>(length) > Left()) {
      At = Bytes.size();
      return std::nullopt;
    }
    const std::uint8_t* p = Bytes.data() + At;
    At += length;
    if (utf16) return ConvertToUtf8(TTextEncoding::Utf16Le, reinterpret_cast<const char*>(p), length);
    return std::string(reinterpret_cast<const char*>(p), length);
  }

 private:
  std::span<const std::uint8_t> Bytes;
  std::size_t At = 0;
  std::vector<std::uint8_t> Scratch;
};

void ReadInts(TCursor& cursor, std::vector<std::int32_t>& values, std::int32_t count) {
  // Values past the end of the stream read as zero.
  values.resize(static_cast<std::size_t>(count));
  for (std::int32_t& value : values) value = cursor.Int();
}

void ConvertOlderItems(TTableContent& content, std::uint32_t version, TTableStreamRead& read) {
  // Streams before kTableVersion carry no reserved byte.
  content.ReservedByte = 0;
  for (TTableDispItem& item : content.DispItems) {
    // Streams up to version 310 get no table line types, and their Pages-coloured items lose the y
    // scale and its max.
    if (version <= kWithReserved) {
      if (item.Kind() == TDisplayKind::Table) item.linetype = 0;
      if (item.imgtype >= static_cast<std::int8_t>(TCellColouring::Pages)) {
        item.yhidescale = 1;
        item.ymax.clear();
      }
    }
    // Push buttons are flagged for every converted version.
    if (item.Kind() == TDisplayKind::PushButton) read.OldPushButtons = true;
  }
}

void AppendString(std::vector<std::uint8_t>& out, const std::string& text) {
  // The length is written in the UTF-8 record form.
  AppendLe32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

void SetDefaultGrid(TTableContent& content) {
  content.ColCount = 2;
  content.RowCount = 5;
  content.Cells.assign(10, std::string());
  content.ColWidths.assign(2, 64);
  content.RowHeights.assign(5, 16);
}

void SetDefaultRecords(TTableContent& content) {
  content.Settings = TTableSettings{};
  content.WorkOffsets = {};
  content.DispItems.assign(1, TTableDispItem{});
  content.ReservedInt = 0;
  content.ReservedText.clear();
}

TTableStreamRead ReadTableStream(std::span<const std::uint8_t> bytes, TTableLayout layout, TTableContent& content) {
  TTableStreamRead read;
  TCursor cursor(bytes);
  // The lead word is read and dropped.
  cursor.Int();  // the lead word, always 0
  const std::uint32_t columnWord = cursor.Word();
  const std::uint32_t rowWord = cursor.Word();
  std::int64_t columns = 0, rows = 0, cells = 0;
  // In the packed form the counts sit in the low 16 bits. The 24-bit cell count takes its high 12
  // bits from bits 16-27 of the column word and its low 12 from the row word, so 5000 (0x1388) is
  // split into 0x1 and 0x388.
  if (rowWord & kPackedMark) {
    columns = columnWord & 0xFFFF;
    rows = rowWord & 0xFFFF;
    cells = static_cast<std::int64_t>((columnWord >> 16) & 0xFFF) << 12 | ((rowWord >> 16) & 0xFFF);
    // Only AnyVersion reads set the card mark from the top four bits of the column word.
    if (layout == TTableLayout::AnyVersion && columnWord >> 28 == kOlderColumnMark) read.OldCardMark = 8;
  } else {
    // The plain form holds signed counts. The product is formed in 64 bits, so it cannot overflow.
    columns = static_cast<std::int32_t>(columnWord);
    rows = static_cast<std::int32_t>(rowWord);
    cells = columns * rows;
  }
  // A grid no stream can hold is damage, and read as the new table.
  if (columns < 1 || rows < 1 || columns > kMaxCount || rows > kMaxCount || columns * rows > kMaxTableCells) {
    read.NewTable = true;
    SetDefaultGrid(content);
    SetDefaultRecords(content);
    return read;
  }
  content.ColCount = static_cast<std::int32_t>(columns);
  content.RowCount = static_cast<std::int32_t>(rows);
  ReadInts(cursor, content.ColWidths, content.ColCount);
  ReadInts(cursor, content.RowHeights, content.RowCount);

  // Each cell takes at least its 4-byte length.
  const std::int64_t room = std::max<std::int64_t>(cursor.Left() / 4, 0);
  std::vector<std::string>& list = content.Cells;
  list.resize(static_cast<std::size_t>(std::min(cells, room)));
  std::size_t n = 0;
  for (; static_cast<std::int64_t>(n) < cells && cursor.Left() >= 4; ++n) {
    std::optional<std::string> text = cursor.String();
    if (!text) break;
    if (n < list.size()) {
      // A string already equal in the old list is kept.
      if (list[n] != *text) list[n] = std::move(*text);
    } else {
      list.push_back(std::move(*text));
    }
  }
  // The list holds only the cells actually read, which may be fewer than the header's count.
  list.resize(n);

  ReadSettingsBytes(cursor.Fixed(kSettingsBytes), content.Settings, content.WorkOffsets);
  const std::uint32_t version = content.Settings.version;
  const bool any = layout == TTableLayout::AnyVersion;
  // AnyVersion streams before 300 have no items, so the defaults apply.
  if (any && version < kWithItems) {
    SetDefaultRecords(content);
    return read;
  }
  const std::int32_t count = cursor.Int();
  // A count over the limit falls back to the defaults, and a negative count reads no items.
  if (count > kMaxDispItems) {
    SetDefaultRecords(content);
    return read;
  }
  content.DispItems.clear();
  // Reading stops once the bytes run out, so fewer items than counted may arrive.
  for (std::int32_t i = 0; i < count && cursor.Left() > 0; ++i) {
    TTableDispItem item;
    ReadDispItemBytes(cursor.Fixed(kDispItemBytes), item);
    content.DispItems.push_back(std::move(item));
  }
  content.ReservedInt = 0;
  content.ReservedText.clear();
  content.ReservedByte = 0;
  if (!any || version >= kWithReserved) {
    content.ReservedInt = cursor.Int();
    content.ReservedText = cursor.String().value_or(std::string());
  }
  if (!any || version >= kTableVersion) content.ReservedByte = cursor.Byte();
  // Conversion runs only for older AnyVersion streams, after the reserved fields.
  if (any && version < kTableVersion) ConvertOlderItems(content, version, read);
  return read;
}

std::vector<std::uint8_t> WriteTableStream(const TTableContent& content) {
  // Cells past kMaxTableCells are not written.
  const std::size_t cells = std::min<std::size_t>(content.Cells.size(), kMaxTableCells);
  // The 9 bytes are the reserved int, the string length and the reserved byte.
  std::size_t size = 12 + 4 * (content.ColWidths.size() + content.RowHeights.size()) + kSettingsBytes + 4 +
                     kDispItemBytes * content.DispItems.size() + 9 + content.ReservedText.size();
  for (std::size_t i = 0; i < cells; ++i) size += 4 + content.Cells[i].size();
  std::vector<std::uint8_t> out;
  out.reserve(size);

  AppendLe32(out, 0);
  const auto count = static_cast<std::uint32_t>(cells);
  // The cell count is split as in the reader, high 12 bits here and low 12 in the row word. Mark 9
  // differs from the older mark 8, so a reread never sets the card mark.
  AppendLe32(out, (static_cast<std::uint32_t>(content.ColCount) & 0xFFFF) | ((count >> 12) & 0xFFF) << 16 |
                      kColumnMark << 28);
  AppendLe32(out, (static_cast<std::uint32_t>(content.RowCount) & 0xFFFF) | (count & 0xFFF) << 16 | kRowMark << 28);
  // Widths and heights are written from the vector sizes, not from ColCount and RowCount.
  for (std::int32_t width : content.ColWidths) AppendLe32(out, static_cast<std::uint32_t>(width));
  for (std::int32_t height : content.RowHeights) AppendLe32(out, static_cast<std::uint32_t>(height));
  for (std::size_t i = 0; i < cells; ++i) AppendString(out, content.Cells[i]);

  std::array<std::uint8_t, kSettingsBytes> settings{};
  WriteSettingsBytes(content.Settings, content.WorkOffsets, settings.data());
  out.insert(out.end(), settings.begin(), settings.end());
  AppendLe32(out, static_cast<std::uint32_t>(content.DispItems.size()));
  std::array<std::uint8_t, kDispItemBytes> item{};
  for (const TTableDispItem& d : content.DispItems) {
    WriteDispItemBytes(d, item.data());
    out.insert(out.end(), item.begin(), item.end());
  }
  AppendLe32(out, static_cast<std::uint32_t>(content.ReservedInt));
  AppendString(out, content.ReservedText);
  out.push_back(content.ReservedByte);
  return out;
}
