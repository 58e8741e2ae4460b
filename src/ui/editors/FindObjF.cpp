/*
 * Searches the part tree for a keyword and lists the hits in a sortable grid. FindExecBtnClick
 * records the keyword in History, CollectMatches walks the tree from the selected part's root into
 * Matches in tree order, and FillResultGrid builds Rows, the display order, and Cells, the grid
 * texts with one row per entry of Rows. MarkedRow is the 1-based grid row of the selected part,
 * whose first cell carries the mark, while grid row 0 holds the titles. Clicking a row turns the
 * ancestors' pages until the part shows, then selects it.
 */
#include "ui/editors/FindObjF.h"

#include <algorithm>
#include <memory>

#include "model/Obj.h"
#include "platform/Utf8.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/Values.h"

namespace {

std::unique_ptr<TFindObjF> Instance;

// The history keeps the keyword and at most this many before it.
constexpr std::size_t kHistoryKept = 20;

// The grid's column titles; column 0 holds only the selection mark, and FillResultGrid adds the
// sort sign to the title of the sorted column.
constexpr const char* kTitles[kFindColumnCount] = {"", "ﾃｷｽﾄ(@T)", "親部品名", "部品名", "種類", "部品ﾒﾓ", "関係式"};

std::string Trimmed(const std::string& text) { return std::string(TrimText(text)); }

char32_t LowerLetter(char32_t c) {
  // Maps capitals one to one onto small letters: ASCII, the Latin-1 capitals except the
  // multiplication sign, the Greek capitals, full-width Latin and the two Cyrillic capital blocks
  // (32 and 80 below their small letters), so each letter keeps its UTF-8 length.
  if (c >= U'A' && c <= U'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width stays full-width
  return c;
}

// "/" stands for the parent of the root, both in the grid and in the searched text.
std::string ParentName(const TObj& part) { return part.Parent ? part.Parent->Name : "/"; }

std::array<std::string, kFindColumnCount> CellsOf(const TObj& part) {
  return {"", part.Text, ParentName(part), part.Name, part.GetKindName(), part.Memo, part.Source};
}

std::string SortKey(const TObj& part, int column) {
  switch (column) {
    // The text, memo and relation columns sort on trimmed text, so leading blanks do not move a
    // part, and a blank field gives an empty key.
    case 1: return Trimmed(part.Text);
    case 2: return ParentName(part);
    case 3: return part.Name;
    case 4: return part.GetKindName();
    case 5: return Trimmed(part.Memo);
    case 6: return Trimmed(part.Source);
    default: return {};
  }
}

// The pages of the part's parent that carry the part.
std::vector<int> PagesCarrying(const TObj& part) {
  std::vector<int> pages;
  // Pages of the parent whose state lists hold this part, in ascending order; the part must have a
  // parent.
  for (int page = 0; page < part.Parent->PageCount(); ++page)
    if (const TStateList* list = part.Parent->StatesOf(page))
      if (std::any_of(list->begin(), list->end(), [&](const auto& state) { return state->Child == &part; }))
        pages.push_back(page);
  return pages;
}

}  // namespace

std::string LowerLetters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Works code point by code point, so multi-byte letters are lowered whole.
  for (std::size_t at = 0; at < text.size();) AppendUtf8(out, LowerLetter(NextCodePoint(text, at)));
  return out;
}

TFindObjF& FindObjF() {
  if (!Instance) Instance = std::make_unique<TFindObjF>();
  return *Instance;
}

void ToggleFindWindow(bool fromMenu) {
  TFindObjF& window = FindObjF();
  // Only the menu hides a visible window; any other caller always shows it.
  if (window.Visible && fromMenu)
    window.Hide();
  else
    window.Show();
}

TFindObjF::TFindObjF() {
  for (std::size_t i = 0; i < kFindColumnCount; ++i) Titles[i] = kTitles[i];
  // The grid always has at least one blank row.
  Cells.resize(1);
}

void TFindObjF::Changed() {
  if (Window) Window->Changed();
}

void TFindObjF::Show() {
  Visible = true;
  if (Window) Window->ShowWindow();
  FormShow();
}

void TFindObjF::Hide() {
  Visible = false;
  if (Window) Window->HideWindow();
}

