#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The texts of pop-up hints. A hint may begin with a kind code (a control
// character), hold two paragraphs (a title line and an explanation), and
// break lines with a line feed or the two characters backslash and "n".

enum class THintKind : char32_t {
  Tool = 7,
  TitledTool = 8,
  OtherTool = 9,
  OtherTitledTool = 11,
  Never = 12,
};

struct THintKindInfo {
  bool Tool = false;
  bool Titled = false;
  bool Never = false;
};
THintKindInfo ReadHintKind(std::string_view hint);

// Without leading and trailing characters up to the blank (the kind code
// among them).
std::string TrimHint(std::string_view text);
// Without the text up to and including the first line feed; unchanged
// without one.
std::string RemoveFirstLine(std::string_view text);
// Cut at the first empty line after the first line, trailing blanks removed.
std::string CutAtEmptyLine(std::string_view text);

// The lines of a hint laid out in a width: each character is added to the
// current line, a line break starts a new line, a tab counts as a blank and
// other control characters as nothing; the character that makes a line wider
// than maxWidth starts the next line.
struct THintLines {
  std::vector<std::string> Lines;
  int WidestLine = 0;
};
using THintAdvance = std::function<int(char32_t)>;
THintLines LayoutHintLines(std::string_view text, int maxWidth, const THintAdvance& advance);

// The pop-up hint's size for its lines: 8 pixels around the widest line,
// and each line the font size plus 2 with 4 pixels above and below.
int HintWidth(const THintLines& lines);
int HintHeight(const THintLines& lines, int fontSize);

// The hint's width in pixels before it wraps.
constexpr int kHintWrapWidth = 320;
