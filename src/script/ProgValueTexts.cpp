// The lines of the part information window: each variable-list entry or
// attribute that others read, named as a statement writes it, with its
// readers, its connectors and its value.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "core/TextRules.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/TypeData.h"
#include "model/ValData.h"
#include "script/Prog.h"

namespace {

// Byte length of the whole line, not of the list alone, after which AppendList stops adding
// elements.
constexpr std::size_t kListLimit = 256;

// Used for text values, table cells and page names alike, so every shown text is escaped the same
// way.
std::string Quoted(const std::string& text) { return "\"" + EscapeText(text) + "\""; }

// Appends the elements joined by " ,"; once the line passes 256 bytes the
// rest is left out behind ",,,". A real gets its point only while the line
// has none yet.
template <class Element>
void AppendList(std::string& line, std::int32_t count, Element element) {
  // The limit is tested only after an element and its separator are added, so the line can run one
  // element past 256 bytes, and the mark comes out as " ,,,,". The last element never gets the
  // mark.
  for (std::int32_t i = 0; i < count; ++i) {
    line += element(i, line);
    if (i + 1 < count) line += " ,";
    if (line.size() > kListLimit && i + 1 < count) {
      line += ",,,";
      return;
    }
  }
}

// The point test looks at the whole line, including the name and earlier elements. So for 1 and 2
// after "a = " the line becomes "a = 1. ,2". A name that holds a point suppresses it for every
// element.
std::string ListRealText(double value, const std::string& line) {
  std::string text = NumberText(value);
  if (line.find('.') == std::string::npos && text.find('.') == std::string::npos) text += '.';
  return text;
}

// An index past the stored values shows 0, an empty text or 0.0 rather than failing. Any type
// other than integer or text is shown as a real.
std::string ElementText(const TValData& v, const TValues& values, std::int32_t i, const std::string& line) {
  const auto n = static_cast<std::size_t>(i);
  switch (v.Type) {
    case kValueInteger:
      return n < values.Integers.size() ? std::to_string(values.Integers[n]) : "0";
    case kValueText:
      return Quoted(n < values.Texts.size() ? values.Texts[n] : std::string());
    default:
      return ListRealText(n < values.Reals.size() ? values.Reals[n] : 0.0, line);
  }
}

// The variables linked through the connector, other than the one shown.
void CollectLinked(const TConnector* from, const TValData* shown, std::vector<const TConnector*>& visited,
                   std::vector<std::string>& names) {
  // Walks the links depth-first. The caller seeds `visited` with the starting connector, and every
  // connector reached is added, so cycles end. The walk goes on through connectors bound to the
  // shown variable or lacking an owner; it only leaves their names out.
  for (const TConnector* other : from->Links) {
    if (!other || std::find(visited.begin(), visited.end(), other) != visited.end()) continue;
    visited.push_back(other);
    const TValData* bound = other->BoundVariable();
    if (bound && bound != shown && other->Owner)
      names.push_back("@" + other->Owner->Name + "@" + other->BoundVariableName());
    CollectLinked(other, shown, visited, names);
  }
}

}  // namespace

// A whole number still shows as a real, so 3 gives "3.".
std::string TProgF::RealText(double value) {
  std::string text = NumberText(value);
  if (text.find('.') == std::string::npos) text += '.';
  return text;
}

// With a nonzero id it asks whether `other` reads that attribute of `part` through a named entry.
// With id 0 it asks whether `other` has any entry for `variable`, and `part` itself never counts.
bool TProgF::Reads(const TObj* part, int id, const TValData* variable, const TObj* other) const {
  if (!other) return false;
  for (const TVariableEntry& entry : other->Variables) {
    if (id != 0) {
      if (KeyAttributeId(entry.Key) == id && entry.Referenced.Get() == part && (entry.Key & kKeyNamed)) return true;
    } else if (variable && entry.Variable() == variable && other != part) {
      return true;
    }
  }
  return false;
}

// Items come in a fixed order: the parent as "@@", siblings as "@name", children as bare names,
// then one item per connector. All items are joined by commas.
std::string TProgF::ReadersText(TObj* part, int id, const TValData* variable) const {
  std::vector<std::string> items;
  if (TObj* parent = part->Parent) {
    if (Reads(part, id, variable, parent)) items.push_back("@@");
    for (const TObj* sibling : parent->Children)
      if (sibling != part && Reads(part, id, variable, sibling)) items.push_back("@" + sibling->Name);
  }
  for (const TObj* child : part->Children)
    if (Reads(part, id, variable, child)) items.push_back(child->Name);
  if (variable && variable->FirstConnector != -1) {
    auto* shown = const_cast<TValData*>(variable);
    const auto first = static_cast<std::size_t>(variable->FirstConnector);
    // A stale index is written back as -1 on the variable itself, so later calls skip the
    // connector search.
    if (variable->FirstConnector < 0 || first >= part->Connectors.size()) {
      shown->FirstConnector = -1;
    } else {
      // Lists the connectors from the first one onward that share its variable-list index. The Y
      // coordinate is shown negated, and both coordinates are clamped to the int32 range.
      const std::int32_t entry = part->Connectors[first]->VarIndex;
      for (std::size_t i = first; i < part->Connectors.size(); ++i) {
        const TConnector* c = part->Connectors[i].get();
        if (!c || c->VarIndex != entry) continue;
        std::string item = "(ｺﾈｸﾀ" + std::to_string(i) + "(" + std::to_string(ClampToInt32(c->X)) + "," +
                           std::to_string(ClampToInt32(-c->Y)) + ")";
        std::vector<const TConnector*> visited{c};
        std::vector<std::string> names;
        CollectLinked(c, variable, visited, names);
        for (std::size_t k = 0; k < names.size(); ++k) item += (k ? "," : "") + names[k];
        items.push_back(item + ")");
      }
    }
  }
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + items[i];
  return text;
}

