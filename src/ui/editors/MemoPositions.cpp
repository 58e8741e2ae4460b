/*
 * Maps between byte offsets into CR LF UTF-8 memo text and caret positions, where a CR takes none
 * and a code point above U+FFFF takes two. Each function walks the text one code point at a time
 * with NextCodePoint. OffsetOfCaret turns carets back into byte offsets, which WordAtCaret uses to
 * slice the selected text.
 */
#include "ui/editors/MemoPositions.h"

#include "platform/Utf8.h"
#include "script/Values.h"

namespace {

bool IsWordCharacter(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}

// A code point above U+FFFF is a UTF-16 surrogate pair, which takes two caret units.
int UnitsOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

std::string MemoTextOf(std::string_view source) {
  std::string out;
  out.reserve(source.size() + source.size() / 16);
  for (std::size_t at = 0; at < source.size();) {
    const char32_t c = NextCodePoint(source, at);
    if (c == '\r') {
      // A CR LF is consumed as one break so it is not written as two.
      if (at < source.size() && source[at] == '\n') ++at;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

int CaretOfOffset(std::string_view memo, std::size_t offset) {
  int caret = 0;
  for (std::size_t at = 0; at < memo.size() && at < offset;) {
    const char32_t c = NextCodePoint(memo, at);
    // An offset that falls inside a character still counts that whole character.
    if (c != '\r') caret += UnitsOf(c);
  }
  return caret;
}

std::size_t OffsetOfCaret(std::string_view memo, int caret) {
  std::size_t at = 0;
  int position = 0;
  while (at < memo.size()) {
    std::size_t next = at;
    const char32_t c = NextCodePoint(memo, next);
    // Stops before a CR too, so that a line break is never split.
    if (position >= caret) break;
    // A caret inside a surrogate pair moves past it: caret 1 on a two-unit character gives the
    // offset after that character.
    if (c != '\r') position += UnitsOf(c);
    at = next;
  }
  return at;
}

TMemoSelection LineSelection(std::string_view memo, int line, int column) {
  // Lines count from 1.
  if (line <= 0) return {0, -1};
  int currentLine = 1, currentColumn = 1, caret = 0;
  std::size_t at = 0;
  // Walks to the place, each LF opening the next line at column 1.
  while (at < memo.size() && !(currentLine >= line && currentColumn >= column)) {
    std::size_t next = at;
    const char32_t c = NextCodePoint(memo, next);
    if (c == '\n') {
      if (currentLine == line) break;  // the column lies past the line's end
      ++currentLine;
      currentColumn = 1;
      // The LF alone takes the break's one caret position because the CR before it was skipped.
      caret += 1;
    } else if (c != '\r') {
      ++currentColumn;
      caret += UnitsOf(c);
    }
    at = next;
  }
  // The text ended before the wanted line was reached.
  if (currentLine < line) return {0, -1};
  const int start = caret;
  while (at < memo.size()) {
    const char32_t c = NextCodePoint(memo, at);
    if (c == '\n') break;
    if (c != '\r') caret += UnitsOf(c);
  }
  // The CR of the line's CR LF is no caret position.
  return {start, caret - start};
}

std::string WordAtCaret(std::string_view memo, TMemoSelection selection) {
  if (selection.Length > 0) {
    const std::size_t begin = OffsetOfCaret(memo, selection.Start);
    const std::size_t end = OffsetOfCaret(memo, selection.Start + selection.Length);
    return std::string(TrimText(memo.substr(begin, end - begin)));
  }
  const std::u32string text = Utf8ToCodePoints(memo);
  // Code point index of the caret (CR takes no caret position).
  std::size_t i = 0;
  for (int caret = 0; i < text.size() && caret < selection.Start; ++i)
    if (text[i] != U'\r') caret += UnitsOf(text[i]);
  while (i < text.size() && text[i] <= U' ') ++i;
  if (i >= text.size()) return {};
  // A character that is not a word character is returned alone, without looking at its neighbours.
  if (!IsWordCharacter(text[i])) return CodePointsToUtf8(text.substr(i, 1));
  std::size_t begin = i;
  while (begin > 0 && IsWordCharacter(text[begin - 1])) --begin;
  std::size_t end = i;
  while (end < text.size() && IsWordCharacter(text[end])) ++end;
  return CodePointsToUtf8(text.substr(begin, end - begin));
}
