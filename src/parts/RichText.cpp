/*
 * Stores formatted text as lines of code points, where each character and each line's mark holds
 * an index into a table of interned formats, so equal formats share one entry. Intern is the only
 * code that adds to formats_ and known_, and no code removes entries, so stored indices stay valid
 * as the table grows. Editing calls rewrite lines_ in place, while AddChar, AddBreak,
 * FinishLastLine and DropEmptyLastLine build text from its end.
 */
#include "parts/RichText.h"

#include <algorithm>

#include "platform/Utf8.h"

void TCharFormat::SetPoints(std::int64_t points) {
  // Clamping before doubling keeps the cast in range: 0 becomes 2 half points, 5000 becomes 3276.
  HalfPoints = static_cast<std::int32_t>(2 * std::clamp<std::int64_t>(points, 1, kMaxPoints));
}

TRichText::TRichText() {
  // The table is empty here, so the default format gets index 0; Clear needs it for the first
  // line's mark.
  defaultFormat_ = Intern(TCharFormat{});
  Clear();
}

// Formats are keyed by comparing every field, so two formats differing only in colour get separate
// entries; interning an equal format twice returns the same index.
std::uint32_t TRichText::Intern(const TCharFormat& format) {
  if (auto it = known_.find(format); it != known_.end()) return it->second;
  const auto index = static_cast<std::uint32_t>(formats_.size());
  formats_.push_back(format);
  known_.emplace(format, index);
  return index;
}

void TRichText::Clear() {
  // Only lines are reset; the format table keeps every entry.
  lines_.assign(1, TLine{});
  lines_[0].Mark = defaultFormat_;
}

// Lines already made keep their marks; only later lines from Clear and AddBreak take the new
// default.
void TRichText::SetDefaultFormat(const TCharFormat& format) { defaultFormat_ = Intern(format); }

const TCharFormat& TRichText::Format(int line, int index) const {
  const TLine& l = lines_[static_cast<std::size_t>(line)];
  // Any index outside the characters, negative or past the end, yields the mark.
  if (index < 0 || static_cast<std::size_t>(index) >= l.Formats.size()) return formats_[l.Mark];
  return formats_[l.Formats[static_cast<std::size_t>(index)]];
}

bool TRichText::IsUniform(int line) const {
  const std::vector<std::uint32_t>& f = lines_[static_cast<std::size_t>(line)].Formats;
  // True when no two neighbours differ, so an empty or one-character line is uniform; the mark is
  // not compared.
  return std::adjacent_find(f.begin(), f.end(), std::not_equal_to<>()) == f.end();
}

int TRichText::Length() const {
  // One position per break: lines "ab" and "c" give 1 + 3 = 4.
  std::size_t length = lines_.size() - 1;
  for (const TLine& line : lines_) length += line.Text.size();
  return static_cast<int>(length);
}

std::string TRichText::PlainText() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += CodePointsToUtf8(lines_[i].Text);
  }
  return text;
}

void TRichText::SetPlainText(std::string_view text) {
  Clear();
  // Intern always finds this format already stored, so formats_ does not grow while the reference
  // is held.
  const TCharFormat& format = formats_[defaultFormat_];
  for (std::size_t at = 0; at < text.size();) {
    const char32_t code = NextCodePoint(text, at);
    if (code == '\r' || code == '\n') {
      // A CR followed by LF counts as one break: "a\r\nb" gives two lines.
      if (code == '\r' && at < text.size() && text[at] == '\n') ++at;
      AddBreak(format, TTextAlign::Left);
      continue;
    }
    if (code >= 0x20 || code == '\t') AddChar(code, format);
  }
}

void TRichText::Delete(int start, int count) {
  const std::int64_t length = Length();
  // A negative count is taken as zero; 64-bit sums keep start + count from overflowing.
  const std::int64_t end = std::clamp<std::int64_t>(std::int64_t{start} + std::max(count, 0), 0, length);
  const std::int64_t begin = std::clamp<std::int64_t>(start, 0, length);
  if (end <= begin) return;
  // The line and index of each end; the first line's head and the last
  // line's tail are joined, the merged line keeping the last line's mark and
  // alignment as a deleted break gives way to the one after it.
  std::int64_t at = 0;
  std::size_t firstLine = 0, lastLine = 0;
  std::size_t firstIndex = 0, lastIndex = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto size = static_cast<std::int64_t>(lines_[i].Text.size());
    if (begin >= at && begin <= at + size) firstLine = i, firstIndex = static_cast<std::size_t>(begin - at);
    if (end >= at && end <= at + size) {
      lastLine = i, lastIndex = static_cast<std::size_t>(end - at);
      // The begin is never after the end, so its line is already found when the loop stops.
      break;
    }
    at += size + 1;
  }
  TLine& first = lines_[firstLine];
  TLine& last = lines_[lastLine];
  // When both ends are in one line, first and last are the same line; the new text and formats are
  // built from copies before either is assigned.
  std::u32string text = first.Text.substr(0, firstIndex) + last.Text.substr(lastIndex);
  std::vector<std::uint32_t> formats(first.Formats.begin(), first.Formats.begin() + static_cast<std::ptrdiff_t>(firstIndex));
  formats.insert(formats.end(), last.Formats.begin() + static_cast<std::ptrdiff_t>(lastIndex), last.Formats.end());
  first.Text = std::move(text);
  first.Formats = std::move(formats);
  first.Mark = last.Mark;
  first.Align = last.Align;
  // Removes nothing when both ends share a line.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(firstLine) + 1,
               lines_.begin() + static_cast<std::ptrdiff_t>(lastLine) + 1);
}

void TRichText::SetAlignment(TTextAlign align) {
  for (TLine& line : lines_) line.Align = align;
}

void TRichText::ChangeFormats(const std::function<void(TCharFormat&)>& change) {
  std::map<std::uint32_t, std::uint32_t> changed;
  const auto map = [&](std::uint32_t index) {
    if (auto it = changed.find(index); it != changed.end()) return it->second;
    TCharFormat format = formats_[index];
    change(format);
    // Each distinct index in use is changed once and cached; the old entries stay in the table,
    // and the copy keeps Intern's growth of formats_ from touching it.
    return changed[index] = Intern(format);
  };
  for (TLine& line : lines_) {
    for (std::uint32_t& index : line.Formats) index = map(index);
    line.Mark = map(line.Mark);
  }
}

void TRichText::AddChar(char32_t code, const TCharFormat& format) {
  TLine& line = lines_.back();
  line.Text += code;
  // Text and Formats grow together, so they always have equal length.
  line.Formats.push_back(Intern(format));
}

void TRichText::AddBreak(const TCharFormat& mark, TTextAlign align) {
  FinishLastLine(mark, align);
  lines_.emplace_back();
  // The new line keeps TLine's left alignment.
  lines_.back().Mark = defaultFormat_;
}

void TRichText::FinishLastLine(const TCharFormat& mark, TTextAlign align) {
  lines_.back().Mark = Intern(mark);
  lines_.back().Align = align;
}

void TRichText::DropEmptyLastLine() {
  // The text always keeps at least one line.
  if (lines_.size() > 1 && lines_.back().Text.empty()) lines_.pop_back();
}
