/*
 * Converts the table part's settings record and display-item records between their in-memory
 * structs and fixed-width little-endian bytes. Each record's layout is written once, in
 * VisitSettings and VisitDispItem, as Num, Text and Bytes calls at byte offsets. TWriter turns
 * those calls into stores into a buffer and TReader into loads, so both directions share one
 * layout. Texts pass through StoredText on write and ReadText on read, which cut, convert and trim
 * them by TFieldText. The four settings margin words are packed outside the visitor, after it
 * runs.
 */
#include "parts/table/TableRecordBytes.h"

#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/Iconv.h"
#include "platform/LittleEndian.h"

namespace {

// Texts read from a field end at its first NUL or at its end.
std::string FieldBytes(const std::uint8_t* in, int width) {
  const void* nul = std::memchr(in, 0, static_cast<std::size_t>(width));
  // With no NUL, the whole field is the text, since a text that fills its field is stored without
  // one.
  const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - in)
                                 : static_cast<std::size_t>(width);
  return std::string(reinterpret_cast<const char*>(in), length);
}

// The length of the UTF-8 text without an incomplete last character.
std::size_t WholeUtf8Length(const std::string& text) {
  std::size_t end = text.size();
  std::size_t start = end;
  // Back to the lead byte of the last character (at most three continuations).
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  // Reached on an empty text or one made only of continuation bytes, which is returned unchanged.
  if (start == 0) return end;
  const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  const std::size_t have = end - start + 1;
  // Example: "a" followed by E3 81 backs up to the E3 lead, which needs 3 bytes while only 2 are
  // present, so the length becomes 1 and only "a" is kept.
  return need > have ? start - 1 : end;
}

