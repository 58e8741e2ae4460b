// The compile driver: the phases of one part's compile in their fixed order,
// and the triggers that make a change rerun exactly the statements that read
// what changed.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Clock.h"
#include "model/Obj.h"
#include "model/RunState.h"
#include "script/Code.h"
#include "model/EquationData.h"
#include "script/ExecDM.h"
#include "script/Prog.h"
#include "script/RunControl.h"
#include "script/RunStatements.h"
#include "model/ValData.h"

namespace {

// A part whose name, or an ancestor's, begins with "*" registers no triggers.
bool IsSilent(const TObj* part) {
  for (const TObj* p = part; p; p = p->Parent)
    if (!p->Name.empty() && p->Name[0] == '*') return true;
  return false;
}

// The parts from the root down to the part.
void LineageInto(const TObj* part, std::vector<const TObj*>& chain) {
  chain.clear();
  for (const TObj* p = part; p; p = p->Parent) chain.push_back(p);
  std::reverse(chain.begin(), chain.end());
}

// Whether other parts come after one part in a pre-order walk of its tree.
// A part read by many others is compared with every reader as each of them
// registers, walking back from the end of a list in tree order: the places of
// siblings are learnt from the end of their parent's child list as far as the
// walk needs them, never by a search of the whole list per comparison.
class TTreeOrder {
 public:
  explicit TTreeOrder(const TObj* part) { LineageInto(part, Lineage); }

  bool After(const TObj* a) {
    if (!a || Lineage.empty() || a == Lineage.back()) return false;
    LineageInto(a, Chain);
    if (Chain.front() != Lineage.front()) return false;  // another board
    std::size_t k = 0;
    while (k < Chain.size() && k < Lineage.size() && Chain[k] == Lineage[k]) ++k;
    if (k == Lineage.size()) return true;  // a lies inside the part
    if (k == Chain.size()) return false;   // a holds the part
    return PlaceOf(Chain[k]) > PlaceOf(Lineage[k]);
  }

 private:
  // The child's index among its parent's children; a child its parent no
  // longer lists counts as the last.
  std::size_t PlaceOf(const TObj* child) {
    if (const auto found = Places.find(child); found != Places.end()) return found->second;
    const TObj* parent = child->Parent;
    auto scan = std::find_if(Scans.begin(), Scans.end(), [parent](const TScan& s) { return s.Parent == parent; });
    if (scan == Scans.end()) scan = Scans.insert(Scans.end(), {parent, parent->Children.size()});
    while (scan->Unread > 0) {
      const std::size_t i = --scan->Unread;
      Places.insert_or_assign(parent->Children[i], i);
      if (parent->Children[i] == child) return i;
    }
    return parent->Children.size();
  }

