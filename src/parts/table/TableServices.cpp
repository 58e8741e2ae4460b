// Operations that other parts of the program call at fixed moments: after a
// tree is read, when the page position or another part changes, for the
// page text summary and for the data editor's chart buttons.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/NumberText.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"
#include "script/Lexer.h"
#include "script/Values.h"

namespace {

// The statements that older push-button tables kept in their part's text.
struct TCardStatements {
  // The part's whole text must equal this to choose the entry.
  const char* PropertyText;
  const char* Statements;
};
// ConvertCardTable puts the Statements of the matching entry in front of the part's source.
constexpr TCardStatements kCardStatements[] = {
    {"BA_0", "if(@r){@@Set(\"Card\",\"Show\");}else{@@Set(\"Card\",\"Hide\");}\r\nif(@d){@@Set(\"Card\",\"Anser\");}\r\n"},
    {"BA_1", "@@Set(\"Card\",\"Move\"!!@d);\r\n"},
    {"FL_0", "if(@d){@@Set(\"Card\",\"Step0\");}\r\n"},
    {"FL_20", "if(@d){@@Set(\"Card\",\"Step20\");}\r\n"},
    {"FL_40", "if(@d){@@Set(\"Card\",\"Step40\");}\r\n"},
    {"FL_60", "if(@d){@@Set(\"Card\",\"Step60\");}\r\n"},
    {"FL_80", "if(@d){@@Set(\"Card\",\"Step80\");}\r\n"},
    {"FL_100", "if(@d){@@Set(\"Card\",\"Step100\");}\r\n"},
};
// This is used when the part's text matches no entry.
constexpr const char* kMessageStatement = "if(@d){@@Set(\"Message\",@t);}\r\n";

// ReadTableStream sets OldCardMark to this value for a packed stream whose column word carries the
// older mark.
constexpr std::uint8_t kOlderMark = 8;

bool IsName(const TToken& token) { return token.Class() == kClassName || token.Class() == kClassArrayName; }

// Names written with "@@" show without their first three characters.
std::string Shown(const TToken& token) {
  // rfind at position 0 tests for a prefix, and the min keeps substr in range for names shorter
  // than three characters.
  if (IsName(token) && token.Text.rfind("@@", 0) == 0) return token.Text.substr(std::min<std::size_t>(3, token.Text.size()));
  return token.Text;
}

// The comparison ignores case.
bool IsData(const TToken& token) { return IsName(token) && SameTextIgnoringCase(token.Text, "@d"); }

std::string JoinedCells(const std::vector<std::string>& cells) {
  std::string text;
  // {"1","2"} gives "1 , 2", and no cells give an empty text.
  for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? " , " : "") + cells[i];
  return text;
}

// The shortest decimal text of the value, general format.
std::string Shortest(double value) {
  char buffer[64];
  // to_chars gives the shortest text that reads back to the same value. On failure the text is
  // "0".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The rows a display item shows before scrolling: its last row below the
// grid's last one means a window that the page position scrolls.
bool Scrolls(const TTableDispItem& item, std::int32_t rowCount, std::int64_t& n) {
  // rowe is one past the item's last row. Zero or a value past the grid means the grid's last row.
  std::int64_t last = std::int64_t{item.rowe} - 1;
  if (last < 0 || last >= rowCount) last = rowCount - 1;
  n = last - item.rows + 1;
  // With 20 grid rows, rows 0 and rowe 10 give n = 10 and true (9 < 19). With rowe 0 the result is
  // false.
  return last - item.rows < rowCount - 1;
}

std::int64_t WindowStart(std::int64_t n, double position) {
  // Gives the first row of the window, rounded. n = 10 at position 0.34 gives trunc(3.9) = 3. The
  // value is clamped before the cast, and NaN gives 0.
  const double start = static_cast<double>(n) * position + 0.5;
  return std::isfinite(start) ? static_cast<std::int64_t>(std::clamp(std::trunc(start), -1e15, 1e15)) : 0;
}

}  // namespace

// The mark is cleared on both paths, so the statements are prepended at most once. The part is
// recompiled only when they were.
void TTableObjData::ConvertCardTable() {
  if (OldCardMark == kOlderMark && HasPushButton() && !Part->Text.empty()) {
    std::string statements = kMessageStatement;
    for (const TCardStatements& card : kCardStatements)
      if (Part->Text == card.PropertyText) statements = card.Statements;
    Part->Source = statements + Part->Source;
    OldCardMark = 0;
    ProgramHost().CompilePart(Part, false);
    return;
  }
  OldCardMark = 0;
}

void TTableObjData::OnPageChange(TObj* source) {
  for (const TTableDispItem& item : DispItems) {
    std::int64_t n = 0;
    if (!Scrolls(item, RowCount, n)) continue;
    // Comparing whole row starts, not raw positions, skips a redraw when the window has not moved
    // by a row. Only the first moved item triggers the update.
    if (WindowStart(n, Part->PagePos) == WindowStart(n, LastRenderPagePos)) continue;
    // The reference is checked after OnDataChanged, so MarkPartChanged runs only while it still
    // holds the part.
    const TObjRef self = Part;
    OnDataChanged(source, 0);
    if (self) MarkPartChanged();
    return;
  }
}

bool TTableObjData::UsesPartName(const std::string& name) const {
  // Background types from Picture upward name another part in backname.
  if (Settings.backtype >= static_cast<std::int8_t>(TBackgroundType::Picture) && Settings.backname == name) return true;
  return std::any_of(DispItems.begin(), DispItems.end(), [&](const TTableDispItem& item) {
    return (item.walltype >= static_cast<std::int8_t>(TBackgroundType::Picture) && item.wallname == name) ||
           (item.imgtype >= static_cast<std::int8_t>(TCellColouring::Pages) && item.imgname == name);
  });
}

