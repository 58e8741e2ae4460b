/*
 * Reads, trims and lays out pop-up hint texts. ReadHintKind looks only at the first byte for a
 * kind code, TrimHint drops that code and blanks at both ends, and CutAtEmptyLine drops everything
 * from the first blank line after the first. LayoutHintLines wraps the rest by a caller's
 * per-character width, and HintWidth and HintHeight size the window from its result.
 */
#include "app/HintText.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace {

constexpr char32_t kTab = 9;
constexpr char32_t kLineFeed = 10;

bool IsBlankOrControl(unsigned char c) { return c <= ' '; }

}  // namespace

THintKindInfo ReadHintKind(std::string_view hint) {
  THintKindInfo info;
  if (hint.empty()) return info;
  // Only the first byte is read, so a hint starting with a multibyte UTF-8 character matches no
  // kind.
  const auto code = static_cast<char32_t>(static_cast<unsigned char>(hint.front()));
  info.Tool = code == static_cast<char32_t>(THintKind::Tool) || code == static_cast<char32_t>(THintKind::TitledTool) ||
              code == static_cast<char32_t>(THintKind::OtherTool) ||
              code == static_cast<char32_t>(THintKind::OtherTitledTool);
  info.Titled =
      code == static_cast<char32_t>(THintKind::TitledTool) || code == static_cast<char32_t>(THintKind::OtherTitledTool);
  info.Never = code == static_cast<char32_t>(THintKind::Never);
  return info;
}

std::string TrimHint(std::string_view text) {
  // Bytes at 0x80 and above count as ink, so UTF-8 text is never trimmed partway through a
  // character.
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlankOrControl(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && IsBlankOrControl(static_cast<unsigned char>(text[last - 1]))) --last;
  return std::string(text.substr(first, last - first));
}

std::string RemoveFirstLine(std::string_view text) {
  const std::size_t feed = text.find('\n');
  return std::string(feed == std::string_view::npos ? text : text.substr(feed + 1));
}

std::string CutAtEmptyLine(std::string_view text) {
  std::size_t line = 0;
  bool ink = false;
  std::size_t end = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool feed = c == '\n';
    const bool escaped = c == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
    if (feed || escaped) {
      // A break ending a blank line cuts unless that line is the first: "Title\nBody\n\nMore" cuts
      // at the third line feed and, once trimmed, gives "Title\nBody".
      if (line > 0 && !ink) {
        end = i;
        break;
      }
      ++line;
      ink = false;
      if (escaped) ++i;
    } else if (static_cast<unsigned char>(c) > ' ') {
      ink = true;
    }
  }
  // Trailing blanks go, and the line breaks among them in either form.
  std::string cut(text.substr(0, end));
  while (!cut.empty()) {
    if (IsBlankOrControl(static_cast<unsigned char>(cut.back())))
      cut.pop_back();
    else if (cut.ends_with("\\n"))
      cut.resize(cut.size() - 2);
    else
      break;
  }
  return cut;
}

THintLines LayoutHintLines(std::string_view text, int maxWidth, const THintAdvance& advance) {
  THintLines out;
  std::string line;
  long long width = 0;
  auto endLine = [&] {
    out.WidestLine = static_cast<int>(std::max<long long>(out.WidestLine, std::min<long long>(width, 1 << 30)));
    out.Lines.push_back(std::move(line));
    line.clear();
    width = 0;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'n') {
      at += 2;
      endLine();
      continue;
    }
    char32_t c = NextCodePoint(text, at);
    if (c == kLineFeed) {
      endLine();
      continue;
    }
    if (c == kTab) c = ' ';
    if (c < ' ' || c == 0x7F) continue;
    const int w = std::max(0, advance(c));
    // The line breaks before the character that would overflow it, except on an empty line, so an
    // over-wide character still gets a line: maxWidth 10 and width 4 each turn "abc" into "ab" and
    // "c", WidestLine 8.
    if (width + w > maxWidth && !line.empty()) endLine();
    AppendUtf8(line, c);
    width += w;
  }
  // Always closes the last line, so empty text yields one empty line.
  endLine();
  return out;
}

int HintWidth(const THintLines& lines) { return lines.WidestLine + 8; }

int HintHeight(const THintLines& lines, int fontSize) {
  // For fontSize 12 and 3 lines: 14 × 3 + 4 = 46, computed in long long and capped at 2^30.
  const long long h = static_cast<long long>(fontSize + 2) * static_cast<long long>(lines.Lines.size()) + 4;
  return static_cast<int>(std::min<long long>(h, 1 << 30));
}
