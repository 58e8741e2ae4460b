/*
 * Builds the lines of the part information window's message and variable list and handles what the
 * user does on them. Each line carries a tag: 0 for the header and compile messages, the entry
 * index times two for a variable-list entry, or kLineAttribute plus the id for an attribute others
 * read, with watched and assigned bits on top. SubjectOf turns a tag back into what it is about,
 * and the go-to, watch, trace and drag handlers rely on that. Going to a line moves the statement
 * memo's selection, or shows another part through ShowPartAtLine and PendingListSelection and
 * returns to the line on that part's refresh.
 */
#include "ui/editors/HintMessageList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "board/EngineHost.h"
#include "model/Obj.h"
#include "model/ProgramFormat.h"
#include "script/CommandPosters.h"
#include "script/CompileMessages.h"
#include "script/Prog.h"
#include "model/TypeData.h"
#include "model/ValData.h"
#include "script/RunSelection.h"
#include "script/RunTrace.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/WatchList.h"

namespace {

// The system attributes whose readers the list shows.
constexpr int kFirstAttribute = 1;
// The referenced vector in BuildMessageLines is sized to hold index 42.
constexpr int kLastAttribute = 42;
// Attributes above this are watched without showing the marker.
constexpr int kLastMarkedAttribute = 30;
// The bits of a line's tag that name its entry.
constexpr std::uint32_t kLineIndexMask = 0xFFFF;
// The first character of a watched value's line; a blank there means not watched.
constexpr char kWatchMarker = '?';

using TLine = std::pair<std::string, std::uint32_t>;

// Only ASCII letters are lowered; other bytes are compared as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Compares from the third character on, past the marker and assigned mark or the "if", ignoring
// ASCII case. The stable sort keeps equal texts in variable-list order.
void SortByText(std::vector<TLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TLine& a, const TLine& b) { return Lower(a.first.substr(2)) < Lower(b.first.substr(2)); });
}

// 0 means a plain variable, not an attribute.
int AttributeIdOf(std::uint32_t key) { return static_cast<int>((key >> kKeyIdShift) & kKeyIdMask); }

// The part an attribute entry of the part's variable list names.
TObj* AttributePart(TObj& part, const TVariableEntry& entry) {
  // An entry bound to no part but related to itself names the part's own attribute; otherwise the
  // bound part is returned, which may be none.
  TObj* bound = entry.Referenced.Get();
  return !bound && KeyRelation(entry.Key) == kRelationSelf ? &part : bound;
}

// What a variable, attribute or if line is about: the watch pair (part and
// id, or the variable) and, for a line of the part's variable list, its entry.
struct TLineSubject {
  bool Valid = false;
  TObj* Part = nullptr;
  int Id = 0;
  TValData* Variable = nullptr;
  const TVariableEntry* Entry = nullptr;
};

// For example, the tag 0x10000|0xFF05 is attribute 5 of the part itself, and 0x20006 is entry 3 of
// the variable list, whose low bits hold the index times two.
TLineSubject SubjectOf(TObj& part, std::uint32_t tag) {
  TLineSubject subject;
  // Header and compile-message lines have tag 0, so they carry neither watch bit and have no
  // subject.
  if (!(tag & (kLineWatched | kLineNotWatched))) return subject;
  const std::uint32_t low = tag & kLineIndexMask;
  // The range is 0xFF01 to 0xFF2A; 0xFF00 itself is excluded.
  if (low > kLineAttribute && low <= kLineAttribute + kLastAttribute) {
    subject = {true, &part, static_cast<int>(low - kLineAttribute), nullptr, nullptr};
    return subject;
  }
  const std::size_t index = low / 2;
  if (index >= part.Variables.size()) return subject;
  const TVariableEntry& entry = part.Variables[index];
  const int id = AttributeIdOf(entry.Key);
  // An attribute entry is watched as a part and id, and a plain variable as its data with no part.
  if (id != 0)
    subject = {true, AttributePart(part, entry), id, nullptr, &entry};
  else
    subject = {true, nullptr, 0, entry.Variable(), &entry};
  return subject;
}

// The "?" shows for plain variables and the attributes up to 30.
bool ShowsMarker(int id) { return id <= kLastMarkedAttribute; }

// The name a variable line is about: the markers blanked, cut before "=",
// "[" and "<", trimmed.
std::string VariableNameOf(const std::string& line) {
  // For example, "?=count[3] = 5" loses its first two characters, is cut at "=" to "count[3] " and
  // at "[" to "count", then trimmed.
  std::string name = line.substr(std::min<std::size_t>(2, line.size()));
  for (const char stop : {'=', '[', '<'})
    if (const std::size_t at = name.find(stop); at != std::string::npos) name.resize(at);
  const std::size_t begin = name.find_first_not_of(' ');
  const std::size_t end = name.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : name.substr(begin, end - begin + 1);
}