void TFindObjF::FormShow() {
  ClosedByKey = false;
  Caption = "部品検索 - \"" + Keyword + "\"";
  SelectedPartChanged();
  Changed();
}

void TFindObjF::SelectedPartChanged() {
  TObj* part = ::SelectedPart();
  if (!part) part = RunControl().GetRunRoot();
  // Reselecting the same part keeps whatever keyword the user has typed.
  if (part == SelectedPart.Get()) return;
  SelectedPart = part;
  MarkSelectedRow();
  const std::string text = part ? Trimmed(part->Text) : std::string();
  // The proposed keyword is the part's trimmed text, or its name when the text is blank; with no
  // part the proposal is empty.
  SetKeyword(part && text.empty() ? part->Name : text);
  Changed();
}

void TFindObjF::SetKeyword(const std::string& text) {
  // A proposal that differs only in letter case keeps the typed text and its casing.
  if (LowerLetters(text) != LowerLetters(KeywordText)) KeywordText = text;
}

void TFindObjF::FindExecBtnClick() {
  if (!Visible || !SelectedPart) return;
  Keyword = KeywordText;
  const std::string lower = LowerLetters(Keyword);
  const auto same = std::find_if(History.begin(), History.end(),
                                 [&](const std::string& entry) { return LowerLetters(entry) == lower; });
  // A case-insensitive duplicate is removed first, so searching "Abc" again moves the entry to the
  // front in its new casing.
  if (same != History.end()) History.erase(same);
  while (History.size() > kHistoryKept) History.pop_back();
  History.insert(History.begin(), Keyword);
  KeywordLower = lower;
  Caption = "部品検索 - \"" + Keyword + "\"";
  Matches.clear();
  // The whole tree of the selected part's root is searched, or the part's own subtree when it has
  // no root.
  CollectMatches(SelectedPart->Root ? SelectedPart->Root : SelectedPart.Get());
  FillResultGrid();
}

void TFindObjF::CollectMatches(TObj* part) {
  // An empty keyword matches every part.
  bool match = KeywordLower.empty();
  if (!match) {
    // The fields are joined with spaces and lowered together, so a keyword that holds a space can
    // match across two fields.
    const std::string text = part->Text + " " + part->Name + " " + part->GetKindName() + " " + part->Memo + " " +
                             part->Source + (part->Parent ? " " + part->Parent->Name : std::string(" /"));
    match = LowerLetters(text).find(KeywordLower) != std::string::npos;
  }
  if (match) Matches.emplace_back(part);
  // Pre-order, so Matches lists each parent before its children.
  for (TObj* child : part->Children) CollectMatches(child);
}

void TFindObjF::FillResultGrid() {
  for (std::size_t i = 0; i < kFindColumnCount; ++i)
    Titles[i] = std::string(kTitles[i]) + (static_cast<int>(i) == SortColumn && SortColumn > 0 ? " ▲" : "");
  // Parts removed since the search leave both lists.
  std::erase_if(Matches, [](const TObjRef& part) { return !part; });
  Rows.clear();
  if (SortColumn > 0) {
    std::vector<std::pair<std::string, std::size_t>> keyed;
    std::vector<TObjRef> unkeyed;
    for (std::size_t i = 0; i < Matches.size(); ++i) {
      // The key is the lowered key text plus the match index: keys "Beta", "alpha" and an empty
      // one give "beta 0" and "alpha 1", so the rows are alpha, then Beta, then the empty-keyed
      // part, since those follow all keyed ones in match order.
      const std::string key = SortKey(*Matches[i].Get(), SortColumn);
      if (key.empty())
        unkeyed.push_back(Matches[i]);
      else
        keyed.emplace_back(LowerLetters(key + " " + std::to_string(i)), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, index] : keyed) Rows.push_back(Matches[index]);
    Rows.insert(Rows.end(), unkeyed.begin(), unkeyed.end());
  } else {
    Rows = Matches;
  }
  Cells.clear();
  for (const TObjRef& part : Rows) Cells.push_back(CellsOf(*part.Get()));
  // An empty result still shows one blank row.
  if (Cells.empty()) Cells.resize(1);
  // The old mark belongs to the discarded cells, so MarkedRow is reset first and MarkSelectedRow
  // clears nothing in the new ones.
  MarkedRow = 0;
  MarkSelectedRow();
  Changed();
}