bool TTableObjData::OnPartChanged(TObj* part) {
  // While Busy, or when no name matches, nothing is redrawn and the result is false.
  if (Busy || !UsesPartName(part->Name)) return false;
  OnDataChanged(part, 0);
  return true;
}

void TTableObjData::ClearTableLineTypes() {
  for (TTableDispItem& item : DispItems)
    if (item.Kind() == TDisplayKind::Table) item.linetype = 0;
}

std::string TTableObjData::GetSummaryText() const {
  enum class TForm { None, Table, CheckBox } form = TForm::None;
  // The first table item, or the first checkbox item whose cell (0,0) reads at least 1, picks the
  // form. Other items are passed over.
  for (const TTableDispItem& item : DispItems) {
    if (item.Kind() == TDisplayKind::Table) {
      form = TForm::Table;
      break;
    }
    if (item.Kind() == TDisplayKind::CheckBox && ParseNumberText(GetCellText(0, 0)) >= 1) {
      form = TForm::CheckBox;
      break;
    }
  }
  if (form == TForm::None) return {};
  TTokenList tokens;
  TLexer::Split(Part->Source, tokens, nullptr);
  if (form == TForm::Table) {
    // "name = @d;" names what the cells stand for.
    std::string head;
    // The bound keeps all four tokens of the pattern in range.
    for (std::size_t i = 0; i + 3 < tokens.size(); ++i) {
      if (IsName(tokens[i]) && !IsData(tokens[i]) && tokens[i + 1].Class() == kClassAssign && IsData(tokens[i + 2]) &&
          tokens[i + 3].Class() == kClassSemicolon) {
        head = Shown(tokens[i]) + " = ";
        break;
      }
    }
    // Without such a statement only the joined cells are returned.
    return head + JoinedCells(Cells);
  }
  // The body of the first "if(@d){...}".
  for (std::size_t i = 0; i + 4 < tokens.size(); ++i) {
    if (!(tokens[i].Class() == kClassIf && tokens[i + 1].Class() == kClassOpenParen && IsData(tokens[i + 2]) &&
          tokens[i + 3].Class() == kClassCloseParen && tokens[i + 4].Class() == kClassOpenBrace))
      continue;
    std::string body;
    int depth = 0;
    // depth counts nested braces, and a closing brace seen at depth 0 ends the body.
    // "if(@d){a{b}c}" gives "a{b}c".
    for (std::size_t k = i + 5; k < tokens.size(); ++k) {
      const TToken& token = tokens[k];
      if (token.Class() == kClassCloseBrace && depth-- == 0) break;
      if (token.Class() == kClassOpenBrace) ++depth;
      // Strings are quoted again with escapes, and the tokens are joined without spaces.
      body += token.Class() == kClassString ? "\"" + EscapeText(token.Text) + "\"" : Shown(token);
    }
    return std::string(TrimText(body));
  }
  return {};
}

void TTableObjData::ApplyQuickKind(std::int32_t kind) {
  if (DispItems.size() != 1) return;
  // There is at least one cell, so rows never falls below 1.
  if (Cells.empty()) Cells.emplace_back();
  // No more rows than a stream can count.
  const auto rows = static_cast<std::int32_t>(
      std::clamp<std::size_t>(Cells.size() / static_cast<std::size_t>(ColCount), 1, 0xFFFF));
  if (rows != RowCount) {
    // New rows copy the last row height, or 16 when there is none.
    RowHeights.resize(static_cast<std::size_t>(rows), RowHeights.empty() ? 16 : RowHeights.back());
    RowCount = rows;
  }
  // The reference outlives SetDisplayKind. The rest runs only if the part remains and there is
  // still one item.
  const TObjRef self = Part;
  SetDisplayKind(0, kind);
  if (!self || DispItems.size() != 1) return;
  TTableDispItem& item = DispItems.front();
  const TDisplayKind k = item.Kind();
  // Only kinds in the enum range Line..TimeChart get scale ends from the cells.
  if (k >= TDisplayKind::Line && k <= TDisplayKind::TimeChart) {
    item.xhidescale = item.yhidescale = 1;
    double low = 1e100, high = -1e100;
    for (const std::string& cell : Cells) {
      const double v = ParseNumberText(cell);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // Cells 3, -7 and 5 give -7..7 around zero, and all non-negative cells give 0..high.
    if (low >= 0) {
      low = 0;
    } else {
      const double m = std::max(std::fabs(low), std::fabs(high));
      low = -m;
      high = m;
    }
    // Equal ends are widened by one.
    if (low == high) high = low + 1;
    item.ymin = RoundScaleLimit(low);
    item.ymax = RoundScaleLimit(high);
  } else {
    item.ymin.clear();
    item.ymax.clear();
  }
  NeedsRender = true;
}

// Rounds the magnitude up to one significant digit. 37 gives 40, 95 gives 100 and -37 gives -40,
// and magnitudes are capped at 1e10.
std::string TTableObjData::RoundScaleLimit(double value) {
  std::string text = Shortest(std::min(std::fabs(value), 1e10));
  // Only the mantissa is rounded up: the exponent of a small value stays.
  const std::size_t exponent = text.find_first_of("eE");
  const std::size_t end = exponent == std::string::npos ? text.size() : exponent;
  bool raised = false;
  for (std::size_t i = 1; i < end; ++i) {
    if (text[i] >= '1' && text[i] <= '9') {
      text[i] = '0';
      raised = true;
    }
  }
  if (raised) {
    // A leading 9 carries into a new digit, so "95" becomes "100".
    if (text[0] == '9')
      text = "10" + text.substr(1);
    else
      ++text[0];
  }
  if (value < 0) text = "-" + text;
  return Shortest(ParseNumberText(text));
}