// Character offset of a caret position in the memo, as the position
// services of the compiler count (the CR of CR LF included).
int SourceCharacters(const std::string& memo, int caret) {
  return CharacterCount(std::string_view(memo).substr(0, OffsetOfCaret(memo, caret)));
}

// The line (after its two-character prefix) is the value of that name: the
// name is followed by no further letter of a name.
bool NamesValue(const std::string& line, const std::string& name) {
  // For example, "?=count = 5" names "count" because a blank follows, and "  counter = 1" does not
  // because "e" follows.
  if (line.size() < 2 + name.size() || line.compare(2, name.size(), name) != 0) return false;
  if (line.size() == 2 + name.size()) return true;
  const auto next = static_cast<unsigned char>(line[2 + name.size()]);
  // Bytes at 0x80 and above count as name letters.
  return !(std::isalnum(next) || next == '_' || next >= 0x80);
}

}  // namespace

std::vector<TLine> BuildMessageLines(TObj& part, const TWatchList& watches) {
  std::vector<TLine> lines;
  const std::vector<TCompileMessage>& errors = part.Root->CompileErrors;
  if (errors.empty()) {
    lines.emplace_back(kNoErrorsLine, 0);
  } else {
    const std::string time = ProgF ? ProgF->CompileTime : std::string();
    lines.emplace_back("--エラーが " + std::to_string(errors.size()) + " あります " + time + "-- (Ctrl+Enterで構築と実行)", 0);
    for (const TCompileMessage& message : errors) lines.emplace_back(message.Line, 0);
  }
  // Without ProgF no value text can be made, so only the header and messages are listed.
  if (!ProgF) return lines;
  std::vector<TLine> variables, conditions;
  // Attributes the variable list already carries are marked here, so the second loop does not add
  // them again.
  std::vector<bool> referenced(kLastAttribute + 1, false);
  for (std::size_t i = 0; i < part.Variables.size(); ++i) {
    const TVariableEntry& entry = part.Variables[i];
    // A skipped entry still uses up its index, so a tag's index always equals the entry's
    // position.
    if (entry.Name.empty()) continue;
    const int id = AttributeIdOf(entry.Key);
    if (id >= kFirstAttribute && id <= kLastAttribute) referenced[static_cast<std::size_t>(id)] = true;
    const std::string text = ProgF->GetValStr(entry.Name, entry.Key, entry.Referenced.Get(), entry.Variable());
    const bool assigned = (entry.Key & kKeyAssigned) != 0;
    // Attributes above 30 are never marked, even when the watch list holds them.
    const bool watched = id != 0 ? ShowsMarker(id) && watches.IsWatched(AttributePart(part, entry), id, nullptr)
                                 : watches.IsWatched(nullptr, 0, entry.Variable());
    const auto tag = static_cast<std::uint32_t>(i * 2) | (watched ? kLineWatched : kLineNotWatched) |
                     (assigned ? kLineAssigned : 0);
    // A value text starting with "(" is an if condition and goes into its own group as "if(...)".
    if (!text.empty() && text[0] == '(')
      conditions.emplace_back("if" + text, tag);
    else
      variables.emplace_back(std::string(1, watched ? kWatchMarker : ' ') + (assigned ? "=" : " ") + text, tag);
  }
  // Attributes others read that the part does not list itself. Each is read from the part itself
  // and gets a blank second character, since it is never marked assigned.
  for (int id = kFirstAttribute; id <= kLastAttribute; ++id) {
    if (referenced[static_cast<std::size_t>(id)]) continue;
    const std::string name = ProgF->ReferencedAttributeName(&part, id);
    if (name.empty()) continue;
    const auto key = static_cast<std::uint32_t>(id) << kKeyIdShift;
    const bool watched = ShowsMarker(id) && watches.IsWatched(&part, id, nullptr);
    variables.emplace_back(std::string(1, watched ? kWatchMarker : ' ') + " " + ProgF->GetValStr(name, key, &part, nullptr),
                           (kLineAttribute + static_cast<std::uint32_t>(id)) | (watched ? kLineWatched : kLineNotWatched));
  }
  // The two groups are sorted apart, so every condition comes after every variable.
  SortByText(variables);
  SortByText(conditions);
  lines.insert(lines.end(), variables.begin(), variables.end());
  lines.insert(lines.end(), conditions.begin(), conditions.end());
  return lines;
}

