#pragma once

#include <string>
#include <vector>

// The reference menu of a line of the part information window's list: the
// parts that read a value, and the parts and variables a line names, each
// as an entry "… へ移動" that leads there.

// The name the line's value goes by in its own part: the text (without the
// line's two-character prefix) cut before " <", " (" and the first blank.
std::string ReferenceNameOf(const std::string& text);

// The entries for the text before its first "=": each name between the
// brackets and separators of the line, "(name) へ移動" inside "(",
// "<name> へ移動" inside "<", "name へ移動" before any bracket. Numbers
// (connector positions) give no entry.
std::vector<std::string> ReferenceMenuCaptions(const std::string& text);

// What an entry leads to: the bracket it stands in and the name it names.
enum class TReferenceBracket { None, Round, Angle };
struct TReferenceTarget {
  TReferenceBracket Bracket = TReferenceBracket::None;
  std::string Target;
};
TReferenceTarget ParseReferenceCaption(const std::string& caption);
