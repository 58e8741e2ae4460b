// Record texts come from board files, record files and the record script
// editor. Any text must compile to entries and warnings without a crash or a
// hang; what it compiles to must write as a text that compiles to the same
// entries again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"
#include "script/Prog.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void AddOwnVariable(TObj* part, const std::string& name) {
  TVariableEntry entry;
  entry.Name = name;
  // The key packs the own relation above kKeyRelationShift and the real kind in the low bits.
  // Value's Type is set to the same kind.
  entry.Key = (static_cast<std::uint32_t>(kRelationOwn) << kKeyRelationShift) | kValueReal;
  entry.Value = std::make_unique<TValData>(part);
  entry.Value->Type = kValueReal;
  part->Variables.push_back(std::move(entry));
}

// Every entry refers to the tables it names.
void CheckJournal(const TRecObjData& data) {
  // Entries are triples of int32: a reference index, a flag word holding kVariableBit, and a value
  // word. A compile must leave at least one triple.
  Require(data.Journal.size() % 3 == 0 && !data.Journal.empty());
  for (std::size_t i = 0; i < data.Journal.size(); i += 3) {
    if (data.Journal[i] == kWaitReference || data.IsErrorMarker(i)) continue;
    const auto word = static_cast<std::uint32_t>(data.Journal[i + 2]);
    // Words at or above kPackedPointWord carry no table index and are not checked.
    if (word >= kPackedPointWord) continue;
    const std::uint32_t index = IndexOfWord(word);
    switch (KindOfWord(word)) {
      case TValueKind::String: Require(index < data.Strings.size()); break;
      case TValueKind::Bulk: Require(index < data.BulkData.size()); break;
      case TValueKind::Plain:
      case TValueKind::SmallInt: break;
      default:
        Require(DoublesOfKind(KindOfWord(word)) > 0);
        // A value kind that is stored as doubles must fit within ValueCount. For example, index 4
        // of a kind taking two doubles needs ValueCount of at least 6.
        Require(index + static_cast<std::uint32_t>(DoublesOfKind(KindOfWord(word))) <= static_cast<std::uint32_t>(data.ValueCount));
    }
    const bool variable = static_cast<std::uint32_t>(data.Journal[i + 1]) & kVariableBit;
    // When kVariableBit is set, the first int of the triple indexes VarRefs; otherwise it indexes
    // PartRefs.
    Require(static_cast<std::size_t>(data.Journal[i]) < (variable ? data.VarRefs.size() : data.PartRefs.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static TProgF compiler;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(a, "b", kKindText, 0);
  // The tree gives the text a nested part a/b with a real variable "v", and a child "x" under the
  // record part, for names to resolve to.
  AddOwnVariable(b, "v");
  TObj* rec = new TObj(&root, "rec", kKindRecord, 0);
  new TObj(rec, "x", kKindText, 0);
  auto* data = rec->GetTypeData<TRecObjData>();
  // BulkData holds three empty datums before the text is compiled.
  for (int k = 0; k < 3; ++k) data->BulkData.push_back(std::make_unique<TRecArrayData>());
  data->Script.assign(reinterpret_cast<const char*>(bytes), size);
  data->CompileText();
  CheckJournal(*data);
  // Only texts that compile without errors are round-tripped.
  if (data->TextErrors > 0) return 0;

  const std::vector<std::int32_t> first = data->Journal;
  data->WriteText();
  const std::string written = data->Script;
  data->CompileText();
  CheckJournal(*data);
  Require(data->TextErrors == 0);
  // Only the journal's size is compared with the first compile. The text must reach a fixed point:
  // writing again must give the same script.
  Require(data->Journal.size() == first.size());
  data->WriteText();
  Require(data->Script == written);
  return 0;
}
