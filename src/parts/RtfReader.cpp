// Reading RTF into the rich-text engine. Every byte is looked at once and
// nothing is allocated from a number in the text: group depth, sizes,
// character codes and skip counts are limited where they are read.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "parts/RichText.h"
#include "parts/RtfCodePages.h"
#include "platform/Iconv.h"
#include "platform/Utf8.h"

namespace {

// Deeper groups share the state of the deepest one kept.
constexpr std::size_t kMaxDepth = 256;
// Twelve points, as TCharFormat starts; \plain and a \fs with no positive value fall back to it.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxUnicodeSkip = 16;
constexpr char32_t kReplacement = 0xFFFD;

// Where text of the current group goes; Skip drops everything, and nested groups inherit it
// through the copied state.
enum class TDestination { Text, FontTable, ColorTable, Skip };

// One per open group: '{' pushes a copy of the current one and '}' pops it, so settings made
// inside a group end with it.
struct TState {
  TDestination Destination = TDestination::Text;
  int Font = -1;  // -1: the document's default font
  int HalfPoints = kDefaultHalfPoints;
  int Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TTextAlign Align = TTextAlign::Left;
  int UnicodeSkip = 1;
};

struct TFontEntry {
  std::string Name;
  // Starts as TCharFormat's charset, which CodePageOfCharset maps to the document's \ansicpg.
  int Charset = 1;
};

// Destinations whose text is not the document's.
constexpr std::array<std::string_view, 40> kSkippedDestinations = {
    "stylesheet", "info",        "pict",        "object",     "header",       "footer",     "headerl",
    "headerr",    "headerf",     "footerl",     "footerr",    "footerf",      "footnote",   "listtable",
    "listoverridetable", "rsidtbl", "generator", "xmlnstbl",  "themedata",    "colorschememapping",
    "latentstyles", "datastore", "fldinst",     "pntext",     "pntxta",       "pntxtb",     "bkmkstart",
    "bkmkend",    "nonshppict",  "shppict",     "annotation", "atnid",        "atnauthor",  "comment",
    "title",      "author",      "operator",    "keywords",   "revtbl",       "userprops"};

// Control words that stand for one character.
struct TNamedChar {
  std::string_view Word;
  char32_t Code;
};
constexpr std::array<TNamedChar, 9> kNamedChars = {{{"tab", '\t'},
                                                     {"emdash", 0x2014},
                                                     {"endash", 0x2013},
                                                     {"bullet", 0x2022},
                                                     {"lquote", 0x2018},
                                                     {"rquote", 0x2019},
                                                     {"ldblquote", 0x201C},
                                                     {"rdblquote", 0x201D},
                                                     {"emspace", 0x2003}}};

// Reads the bytes once from the front, sending characters and breaks to the engine as they come;
// font, colour and group state live here only while reading.
class TRtfReader {
 public:
  TRtfReader(std::string_view in, TRichText& out) : in_(in), out_(out) {}

  void Run() {
    // The base state, which CloseGroup never pops, so an extra '}' leaves it in place.
    states_.push_back(TState{});
    while (at_ < in_.size()) {
      const char c = in_[at_++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': Escape(); break;
        case '\r':
        // Raw line ends in RTF are not text; breaks come from \par and \line.
        case '\n': break;
        case '\t': Byte('\t'); break;
        default:
          // Other control bytes are dropped.
          if (static_cast<unsigned char>(c) >= 0x20) Byte(static_cast<unsigned char>(c));
          break;
      }
    }
    // Pending bytes are converted and a lone high surrogate is replaced before the last line is
    // closed.
    Flush();
    EndSurrogate();
    // "{\rtf1 a\par}" leaves line "a" and an empty line; with no text since the break that empty
    // line is dropped, matching the writer's \par after each line.
    if (textSinceBreak_ || out_.LineCount() == 1) {
      out_.FinishLastLine(Format(), State().Align);
    } else {
      out_.DropEmptyLastLine();
    }
  }

 private:
  TState& State() { return states_.back(); }

  void OpenGroup() {
    Flush();
    skip_ = 0;
    if (states_.size() < kMaxDepth) {
      states_.push_back(State());
    } else {
      // Past kMaxDepth groups are only counted, so their settings land in the deepest kept state.
      ++overflow_;
    }
  }

  void CloseGroup() {
    Flush();
    skip_ = 0;
    // A font entry with no closing semicolon is ended by its group.
    if (State().Destination == TDestination::FontTable) EndFontEntry();
    if (overflow_ > 0) {
      --overflow_;
    } else if (states_.size() > 1) {
      states_.pop_back();
      // The restored state may differ, so the cached format is rebuilt on next use.
      formatKnown_ = false;
    }
  }