// The parent is searched first, then the siblings in order, then the children. The first named
// entry that reads this attribute of `part` wins, and an empty result means no one names it.
std::string TProgF::ReferencedAttributeName(const TObj* part, int id) const {
  const auto nameIn = [part, id](const TObj* other) -> std::string {
    if (!other) return {};
    for (const TVariableEntry& entry : other->Variables)
      if ((entry.Key & kKeyNamed) && KeyAttributeId(entry.Key) == id && entry.Referenced.Get() == part) return entry.Name;
    return {};
  };
  if (std::string name = nameIn(part->Parent); !name.empty()) return name;
  if (part->Parent)
    for (const TObj* sibling : part->Parent->Children)
      if (sibling != part)
        if (std::string name = nameIn(sibling); !name.empty()) return name;
  for (const TObj* child : part->Children)
    if (std::string name = nameIn(child); !name.empty()) return name;
  return {};
}

// A nonzero attribute id takes the attribute branch; otherwise `boundVariable` is shown. The
// relation picks the written prefix. Only a part's own attribute or variable gets its readers
// listed.
std::string TProgF::GetValStr(const std::string& name, std::uint32_t key, TObj* boundPart, const TValData* boundVariable) {
  const int id = KeyAttributeId(key);
  const int relation = KeyRelation(key);
  if (id != 0) {
    TObj* p = boundPart;
    if (!p) return name + " = ???";
    std::string line, readers;
    if (relation == kRelationChild) line = p->Name + "@";
    else if (relation == kRelationParent) line = "@@";
    else if (relation == kRelationSibling) line = "@" + p->Name + "@";
    else {
      line = "@";
      readers = ReadersText(p, id, nullptr);
    }
    std::int32_t columns = 0, rows = 0;
    // Attribute 14 of a table whose grid can be read is headed "D[columns][rows]:cells" in place
    // of its name.
    const bool table = id == 14 && p->Kind == kKindTable && p->TypeData;
    if (table && p->TypeData->DataGrid(columns, rows)) {
      const std::vector<std::string>* cells = p->TypeData->DataCells();
      line += "D[" + std::to_string(columns) + "][" + std::to_string(rows) + "]:" +
              std::to_string(cells ? cells->size() : 0);
    } else {
      line += name;
    }
    line += readers.empty() ? " = " : " <" + readers + "> = ";
    // Reals always carry a point through RealText. Integers are shown in decimal, and an id with
    // no case here shows "...".
    switch (id) {
      case 1: line += RealText(p->PagePos); break;
      case 2: line += RealText(p->X); break;
      case 3: line += RealText(p->Y); break;
      case 5: line += RealText(p->Angle); break;
      case 6: line += RealText(p->ScaleX); break;
      case 8: line += RealText(p->ScaleY); break;
      case 4: line += std::to_string(p->Alpha); break;
      case 7: line += std::to_string(p->Width); break;
      case 9: line += std::to_string(p->Height); break;
      case 10: line += Quoted(p->Text); break;
      case 11: line += std::to_string(p->PageCount()); break;
      case 12: line += "?"; break;
      case 13: line += std::to_string(p->GetNameNumber()); break;
      case 14:
        if (const std::vector<std::string>* cells = table ? p->TypeData->DataCells() : nullptr)
          AppendList(line, static_cast<std::int32_t>(cells->size()),
                     [cells](std::int32_t i, const std::string&) { return Quoted((*cells)[static_cast<std::size_t>(i)]); });
        break;
      case 15: line += Quoted(p->GetPageName(p->CurPage)); break;
      case 36: line += p->AnimRunning ? "1" : "0"; break;
      default: line += "..."; break;
    }
    // Ids below 30, and 36 and 43, are tagged as system variables; all other ids are tagged as
    // part functions.
    line += id < 30 || id == 36 || id == 43 ? " (ｼｽﾃﾑ変数)" : " (部品関数)";
    return line;
  }
  const TValData* v = boundVariable;
  // Three question marks mean no variable was bound, and four mean the variable has no owning
  // part.
  if (!v) return name + " = ???";
  TObj* owner = v->Owner;
  if (!owner) return name + " = ????";
  std::string line, readers;
  if (relation == kRelationChild) line = owner->Name + "@" + name;
  else if (relation == kRelationParent) line = "@@" + name;
  else if (relation == kRelationSibling) line = "@" + owner->Name + "@" + name;
  else {
    line = name;
    readers = ReadersText(owner, 0, v);
  }
  // At most four dimensions are written, whatever the sign of DimCount.
  for (int d = 0; d < std::min<int>(std::abs(v->DimCount), 4); ++d) line += "[" + std::to_string(v->Dims[static_cast<std::size_t>(d)]) + "]";
  if (!readers.empty()) line += " <" + readers + ">";
  line += " = ";
  AppendList(line, v->Count, [v](std::int32_t i, const std::string& so) { return ElementText(*v, v->Values, i, so); });
  // Pending values follow in parentheses. Each element comes from PendingValues where it is
  // marked, otherwise from the current values. The limit and the point test both see the whole
  // line, so after a long value list the pending list may stop after its first element.
  if (v->Pending) {
    line += " (";
    AppendList(line, v->Count, [v](std::int32_t i, const std::string& so) {
      const auto n = static_cast<std::size_t>(i);
      const bool marked = n < v->PendingMarks.size() && v->PendingMarks[n];
      return ElementText(*v, marked ? v->PendingValues : v->Values, i, so);
    });
    line += ")";
  }
  return line;
}