// The first bytes of text, at most width, ending at a whole character.
std::string CutUtf8(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// CP932 bytes of the text, at most width, ending at a whole character.
std::string Cp932Field(const std::string& text, std::size_t width) {
  std::string bytes = Utf8ToCp932(text);
  std::size_t end = 0;
  while (end < bytes.size()) {
    // Lead bytes in these two ranges start a two-byte character, so the walk steps over both bytes
    // and never splits one.
    const std::size_t step = IsCp932Lead(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
    if (end + step > width) break;
    end += step;
  }
  // end can pass size when the last byte is a lead without its second byte; min keeps the resize
  // from growing the text.
  bytes.resize(std::min(end, bytes.size()));
  return bytes;
}

std::string StoredText(const std::string& text, int width, TFieldText form) {
  const auto w = static_cast<std::size_t>(width);
  switch (form) {
    case TFieldText::SystemCodePage: return Cp932Field(text, w);
    case TFieldText::Utf8:
    case TFieldText::Plain: return CutUtf8(text, w);
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

std::string ReadText(const std::uint8_t* in, int width, TFieldText form) {
  std::string bytes = FieldBytes(in, width);
  switch (form) {
    case TFieldText::SystemCodePage: return ConvertToUtf8(TTextEncoding::ShiftJis, bytes.data(), bytes.size());
    // Drops a character cut off by an earlier writer instead of returning broken UTF-8.
    case TFieldText::Utf8: bytes.resize(WholeUtf8Length(bytes)); return bytes;
    case TFieldText::Plain: return bytes;
  }
  return bytes;
}

// Each record lists its fields once, as calls on a visitor that either
// writes them into bytes or reads them from bytes.
class TWriter {
 public:
  explicit TWriter(std::uint8_t* out) : Out(out) {}
  template <class T>
  void Num(int at, const T& value) {
    // A float is stored as its bit pattern. One-byte types take one byte. Every other type is
    // written as 32 bits, which matches the int32 and uint32 fields of both records.
    if constexpr (std::is_same_v<std::remove_cv_t<T>, float>)
      PutLe32(Out + at, std::bit_cast<std::uint32_t>(value));
    else if constexpr (sizeof(T) == 1)
      Out[at] = static_cast<std::uint8_t>(value);
    else
      PutLe32(Out + at, static_cast<std::uint32_t>(value));
  }
  void Text(int at, int width, const std::string& text, TFieldText form) {
    const std::string stored = StoredText(text, width, form);
    // Zero-filling first pads a shorter text with NULs. StoredText never returns more than width
    // bytes, so the copy stays inside the field.
    std::memset(Out + at, 0, static_cast<std::size_t>(width));
    std::memcpy(Out + at, stored.data(), stored.size());
  }
  template <std::size_t N>
  void Bytes(int at, const std::array<std::uint8_t, N>& bytes) {
    // Reserved bytes are copied as they are, so a read followed by a write keeps them.
    std::memcpy(Out + at, bytes.data(), N);
  }

 private:
  std::uint8_t* Out;
};

class TReader {
 public:
  explicit TReader(const std::uint8_t* in) : In(in) {}
  template <class T>
  void Num(int at, T& value) {
    if constexpr (std::is_same_v<T, float>) {
      // A bit pattern below this bound is a whole number for the older integer form. Example:
      // stored 20 reads as 20.0f. An IEEE float with these bits is zero or denormal, and zero
      // still reads as 0.
      const std::uint32_t bits = GetLe32(In + at);
      // Older writers stored the size as an integer.
      value = bits < 0x00800000u ? static_cast<float>(static_cast<std::int32_t>(bits)) : std::bit_cast<float>(bits);
    } else if constexpr (sizeof(T) == 1) {
      value = static_cast<T>(In[at]);
    } else {
      value = static_cast<T>(GetLe32(In + at));
    }
  }
  void Text(int at, int width, std::string& text, TFieldText form) { text = ReadText(In + at, width, form); }
  template <std::size_t N>
  void Bytes(int at, std::array<std::uint8_t, N>& bytes) {
    std::memcpy(bytes.data(), In + at, N);
  }

 private:
  const std::uint8_t* In;
};

// The margins are not listed: their words combine two fields.
template <class S, class V>
void VisitSettings(S& s, V& v) {
  // The same template serves both directions. S is const on write and mutable on read, and the
  // offsets end at 207, filling all 208 bytes.
  v.Num(0, s.version);
  v.Text(4, 64, s.fontname, TFieldText::SystemCodePage);
  v.Num(68, s.fontcolor);
  v.Num(72, s.fontsize);
  v.Num(76, s.bold);
  v.Num(77, s.italic);
  v.Bytes(78, s.reserved78);
  // Bytes 80 to 95 are skipped here; they hold the four margin words handled by WriteSettingsBytes
  // and ReadSettingsBytes.
  v.Num(96, s.backtype);
  v.Bytes(97, s.reserved97);
  v.Num(100, s.backcolor1);
  v.Num(104, s.backcolor2);
  v.Text(108, 64, s.backname, TFieldText::Utf8);
  v.Num(172, s.framelinetype);
  v.Num(173, s.axislinetype);
  v.Num(174, s.hlinetype);
  v.Num(175, s.vlinetype);
  v.Num(176, s.sublinetype);
  v.Bytes(177, s.reserved177);
  v.Num(180, s.framelinecolor);
  v.Num(184, s.axislinecolor);
  v.Num(188, s.hlinecolor);
  v.Num(192, s.vlinecolor);
  v.Num(196, s.sublinecolor);
  v.Num(200, s.framelinewidth);
  v.Num(201, s.axislinewidth);
  v.Num(202, s.hlinewidth);
  v.Num(203, s.vlinewidth);
  v.Num(204, s.sublinewidth);
  v.Num(205, s.hsublinecount);
  v.Num(206, s.vsublinecount);
  v.Num(207, s.reserved207);
}

// The fields of one axis, the x axis's followed by the y axis's in the same
// layout.
template <class V, class Text, class Int8, class Flag>
void VisitAxis(V& v, int at, Text& title, Int8& titlesize, Text& min, Text& max, Text& inc, Text& scalefmt,
               Int8& scalealign, Int8& dispspos, Int8& dispepos, Int8& dispaxispos, Flag& innerscale, Flag& hidescale,
               Flag& hidelattice) {
  // One axis spans 232 bytes: 205 + 232 = 437 for the y axis, and 437 + 232 = 669.
  v.Text(at, 64, title, TFieldText::Utf8);
  v.Num(at + 64, titlesize);
  v.Text(at + 65, 32, min, TFieldText::Plain);
  v.Text(at + 97, 32, max, TFieldText::Plain);
  v.Text(at + 129, 32, inc, TFieldText::Plain);
  v.Text(at + 161, 64, scalefmt, TFieldText::Utf8);
  v.Num(at + 225, scalealign);
  v.Num(at + 226, dispspos);
  v.Num(at + 227, dispepos);
  v.Num(at + 228, dispaxispos);
  v.Num(at + 229, innerscale);
  v.Num(at + 230, hidescale);
  v.Num(at + 231, hidelattice);
}

template <class I, class V>
void VisitDispItem(I& d, V& v) {
  v.Num(0, d.disptype);
  v.Num(4, d.cols);
  v.Num(8, d.cole);
  v.Num(12, d.colname);
  v.Num(16, d.rows);
  v.Num(20, d.rowe);
  v.Num(24, d.selectcol);
  v.Num(28, d.walltype);
  v.Bytes(29, d.reserved29);
  v.Num(32, d.wallcolor1);
  v.Num(36, d.wallcolor2);
  v.Text(40, 64, d.wallname, TFieldText::Utf8);
  v.Num(104, d.linetype);
  v.Bytes(105, d.reserved105);
  v.Num(108, d.linecolors);
  v.Num(112, d.linecolore);
  v.Num(116, d.linewidth);
  v.Num(120, d.imgtype);
  v.Bytes(121, d.reserved121);
  v.Num(124, d.imgcolors);
  v.Num(128, d.imgcolore);
  v.Num(132, d.imgsize);
  v.Text(136, 64, d.imgname, TFieldText::Utf8);
  v.Num(200, d.changecolor1);
  v.Num(201, d.changecolor2);
  v.Num(202, d.stack);
  v.Num(203, d.horzdisp);
  v.Num(204, d.inputenablemode);
  VisitAxis(v, 205, d.xtitle, d.xtitlesize, d.xmin, d.xmax, d.xinc, d.xscalefmt, d.xscalealign, d.xdispspos,
            d.xdispepos, d.xdispaxispos, d.xinnerscale, d.xhidescale, d.xhidelattice);
  VisitAxis(v, 437, d.ytitle, d.ytitlesize, d.ymin, d.ymax, d.yinc, d.yscalefmt, d.yscalealign, d.ydispspos,
            d.ydispepos, d.ydispaxispos, d.yinnerscale, d.yhidescale, d.yhidelattice);
  // The three reserved bytes end the record at 672 bytes.
  v.Bytes(669, d.reserved669);
}

// Byte offset of the first of the four margin words, which run from 80 to 95.
constexpr int kMarginAt = 80;

}  // namespace

std::string FitFieldText(const std::string& text, int width, TFieldText form) {
  const std::string stored = StoredText(text, width, form);
  // CP932 text is converted back to UTF-8, so the caller sees what a later read would return. The
  // other forms return the cut UTF-8 text.
  if (form == TFieldText::SystemCodePage) return ConvertToUtf8(TTextEncoding::ShiftJis, stored.data(), stored.size());
  return stored;
}

void WriteSettingsBytes(const TTableSettings& settings, const TWorkOffsets& offsets, std::uint8_t* out) {
  // Working on a copy sets the version and clears the colour's top byte without changing the
  // caller's record.
  TTableSettings stored = settings;
  stored.version = kTableVersion;
  stored.fontcolor &= 0x00FFFFFF;
  TWriter writer(out);
  VisitSettings(stored, writer);
  const std::int32_t margins[4] = {settings.leftoff, settings.rightoff, settings.topoff, settings.bottomoff};
  for (int i = 0; i < 4; ++i)
    PutLe32(out + kMarginAt + 4 * i, static_cast<std::uint32_t>(offsets[static_cast<std::size_t>(i)]) << 16 |
                                         (static_cast<std::uint32_t>(margins[i]) & 0xFFFF));
}

void ReadSettingsBytes(const std::uint8_t* in, TTableSettings& settings, TWorkOffsets& offsets) {
  TReader reader(in);
  // The version is read as stored and not checked against kTableVersion.
  VisitSettings(settings, reader);
  std::int32_t* margins[4] = {&settings.leftoff, &settings.rightoff, &settings.topoff, &settings.bottomoff};
  for (int i = 0; i < 4; ++i) {
    const auto word = static_cast<std::int32_t>(GetLe32(in + kMarginAt + 4 * i));
    // Example: the word 0x0003000A (196618) gives an offset of 196618 / 65536 = 3 and a margin of
    // 10.
    offsets[static_cast<std::size_t>(i)] = word / 65536;
    *margins[i] = word & 0xFFFF;
  }
}

void WriteDispItemBytes(const TTableDispItem& item, std::uint8_t* out) {
  TWriter writer(out);
  // The const item makes the template bind const fields, which TWriter only reads.
  VisitDispItem(item, writer);
}

void ReadDispItemBytes(const std::uint8_t* in, TTableDispItem& item) {
  TReader reader(in);
  VisitDispItem(item, reader);
}