  // After a backslash: a control word, a hexadecimal byte or a control symbol.
  void Escape() {
    // A backslash at the very end is dropped.
    if (at_ >= in_.size()) return;
    const char c = in_[at_];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const std::size_t start = at_;
      // A word is capped at 32 letters.
      while (at_ < in_.size() && at_ - start < 32 &&
             ((in_[at_] >= 'a' && in_[at_] <= 'z') || (in_[at_] >= 'A' && in_[at_] <= 'Z')))
        ++at_;
      const std::string_view word = in_.substr(start, at_ - start);
      bool hasValue = false;
      std::int64_t value = 0;
      bool negative = false;
      if (at_ < in_.size() && in_[at_] == '-') negative = true, ++at_;
      for (int digits = 0; at_ < in_.size() && in_[at_] >= '0' && in_[at_] <= '9'; ++at_, ++digits) {
        hasValue = true;
        // Digits past the twelfth are consumed but not added, keeping value within 64 bits before
        // the clamp to 32: \fs99999999999999 gives INT32_MAX.
        if (digits < 12) value = value * 10 + (in_[at_] - '0');
      }
      if (negative) value = -value;
      // One blank after a word only delimits it.
      if (at_ < in_.size() && in_[at_] == ' ') ++at_;
      Word(word, hasValue, static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)));
      return;
    }
    ++at_;
    switch (c) {
      case '\'': {
        const int high = at_ < in_.size() ? HexDigit(in_[at_]) : -1;
        const int low = at_ + 1 < in_.size() ? HexDigit(in_[at_ + 1]) : -1;
        // An escape cut off by the end stands for nothing; one of no hex
        // digits leaves them as text.
        if (high >= 0 && at_ + 1 >= in_.size()) at_ = in_.size();
        if (high < 0 || low < 0) return;
        at_ += 2;
        if (Skipping()) return;
        PendingByte(static_cast<unsigned char>(high * 16 + low));
        return;
      }
      case '\\':
      case '{':
      // Escaped backslash and braces go on as text bytes.
      case '}': Byte(static_cast<unsigned char>(c)); return;
      case '~': Symbol(0xA0); return;
      case '_': Symbol('-'); return;
      case '*':
        Flush();
        // The group's destination becomes Skip, and it ends with the group's state.
        State().Destination = TDestination::Skip;
        return;
      case '\r':
      // A backslash before a line end acts as \par.
      case '\n': Word("par", false, 0); return;
      // Other control symbols add nothing but still consume one fallback character.
      default: Symbol(0); return;
    }
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A fallback character of a Unicode escape is skipped.
  bool Skipping() {
    if (skip_ == 0) return false;
    --skip_;
    return true;
  }

  void Symbol(char32_t code) {
    if (Skipping()) return;
    Flush();
    if (code != 0) Code(code);
  }

  void Byte(unsigned char byte) {
    if (Skipping()) return;
    // A literal semicolon ends a table entry; an escaped one is text.
    if (byte == ';' && State().Destination == TDestination::FontTable) {
      EndFontEntry();
      return;
    }
    if (byte == ';' && State().Destination == TDestination::ColorTable) {
      Flush();
      // Parts combine as 0x00RRGGBB; an entry with no colour words, such as the leading ";" of
      // "\colortbl ;", becomes the automatic colour.
      colors_.push_back(colorGiven_ ? (static_cast<std::uint32_t>(red_) << 16) | (green_ << 8) | blue_ : kAutoColor);
      ResetColorEntry();
      formatKnown_ = false;
      return;
    }
    // High bytes wait for conversion in their code page; ASCII flushes earlier bytes first so
    // order is kept.
    if (byte >= 0x80) {
      PendingByte(byte);
      return;
    }
    Flush();
    Code(byte);
  }

  // Bytes of the current code page wait until a whole run of them can be converted.
  void PendingByte(unsigned char byte) {
    const TDestination destination = State().Destination;
    // Bytes in skipped groups and the colour table are dropped.
    if (destination == TDestination::Skip || destination == TDestination::ColorTable) return;
    // A font name's bytes follow its own entry's charset; text bytes follow the current font's.
    const int codePage = CodePageOfCharset(destination == TDestination::FontTable ? entry_.Charset : CurrentCharset(),
                                           ansiCodePage_);
    // A change of code page converts the waiting run first, so each run is converted in one page.
    if (!pending_.empty() && codePage != pendingCodePage_) Flush();
    pendingCodePage_ = codePage;
    pending_ += static_cast<char>(byte);
  }

  void Flush() {
    if (pending_.empty()) return;
    // A byte sequence is converted whole, so multibyte characters split over several escapes join
    // up.
    const std::string text = ConvertCodePageToUtf8(pendingCodePage_, pending_.data(), pending_.size());
    pending_.clear();
    for (std::size_t at = 0; at < text.size();) Code(NextCodePoint(text, at));
  }

  void Word(std::string_view word, bool hasValue, int value) {
    Flush();
    TState& state = State();
    if (word == "u") {
      Unicode(value);
      skip_ = state.UnicodeSkip;
      return;
    }
    // Any other word inside a fallback consumes one fallback character.
    if (Skipping()) return;
    if (word == "uc") {
      state.UnicodeSkip = std::clamp(value, 0, kMaxUnicodeSkip);
      return;
    }
    switch (state.Destination) {
      case TDestination::Skip: return;
      case TDestination::FontTable: FontTableWord(word, value); return;
      case TDestination::ColorTable: ColorTableWord(word, value); return;
      case TDestination::Text: break;
    }
    if (word == "fonttbl") {
      state.Destination = TDestination::FontTable;
      entry_ = TFontEntry{};
      entryNumber_ = -1;
    } else if (word == "colortbl") {
      state.Destination = TDestination::ColorTable;
      colors_.clear();
      ResetColorEntry();
    } else if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end()) {
      state.Destination = TDestination::Skip;
    } else if (word == "par" || word == "line") {
      EndSurrogate();
      // The mark takes the character format in force at the break.
      out_.AddBreak(Format(), state.Align);
      textSinceBreak_ = false;
    } else if (word == "pard") {
      // Only alignment is paragraph state here, so \pard resets just that.
      state.Align = TTextAlign::Left;
    } else if (word == "ql" || word == "qj" || word == "qd") {
      state.Align = TTextAlign::Left;
    } else if (word == "qc") {
      state.Align = TTextAlign::Centre;
    } else if (word == "qr") {
      state.Align = TTextAlign::Right;
    } else if (word == "ansicpg") {
      // Later bytes take the new page through CodePageOfCharset.
      if (value > 0) ansiCodePage_ = value;
    } else if (word == "deff") {
      defaultFont_ = value;
      formatKnown_ = false;
    } else {
      CharacterWord(word, hasValue, value);
    }
  }

  void CharacterWord(std::string_view word, bool hasValue, int value) {
    TState& state = State();
    // A word with no value or a nonzero one turns on: \b on, \b0 off.
    const bool on = !hasValue || value != 0;
    if (word == "plain") {
      state.Font = -1;
      state.HalfPoints = kDefaultHalfPoints;
      state.Color = 0;
      state.Bold = state.Italic = state.Underline = state.StrikeOut = false;
    } else if (word == "f") {
      state.Font = value;
    } else if (word == "fs") {
      // A size of zero or below falls back to the default.
      state.HalfPoints = value > 0 ? value : kDefaultHalfPoints;
    } else if (word == "cf") {
      state.Color = value;
    } else if (word == "b") {
      state.Bold = on;
    } else if (word == "i") {
      state.Italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "ulth" || word == "uldash") {
      state.Underline = on;
    } else if (word == "ulnone") {
      state.Underline = false;
    } else if (word == "strike") {
      state.StrikeOut = on;
    } else {
      // Unknown words end here without clearing the cached format.
      for (const TNamedChar& named : kNamedChars)
        if (word == named.Word) Code(named.Code);
      return;
    }
    formatKnown_ = false;
  }

  void FontTableWord(std::string_view word, int value) {
    if (word == "f") {
      // A new \f ends the previous entry, so entries need no semicolon between them.
      EndFontEntry();
      entryNumber_ = value;
    } else if (word == "fcharset") {
      entry_.Charset = std::clamp(value, 0, 255);
    }
  }

  void EndFontEntry() {
    // Name bytes still waiting are converted first so they join the name.
    Flush();
    // Entries with no number or no name are dropped.
    if (entryNumber_ >= 0 && !entry_.Name.empty()) {
      // Names are trimmed as rich-edit controls trim them.
      const std::size_t first = entry_.Name.find_first_not_of(' ');
      const std::size_t last = entry_.Name.find_last_not_of(' ');
      // A name of only blanks is dropped; a later entry with the same number replaces an earlier
      // one.
      if (first != std::string::npos) fonts_[entryNumber_] = {entry_.Name.substr(first, last - first + 1), entry_.Charset};
    }
    entry_ = TFontEntry{};
    entryNumber_ = -1;
    formatKnown_ = false;
  }

  void ResetColorEntry() {
    red_ = green_ = blue_ = 0;
    colorGiven_ = false;
  }

  void ColorTableWord(std::string_view word, int value) {
    // Each colour part is clamped to 0..255.
    const int part = std::clamp(value, 0, 255);
    if (word == "red") red_ = part, colorGiven_ = true;
    if (word == "green") green_ = part, colorGiven_ = true;
    if (word == "blue") blue_ = part, colorGiven_ = true;
  }

  void Unicode(int value) {
    char32_t unit = kReplacement;
    if (value >= -32768 && value < 0) unit = static_cast<char32_t>(value + 65536);
    if (value >= 0 && value <= 0xFFFF) unit = static_cast<char32_t>(value);
    // A new high surrogate first turns an unpaired earlier one into U+FFFD.
    if (unit >= 0xD800 && unit < 0xDC00) {
      EndSurrogate();
      highSurrogate_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
      const char32_t high = highSurrogate_;
      highSurrogate_ = 0;
      // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a low surrogate with no
      // high one gives U+FFFD.
      Code(high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : kReplacement);
      return;
    }
    Code(unit);
  }

  void EndSurrogate() {
    if (!highSurrogate_) return;
    highSurrogate_ = 0;
    Code(kReplacement);
  }

  void Code(char32_t code) {
    // Any character ends a waiting high surrogate, which becomes U+FFFD ahead of it.
    EndSurrogate();
    switch (State().Destination) {
      case TDestination::Skip: return;
      case TDestination::ColorTable: return;
      case TDestination::FontTable:
        if (code >= 0x20) AppendUtf8(entry_.Name, code);
        return;
      case TDestination::Text: break;
    }
    // Control characters other than the tab are dropped from the text.
    if (code < 0x20 && code != '\t') return;
    out_.AddChar(code, Format());
    textSinceBreak_ = true;
  }

  int CurrentCharset() {
    const auto it = fonts_.find(State().Font >= 0 ? State().Font : defaultFont_);
    // A font missing from the table gives charset 1, which maps to \ansicpg.
    return it == fonts_.end() ? TCharFormat{}.Charset : it->second.Charset;
  }

  const TCharFormat& Format() {
    // The cached format holds until a change to state, fonts or colours, or a group's end, clears
    // formatKnown_.
    if (formatKnown_) return format_;
    const TState& state = State();
    format_ = TCharFormat{};
    if (const auto it = fonts_.find(state.Font >= 0 ? state.Font : defaultFont_); it != fonts_.end()) {
      format_.FontName = it->second.Name;
      format_.Charset = static_cast<std::uint8_t>(it->second.Charset);
    }
    // The clamp keeps sizes within 2 .. 3276 half points.
    format_.HalfPoints = std::clamp(state.HalfPoints, 2, 2 * TCharFormat::kMaxPoints);
    // Colour 0, an automatic entry, or an index past the table leaves the colour black.
    if (state.Color > 0 && static_cast<std::size_t>(state.Color) < colors_.size() && colors_[state.Color] != kAutoColor)
      format_.Color = colors_[state.Color];
    format_.Bold = state.Bold;
    format_.Italic = state.Italic;
    format_.Underline = state.Underline;
    format_.StrikeOut = state.StrikeOut;
    formatKnown_ = true;
    return format_;
  }

  // Its top byte is set, so it never equals a 0x00RRGGBB colour.
  static constexpr std::uint32_t kAutoColor = 0xFFFFFFFF;

  std::string_view in_;
  TRichText& out_;
  std::size_t at_ = 0;
  std::vector<TState> states_;
  // Groups opened past kMaxDepth that have not yet closed.
  std::size_t overflow_ = 0;
  int skip_ = 0;
  std::string pending_;
  // Code page of the bytes in pending_.
  int pendingCodePage_ = 1252;
  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, TFontEntry> fonts_;
  TFontEntry entry_;
  int entryNumber_ = -1;
  std::vector<std::uint32_t> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorGiven_ = false;
  char32_t highSurrogate_ = 0;
  // Decides at the end whether the empty last line is kept.
  bool textSinceBreak_ = false;
  TCharFormat format_;
  bool formatKnown_ = false;
};

}  // namespace

bool ReadRtf(std::string_view bytes, TRichText& text) {
  // Clearing first means a false answer leaves the engine cleared.
  text.Clear();
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || bytes.substr(start, 5) != "{\\rtf") return false;
  // The reader starts at the '{', so that brace opens the document's group.
  TRtfReader(bytes.substr(start), text).Run();
  return true;
}