void THintEditF::GoToSelectedLine(int index) {
  TObj* part = HeldPart();
  if (!part || MessageLines.empty()) return;
  // An index outside the list falls back to the header.
  if (index < 0 || index >= static_cast<int>(MessageLines.size())) index = 0;
  const std::string& text = MessageLines[static_cast<std::size_t>(index)].first;
  const int messages = static_cast<int>(part->Root->CompileErrors.size());
  ListIndex = index;
  ListIndexMoved = true;
  EquSelectionMoved = true;
  // The header keeps the caret at the selection's start and drops its length.
  if (index == 0) {
    EquSelection.Length = 0;
    Changed();
    return;
  }
  if (index <= messages) {
    TObj* owner = part->Root->CompileErrors[static_cast<std::size_t>(index - 1)].Part.Get();
    const std::size_t open = text.find('(');
    if (!owner || open == std::string::npos) return;
    const int line = std::atoi(text.c_str() + open + 1);
    const std::size_t comma = text.find(',', open);
    const int column = comma == std::string::npos ? 1 : std::atoi(text.c_str() + comma + 1);
    if (owner != part) {
      // The window follows the message's part; its next full refresh comes
      // back to this line.
      ShowPartAtLine(owner, "0" + std::to_string(index));
      return;
    }
    // A negative length means the spot is outside the memo, so the selection is reset to the
    // memo's start. The length then becomes the length of the token there, or 0 without ProgF.
    TMemoSelection at = LineSelection(EquMemoText, line, column);
    if (at.Length < 0) at = {};
    at.Length = ProgF ? ProgF->TokenLengthAt(part, SourceCharacters(EquMemoText, at.Start)) : 0;
    EquSelection = at;
    Changed();
    return;
  }
  int position = -1, length = 0;
  // An if line is found by how many "if(" lines lie above it: the third such line asks FindIfHead
  // for head 2.
  if (text.compare(0, 3, "if(") == 0) {
    int above = 0;
    for (int i = 0; i < index; ++i)
      if (MessageLines[static_cast<std::size_t>(i)].first.compare(0, 3, "if(") == 0) ++above;
    if (ProgF) position = ProgF->FindIfHead(part, above, length);
  } else if (text.find('=') != std::string::npos && ProgF) {
    // The search is given the character offset of the current selection's end.
    const int caret = SourceCharacters(EquMemoText, EquSelection.Start + EquSelection.Length);
    position = ProgF->FindNameOccurrence(part, VariableNameOf(text), caret, length);
  }
  // If nothing is found, or the line has no "=", the selection collapses to the memo's start.
  if (position < 0) {
    EquSelection = {};
  } else {
    TMemoSelection at = LineSelection(EquMemoText, position / 65536, position % 65536);
    if (at.Length < 0) at = {};
    at.Length = length;
    EquSelection = at;
  }
  Changed();
}

void THintEditF::ShowPartAtLine(TObj* part, const std::string& pending) {
  // Only a part of the held board: any other would leave the window on the
  // root with the line still pending.
  TObj* root = HeldRoot();
  if (!part || !root || !root->Contains(part)) return;
  // The pending line is set before SetTargetPart, so the refresh that shows a new part can find
  // it.
  PendingListSelection = pending;
  RunSelection().SelectAndRevealPart(part);
  SetTargetPart(part);
  // Already the shown part: no refresh came to take the pending line.
  if (!PendingListSelection.empty()) RefreshPartInfo();
}

void THintEditF::ApplyPendingListSelection() {
  // The pending line is cleared first because GoToSelectedLine can call ShowPartAtLine, which sets
  // a new pending line and then tests whether it is still set.
  const std::string pending = std::move(PendingListSelection);
  PendingListSelection.clear();
  TObj* part = HeldPart();
  if (!part) return;
  int index = -1;
  if (pending[0] == '0') {
    // For example, "03" reads as 3.
    index = std::atoi(pending.c_str());
  } else {
    // The value's own line first; an attribute's line also answers to its
    // name without the "@" (as another part names it).
    const std::size_t first = part->Root->CompileErrors.size();
    // A pending "X" takes the line "  X = 1" first and "  @X = 1" only if no such line exists.
    for (const std::string& name : {pending, "@" + pending}) {
      for (std::size_t i = first; i < MessageLines.size() && index < 0; ++i)
        if (NamesValue(MessageLines[i].first, name)) index = static_cast<int>(i);
      if (index >= 0) break;
    }
  }
  // If no line matches, the index stays at -1 and GoToSelectedLine goes to the header.
  GoToSelectedLine(index);
}

bool THintEditF::MsgListBoxKeyDown(TListKey key, int index) {
  switch (key) {
    case TListKey::Space:
    case TListKey::Enter: GoToSelectedLine(index); return true;
    case TListKey::CtrlF: ToggleFindWindow(true); return true;
    case TListKey::CtrlS: EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::PartInfoSaveBoard)); return true;
    case TListKey::Other: return false;
  }
  return false;
}