void TFindObjF::MarkSelectedRow() {
  // The old mark is cleared before the new one is set, each only for a row inside Cells.
  if (MarkedRow > 0 && MarkedRow <= static_cast<int>(Cells.size())) Cells[static_cast<std::size_t>(MarkedRow - 1)][0].clear();
  MarkedRow = 0;
  for (std::size_t i = 0; i < Rows.size(); ++i)
    if (Rows[i] && Rows[i] == SelectedPart.Get()) MarkedRow = static_cast<int>(i) + 1;
  if (MarkedRow > 0 && MarkedRow <= static_cast<int>(Cells.size())) Cells[static_cast<std::size_t>(MarkedRow - 1)][0] = "■";
}

void TFindObjF::TitleClick(int column) {
  if (column < 0 || column >= static_cast<int>(kFindColumnCount)) return;
  // Clicking the sorted column again turns sorting off (-1); column 0 is accepted but sorts
  // nothing either.
  SortColumn = SortColumn == column ? -1 : column;
  FillResultGrid();
}

void TFindObjF::CellClick(int row, int column) {
  const bool inRows = row >= 1 && row <= static_cast<int>(Rows.size());
  TObj* part = inRows ? Rows[static_cast<std::size_t>(row - 1)].Get() : nullptr;
  // A click on the title row, outside the rows or on a removed part clears the keyword box.
  if (!part) {
    KeywordText.clear();
    Changed();
    return;
  }
  const std::string cell =
      column >= 0 && column < static_cast<int>(kFindColumnCount) ? CellsOf(*part)[static_cast<std::size_t>(column)] : "";
  int page = part->CurPage;
  if (part->Parent) {
    const std::vector<int> pages = PagesCarrying(*part);
    // An unselected part gets the first page that carries it; clicking the selected part again
    // moves on to the next carrying page after the parent's current one and wraps: with pages 1, 4
    // and 7, page 4 shown goes to 7, and 7 goes back to 1. A part on no page keeps the parent's
    // current page.
    page = pages.empty() ? part->Parent->CurPage : pages.front();
    if (part == SelectedPart.Get())
      for (int candidate : pages)
        if (candidate > part->Parent->CurPage) {
          page = candidate;
          break;
        }
  }
  if (part != SelectedPart.Get()) {
    SelectedPart = part;
    MarkSelectedRow();
  }
  TurnToPage(part, page);
  // The clicked cell's text becomes the proposed keyword; column 0 proposes an empty one.
  SetKeyword(cell);
  Changed();
}

void TFindObjF::SelectAndShowPart(TObj* part) {
  if (!part) return;
  int page = part->CurPage;
  if (part->Parent) {
    const std::vector<int> pages = PagesCarrying(*part);
    page = pages.empty() ? part->Parent->CurPage : pages.front();
    // Stays on the current page when it carries the part: with pages 1 and 4, page 2 shown goes to
    // 4, and page 5 goes to 1.
    for (int candidate : pages)
      if (candidate >= part->Parent->CurPage) {
        page = candidate;
        break;
      }
  }
  TurnToPage(part, page);
}

void TFindObjF::TurnToPage(TObj* part, int page) {
  // Pages are turned and a part selected only while a run has started.
  if (!RunControl().IsRunStarted()) return;
  const TObjRef alive = part;
  if (part->Parent && part->Parent->CurPage != page) part->Parent->SetPagePosition(page);
  // Walks up from the parent: each ancestor not carried by its own parent's current page sends
  // that parent to its first carrying page, so the whole chain shows the part.
  for (TObj* a = alive ? part->Parent : nullptr; a && a->Parent; a = a->Parent) {
    const std::vector<int> pages = PagesCarrying(*a);
    if (!pages.empty() && std::find(pages.begin(), pages.end(), a->Parent->CurPage) == pages.end())
      a->Parent->SetPagePosition(pages.front());
  }
  // If the part is gone after the page changes, nothing is selected.
  if (!alive) return;
  // The board root is never selected.
  ::SelectPart(part->Parent ? part : nullptr);
}

void TFindObjF::ForgetPart(TObj* part) {
  std::erase(Matches, TObjRef(part));
  std::erase(Rows, TObjRef(part));
  // While the window is hidden, Cells keep the old row until the next FillResultGrid.
  if (Visible) FillResultGrid();
}
