#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The face of text that carries no font of its own.
inline constexpr const char* kDefaultTextFontName = "ＭＳ ゴシック";

enum class TTextAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

// The format of one character.
struct TCharFormat {
  std::string FontName = kDefaultTextFontName;
  // The Windows character set the font is asked for (128 Shift-JIS, 1 the
  // default one, 0 ANSI, ...).
  std::uint8_t Charset = 1;
  // The size in half points, as rich text stores it.
  std::int32_t HalfPoints = 24;
  // 0x00RRGGBB.
  std::uint32_t Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  static constexpr int kMaxPoints = 1638;
  // Whole points, as the text part's operations count sizes.
  int Points() const { return HalfPoints / 2; }
  // Kept within 1 .. kMaxPoints.
  void SetPoints(std::int64_t points);
  auto operator<=>(const TCharFormat&) const = default;
};

// Formatted text: lines (paragraphs, each with its alignment) of characters,
// each with its format. A line ends in a mark, which has a format of its own
// (an empty line is as high as its mark). Positions count characters (code
// points), a line break one of them. The engine keeps a default format,
// which plain text set into it takes.
class TRichText {
 public:
  TRichText();

  // One empty line in the default format, aligned left.
  void Clear();
  const TCharFormat& DefaultFormat() const { return formats_[defaultFormat_]; }
  void SetDefaultFormat(const TCharFormat& format);

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::u32string& LineText(int line) const { return lines_[static_cast<std::size_t>(line)].Text; }
  int LineLength(int line) const { return static_cast<int>(LineText(line).size()); }
  TTextAlign Alignment(int line) const { return lines_[static_cast<std::size_t>(line)].Align; }
  // The format of character index of the line; index == the line's length
  // gives its mark.
  const TCharFormat& Format(int line, int index) const;
  // The format a selection of the whole line reports: its first character's,
  // or its mark's when it is empty.
  const TCharFormat& LineFormat(int line) const { return Format(line, 0); }
  // Whether every character of the line has one format.
  bool IsUniform(int line) const;
  // Characters in all, each line break counted as one.
  int Length() const;

  // The lines joined by CR LF.
  std::string PlainText() const;
  // Replaces everything by the text in the default format, aligned left; CR
  // LF, a lone CR and a lone LF each end a line, and other control
  // characters but the tab are left out.
  void SetPlainText(std::string_view text);
  // Deletes the characters from start to start + count that lie in the text.
  void Delete(int start, int count);
  // Every line takes the alignment.
  void SetAlignment(TTextAlign align);
  // Rewrites the format of every character and every mark.
  void ChangeFormats(const std::function<void(TCharFormat&)>& change);

  // Building line by line (the RTF reader): a character at the end of the
  // last line; a break that ends the last line with its mark and alignment;
  // the mark and alignment of the last line; removal of the last line when
  // it is empty and not the only one.
  void AddChar(char32_t code, const TCharFormat& format);
  void AddBreak(const TCharFormat& mark, TTextAlign align);
  void FinishLastLine(const TCharFormat& mark, TTextAlign align);
  void DropEmptyLastLine();

 private:
  struct TLine {
    std::u32string Text;
    std::vector<std::uint32_t> Formats;
    std::uint32_t Mark = 0;
    TTextAlign Align = TTextAlign::Left;
  };

  std::uint32_t Intern(const TCharFormat& format);

  std::vector<TCharFormat> formats_;
  std::map<TCharFormat, std::uint32_t> known_;
  std::uint32_t defaultFormat_ = 0;
  std::vector<TLine> lines_;
};

// Rich text in RTF as rich-edit controls write it. Reading takes groups, the
// font and colour tables, character formats, paragraph alignment, tabs and
// line breaks, bytes by the font's character set and Unicode characters;
// anything else is skipped. It never fails on bad input: it answers false
// (and leaves the engine cleared) only when the bytes do not begin as RTF.
bool ReadRtf(std::string_view bytes, TRichText& text);
// Writes the text with code page 932, a font and a colour table; characters
// beyond ASCII as Unicode with their CP932 bytes as the fallback.
std::string WriteRtf(const TRichText& text);