TObj* LineSubjectPart(TObj& part, std::uint32_t tag) {
  const TLineSubject subject = SubjectOf(part, tag);
  if (!subject.Valid) return nullptr;
  // A plain variable's part is the owner of its data, which can differ from the part shown.
  return subject.Variable ? subject.Variable->Owner : subject.Part;
}

void THintEditF::ToggleWatchOfSelectedLine(int index) {
  TObj* part = HeldPart();
  if (!part || index < 0 || index >= static_cast<int>(MessageLines.size())) return;
  auto& [text, tag] = MessageLines[static_cast<std::size_t>(index)];
  const TLineSubject subject = SubjectOf(*part, tag);
  if (!subject.Valid) return;
  const bool watched = Watches.Toggle(subject.Part, subject.Id, subject.Variable);
  // This window becomes the watch host while anything is watched. The host is cleared only when
  // nothing is left and it is still this window, so another host stays in place.
  if (watched)
    SetWatchHost(this);
  else if (Watches.Empty() && WatchHost() == this)
    SetWatchHost(nullptr);
  // An attribute above 30 is watched without a mark, so its line stays tagged and drawn as not
  // watched.
  const bool marked = watched && ShowsMarker(subject.Id);
  tag = (tag & ~(kLineWatched | kLineNotWatched)) | (marked ? kLineWatched : kLineNotWatched);
  // The line is edited in place, not rebuilt, and if lines keep their "i". Bumping the version
  // makes the view refill the list.
  if (text.compare(0, 2, "if") != 0 && !text.empty()) text[0] = marked ? kWatchMarker : ' ';
  ++MessageListVersion;
  Changed();
}

void THintEditF::TraceWatchedValue(const TExecDM& machine, const std::string& name, std::uint32_t key, TObj* part,
                                   TValData* variable) {
  const int id = AttributeIdOf(key);
  // Plain variables are matched by their data and attributes by part and id. Nothing is printed
  // without ProgF.
  const bool watched = id == 0 ? Watches.IsWatched(nullptr, 0, variable) : Watches.IsWatched(part, id, nullptr);
  if (!watched || !ProgF) return;
  PrintRunTrace(machine, " ( " + ProgF->GetValStr(name, key, part, variable) + " )");
}

bool THintEditF::BeginVariableDrag(int index) {
  TObj* part = HeldPart();
  // Every call resets the record with the held part, so even a refused drag leaves a record for
  // that part.
  DragRecord = TVariableDragRecord{};
  DragRecord.Part = part;
  if (!part || index < 0 || index >= static_cast<int>(MessageLines.size())) return false;
  const auto& [text, tag] = MessageLines[static_cast<std::size_t>(index)];
  const TLineSubject subject = SubjectOf(*part, tag);
  // Header, message and if lines start no drag, and neither does a line without "=".
  if (!subject.Valid || text.compare(0, 2, "if") == 0 || text.find('=') == std::string::npos) return false;
  const std::string name = VariableNameOf(text);
  const std::size_t at = name.rfind('@');
  if (subject.Entry && subject.Id == 0) {
    const TValData* variable = subject.Variable;
    DragRecord.ReferenceText = subject.Entry->Name;
    DragRecord.Variable = variable;
    DragRecord.Part = variable ? variable->Owner : nullptr;
    if (variable) {
      DragRecord.Type = variable->Type;
      // The dim count is taken as its size and capped at 4: -3 gives 3 and 6 gives 4.
      DragRecord.DimCount = std::min(std::abs(static_cast<int>(variable->DimCount)), 4);
      DragRecord.Dims = variable->Dims;
    }
  } else {
    // An attribute carries its name from the last "@" on: "lamp@X" gives "@X", and a name without
    // "@" is carried whole.
    DragRecord.ReferenceText = at == std::string::npos ? name : name.substr(at);
    // An attribute others read has no entry, so it goes as the system attribute of the held part.
    DragRecord.AttributeId = subject.Entry ? subject.Id : TVariableDragRecord::kSystemAttribute;
    DragRecord.Part = subject.Entry ? subject.Part : part;
    // A bare "@" names no part, so the final check refuses the drag.
    if (DragRecord.ReferenceText == "@") DragRecord.Part = TObjRef();
  }
  // A table's data goes as its grid.
  TObj* about = DragRecord.Part.Get();
  std::int32_t columns = 0, rows = 0;
  // A table's "@D" goes as a two-dimensional grid of columns by rows when its type data provides
  // one.
  if (DragRecord.ReferenceText == "@D" && about && about->Kind == kKindTable && about->TypeData &&
      about->TypeData->DataGrid(columns, rows)) {
    DragRecord.Type = TVariableDragRecord::kTableData;
    DragRecord.DimCount = 2;
    DragRecord.Dims = {columns, rows, 0, 0};
  }
  return !DragRecord.ReferenceText.empty() && DragRecord.Part;
}
