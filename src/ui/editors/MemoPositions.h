#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The statement memo holds its text as stored (UTF-8, CR LF line ends) while
// the edit control counts caret positions in UTF-16 units with a line break
// as one position. Every place that selects or reads memo positions maps
// through these two functions, so the two counts never drift apart.

// The memo's text of a statement source: well-formed UTF-8 (a malformed byte
// becomes U+FFFD) with every line end, lone CR, lone LF or CR LF, as CR LF.
std::string MemoTextOf(std::string_view source);

// Caret position of a byte offset into memo text: the CR of CR LF takes no
// position, a character beyond U+FFFF takes two.
int CaretOfOffset(std::string_view memo, std::size_t offset);
// Byte offset of a caret position (clamped to the text); the inverse of
// CaretOfOffset on character boundaries.
std::size_t OffsetOfCaret(std::string_view memo, int caret);

// A caret selection of the memo.
struct TMemoSelection {
  int Start = 0;
  int Length = 0;
};

// From (line, column), both from 1, to the end of that line: the walk stops
// at the first character where line and column are both reached (a column
// past the line's end stops at the line's end). Line 0 or below, or a line
// beyond the text, selects nothing: Length -1.
TMemoSelection LineSelection(std::string_view memo, int line, int column);

// The word the help looks up at a caret selection: the selected text trimmed
// when there is one; else from the character after the caret, blanks and
// controls skipped, back to the start of the word of digits, ASCII letters
// and "@" there and forward over it; a single other character alone.
std::string WordAtCaret(std::string_view memo, TMemoSelection selection);