  struct TScan {
    const TObj* Parent;
    std::size_t Unread;  // children before this index are not placed yet
  };
  std::vector<const TObj*> Lineage, Chain;
  std::vector<TScan> Scans;
  std::unordered_map<const TObj*, std::size_t> Places;
};

// Inserts after the last entry whose part does not come after the part, so
// that the list stays in tree order and one part's entries in registration order.
// Answers the index the entry took.
template <class List, class PartOf>
std::size_t InsertInTreeOrder(List& list, typename List::value_type entry, TTreeOrder& order, PartOf partOf) {
  auto it = list.end();
  while (it != list.begin() && order.After(partOf(*std::prev(it)))) --it;
  const auto inserted = list.insert(it, std::move(entry));
  return static_cast<std::size_t>(inserted - list.begin());
}

// The running board's clock lists index its root's event table: they follow
// every entry put in or taken out while the board runs.
bool ClockListsFollow(const TObj* holder) { return RunInProgress() && holder == RunControl().GetRunRoot(); }

// Takes the part's entries out of the holder's event table.
void RemoveEntriesOf(TObj* holder, const TObj* part) {
  std::vector<TEventEntry>& table = holder->EventTable;
  const bool follow = ClockListsFollow(holder);
  for (std::size_t i = table.size(); i-- > 0;) {
    if (table[i].Handler != part) continue;
    if (follow) RunStatements().RemoveEventEntry(static_cast<int>(i));
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The variable an entry binds, none when its owner is gone.
TValData* BoundVariable(const TVariableEntry& entry) {
  if (entry.Value) return entry.Value.get();
  return entry.Referenced ? entry.ForeignValue : nullptr;
}

std::string TimeOfDayText() {
  const int seconds = MillisecondsOfDay() / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
  return text;
}

// The parts whose compile is under way on this thread, outermost first. A
// compile that lets a variable go compiles the parts that read it, and those
// may let go of one the first part reads: without this, two such parts would
// compile each other until the stack ran out.
std::vector<const TObj*>& CompilesUnderWay() {
  thread_local std::vector<const TObj*> chain;
  return chain;
}

// The parts asked to compile while their compile was under way.
std::vector<const TObj*>& CompilesAskedAgain() {
  thread_local std::vector<const TObj*> parts;
  return parts;
}

// Rounds a part compiles at most when parts around it keep asking again.
constexpr int kCompileRounds = 4;

struct TCompileUnderWay {
  explicit TCompileUnderWay(const TObj* part) { CompilesUnderWay().push_back(part); }
  ~TCompileUnderWay() { CompilesUnderWay().pop_back(); }
  TCompileUnderWay(const TCompileUnderWay&) = delete;
  TCompileUnderWay& operator=(const TCompileUnderWay&) = delete;
};

}  // namespace

void TProgF::CompilePart(TObj* part, bool run) {
  auto& again = CompilesAskedAgain();
  const auto& chain = CompilesUnderWay();
  if (std::find(chain.begin(), chain.end(), part) != chain.end()) {
    // Its compile further out runs again once it is done.
    if (std::find(again.begin(), again.end(), part) == again.end()) again.push_back(part);
    return;
  }
  const TObjRef alive(part);
  const auto once = [&] {
    ++Compiles;
    ErrorFlag = false;
    CompileTime = TimeOfDayText();
    ClearPartMessages(part, false);
    UnregisterTriggers(part);
    try {
      TTokenList tokens;
      Tokenize(part, tokens, nullptr, "");
      CheckTokenSequence(part, tokens, true);
      std::vector<std::string> ifConditionNames;
      CollectIfConditionNames(part, tokens, ifConditionNames);
      std::vector<TValData*> released;
      DeclareVariables(part, tokens, ifConditionNames, &released);

      part->Code.clear();
      part->Constants.clear();
      part->StringPool.clear();
      part->Equations.clear();
      const bool blank = std::none_of(part->Source.begin(), part->Source.end(),
                                      [](char c) { return static_cast<unsigned char>(c) > 32; });
      if (!ErrorFlag && !blank) CompileStatements(part, tokens);

      // Variables no statement reads still name the part as their reader.
      for (std::size_t k = 0; k < part->Variables.size(); ++k) {
        const std::uint32_t key = part->Variables[k].Key;
        if (!(key & kKeyRegistered) && !(key & kKeyKeep)) RegisterTriggers({static_cast<int>(2 * k)}, part, -1);
      }
      // Now that the part's reads are registered again, a variable made for
      // one of the references it dropped is unused when nothing else reads it.
      if (!released.empty()) DropUnusedImplicitVariablesAround(part, &released);
      if (!alive) return;
      if (!ErrorFlag && run && !part->Code.empty()) RunPartCode(part, false);
    } catch (...) {
      // A compile that broke off must not look like a success, nor leave a
      // half-built statement or registrations of it behind.
      ErrorFlag = true;
      if (!alive) return;
      UnregisterTriggers(part);
      part->Code.clear();
      part->Constants.clear();
      part->StringPool.clear();
      part->Equations.clear();
      try {
        AddCompileError(part, 0, "不明なエラーが発生しました。");
      } catch (...) {
      }
    }
    if (alive && part->TypeData) part->TypeData->ApplyDeviceVariables();
  };
  for (int round = 0; round < kCompileRounds && alive; ++round) {
    {
      const TCompileUnderWay underWay(part);
      once();
    }
    const auto asked = std::find(again.begin(), again.end(), part);
    if (asked == again.end()) break;
    again.erase(asked);
  }
  // Parts that keep letting go of each other's variables settle no further.
  std::erase(again, part);
}

void TProgF::UnregisterTriggers(TObj* part) {
  for (const TVariableEntry& entry : part->Variables) UnregisterEntry(part, entry);
}

void TProgF::UnregisterEntry(TObj* part, const TVariableEntry& entry) {
  if (KeyAttributeId(entry.Key) != 0) {
    TObj* bound = entry.Referenced.Get();
    if (!bound) return;
    RemoveEntriesOf(bound, part);
    if (bound->Root != bound) RemoveEntriesOf(bound->Root, part);
  } else if (TValData* variable = BoundVariable(entry)) {
    std::erase_if(variable->Dependants, [part](const auto& pair) { return pair.first == part; });
  }
}

void TProgF::RegisterTriggers(const std::vector<int>& reads, TObj* part, int position) {
  if (IsSilent(part)) return;
  TTreeOrder order(part);
  for (int v : reads) {
    if (v < 0 || static_cast<std::size_t>(v / 2) >= part->Variables.size()) continue;
    TVariableEntry& entry = part->Variables[static_cast<std::size_t>(v / 2)];
    entry.Key |= kKeyRegistered;
    const int id = KeyAttributeId(entry.Key);
    if (id == 0) {
      if (TValData* variable = BoundVariable(entry))
        InsertInTreeOrder(variable->Dependants, {TObjRef(part), position}, order,
                          [](const auto& pair) { return pair.first.Get(); });
      continue;
    }
    if (id == kSysRepeat) continue;
    TObj* bound = entry.Referenced.Get();
    if (!bound) continue;
    TObj* holder = id >= kSysMouseX && id <= kSysNowDate ? bound->Root : bound;
    const std::size_t at = InsertInTreeOrder(holder->EventTable, TEventEntry{id, TObjRef(part), position}, order,
                                             [](const TEventEntry& e) { return e.Handler.Get(); });
    if (ClockListsFollow(holder)) RunStatements().InsertEventEntry(static_cast<int>(at), id);
  }
}

void TProgF::RunPartCode(TObj* part, bool withDescendants) {
  const TObjRef alive(part);
  if (withDescendants) {
    for (std::size_t k = 0; k < part->Children.size() && !ErrorFlag; ++k) {
      RunPartCode(part->Children[k], true);
      if (!alive) return;
    }
  }
  if (!ExecDM) return;
  std::size_t position = 0;
  while (!ErrorFlag && alive && position + 1 < part->Code.size()) {
    const std::uint32_t length = StatementStep(part->Code[position + 1]);
    if (length < 2) break;
    ExecDM->Run(part, static_cast<int>(position), nullptr, kCauseCompiled);
    position += length;
  }
}
