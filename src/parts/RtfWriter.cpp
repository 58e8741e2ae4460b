// Writing the rich-text engine's content as RTF, in the form rich-edit
// controls write: the system code page 932, a font table, a colour table
// whose first entry is the automatic colour, and one \par after each line.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "parts/RichText.h"
#include "parts/RtfCodePages.h"
#include "platform/Iconv.h"
#include "platform/Utf8.h"

namespace {

constexpr int kCodePage = 932;

void AppendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\'";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// The RTF text being written: control words get a delimiting blank only
// where text follows them.
class TRtfOut {
 public:
  std::string Text;

  // A control word; a text that follows it gets a delimiting blank.
  void Word(const std::string& word) {
    Text += '\\';
    Text += word;
    delimit_ = true;
  }

  void Char(char32_t code, bool inFontTable, int charset) {
    // A semicolon would end the table's entry.
    if (code == ';' && inFontTable) {
      AppendHexByte(Text, ';');
      delimit_ = false;
      return;
    }
    if (code >= 0x20 && code < 0x80) {
      if (delimit_) Text += ' ';
      delimit_ = false;
      if (code == '\\' || code == '{' || code == '}') Text += '\\';
      Text += static_cast<char>(code);
      return;
    }
    if (code == '\t') {
      Word("tab");
      return;
    }
    if (code < 0x20) return;
    std::string bytes;
    const bool inCodePage = CodePointToCp932(code, bytes);
    // A font name in a table whose character set reads as the code page is
    // written in its bytes, as rich-edit controls write names.
    if (inFontTable && inCodePage && CodePageOfCharset(charset, kCodePage) == kCodePage) {
      for (const char byte : bytes) AppendHexByte(Text, static_cast<unsigned char>(byte));
      delimit_ = false;
      return;
    }
    // Unicode as signed UTF-16 units, each followed by its fallback: the
    // character's bytes in the code page, else "?".
    // The font table comes before any \uc, which a group would end anyway.
    const bool bytesFallback = inCodePage && code <= 0xFFFF && !inFontTable;
    const std::size_t fallback = bytesFallback ? bytes.size() : 1;
    if (static_cast<int>(fallback) != unicodeSkip_) {
      unicodeSkip_ = static_cast<int>(fallback);
      Word("uc" + std::to_string(fallback));
    }
    const auto unit = [&](std::uint32_t u) {
      Word("u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(u))));
      delimit_ = false;
    };
    if (code > 0xFFFF) {
      const std::uint32_t v = code - 0x10000;
      unit(0xD800 + (v >> 10));
      Text += '?';
      unit(0xDC00 + (v & 0x3FF));
      Text += '?';
      return;
    }
    unit(code);
    if (bytesFallback) {
      for (const char byte : bytes) AppendHexByte(Text, static_cast<unsigned char>(byte));
    } else {
      Text += '?';
    }
  }

  void Raw(const char* text) {
    Text += text;
    delimit_ = false;
  }

 private:
  bool delimit_ = false;
  int unicodeSkip_ = 1;
};

}  // namespace

std::string WriteRtf(const TRichText& text) {
  // The fonts and colours in the order of first use.
  std::vector<std::pair<std::string, int>> fonts;
  std::map<std::pair<std::string, int>, int> fontIndex;
  std::vector<std::uint32_t> colors;
  std::map<std::uint32_t, int> colorIndex;
  const auto note = [&](const TCharFormat& format) {
    const std::pair<std::string, int> font{format.FontName, format.Charset};
    if (fontIndex.emplace(font, static_cast<int>(fonts.size())).second) fonts.push_back(font);
    if (colorIndex.emplace(format.Color, static_cast<int>(colors.size()) + 1).second) colors.push_back(format.Color);
  };
  for (int line = 0; line < text.LineCount(); ++line)
    for (int i = 0; i <= text.LineLength(line); ++i) note(text.Format(line, i));

  TRtfOut out;
  out.Raw("{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl");
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out.Raw("{");
    out.Word("f" + std::to_string(i));
    out.Word("fnil");
    out.Word("fcharset" + std::to_string(fonts[i].second));
    for (const char32_t code : Utf8ToCodePoints(fonts[i].first)) out.Char(code, true, fonts[i].second);
    out.Raw(";}");
  }
  out.Raw("}\r\n{\\colortbl ;");
  for (const std::uint32_t colour : colors) {
    out.Word("red" + std::to_string((colour >> 16) & 0xFF));
    out.Word("green" + std::to_string((colour >> 8) & 0xFF));
    out.Word("blue" + std::to_string(colour & 0xFF));
    out.Raw(";");
  }
  out.Raw("}\r\n");

  bool anyWritten = false;
  TCharFormat written;
  const auto switchTo = [&](const TCharFormat& f) {
    const bool all = !anyWritten;
    const int font = fontIndex.at({f.FontName, f.Charset});
    if (all || font != fontIndex.at({written.FontName, written.Charset})) out.Word("f" + std::to_string(font));
    if (all || f.HalfPoints != written.HalfPoints) out.Word("fs" + std::to_string(f.HalfPoints));
    if (all || f.Color != written.Color) out.Word("cf" + std::to_string(colorIndex.at(f.Color)));
    if (all || f.Bold != written.Bold) out.Word(f.Bold ? "b" : "b0");
    if (all || f.Italic != written.Italic) out.Word(f.Italic ? "i" : "i0");
    if (all || f.Underline != written.Underline) out.Word(f.Underline ? "ul" : "ulnone");
    if (all || f.StrikeOut != written.StrikeOut) out.Word(f.StrikeOut ? "strike" : "strike0");
    written = f;
    anyWritten = true;
  };
  for (int line = 0; line < text.LineCount(); ++line) {
    out.Word("pard");
    if (text.Alignment(line) == TTextAlign::Centre) out.Word("qc");
    if (text.Alignment(line) == TTextAlign::Right) out.Word("qr");
    const std::u32string& characters = text.LineText(line);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const TCharFormat& format = text.Format(line, static_cast<int>(i));
      if (!anyWritten || !(format == written)) switchTo(format);
      out.Char(characters[i], false, format.Charset);
    }
    const TCharFormat& mark = text.Format(line, static_cast<int>(characters.size()));
    if (!anyWritten || !(mark == written)) switchTo(mark);
    out.Word("par");
    out.Raw("\r\n");
  }
  out.Raw("}\r\n");
  return std::move(out.Text);
}
