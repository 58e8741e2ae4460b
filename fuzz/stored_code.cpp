// Random bytes as the compiled form of a part read from a board: a few
// variable entries of every binding kind, pools, equation records and code
// words. Whatever validates must run; whatever does not is never run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "platform/ClockSource.h"
#include "script/Code.h"
#include "model/EquationData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "model/ValData.h"

namespace {

class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : Data(data), Size(size) {}
  bool Empty() const { return At >= Size; }
  uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  int32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(w);
  }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
};

void AddOwnVariable(TObj* part, const std::string& name, std::uint8_t type) {
  TVariableEntry entry;
  entry.Name = name;
  entry.Key = (kRelationOwn << kKeyRelationShift) | type;
  entry.Value = std::make_unique<TValData>(part);
  entry.Value->ChangeType(type % 3);
  entry.Value->SetDimensionCount(-1);
  part->Variables.push_back(std::move(entry));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A clock that runs a second per reading, so that the run-time limit ends
  // long repetitions (a range over millions of elements) at once.
  static int now = 0;
  SetClockSource([] { return now = (now + 1000) % 86400000; });
  TBytes in(data, size);
  TObj root(nullptr, "", kKindControl, 0);
  TObj* part = new TObj(&root, "p", kKindText, 0);
  TObj* child = new TObj(part, "c", kKindText, 0);
  AddOwnVariable(child, "v", kValueReal);

  const int variables = in.Byte() % 8;
  for (int i = 0; i < variables; ++i) {
    const uint8_t kind = in.Byte();
    const std::string name = "n" + std::to_string(i);
    switch (kind % 4) {
      case 0:
        AddOwnVariable(part, name, kind / 4 % 3);
        break;
      case 1: {  // an attribute of the part itself
        TVariableEntry entry;
        entry.Name = name;
        entry.Key = (kRelationSelf << kKeyRelationShift) | (static_cast<uint32_t>(kind / 4 % 45) << kKeyIdShift) | 9;
        entry.Referenced = part;
        part->Variables.push_back(std::move(entry));
        break;
      }
      case 2: {  // the child as a part or one of its attributes
        TVariableEntry entry;
        entry.Name = name;
        entry.Text = "c";
        entry.Key = (kRelationChild << kKeyRelationShift) | (static_cast<uint32_t>(kind / 4 % 45) << kKeyIdShift) | 9;
        entry.Referenced = child;
        part->Variables.push_back(std::move(entry));
        break;
      }
      default: {  // the child's variable
        TVariableEntry entry;
        entry.Name = "v";
        entry.Text = "c";
        entry.Key = (static_cast<uint32_t>(kind / 4 % 6) << kKeyRelationShift);
        entry.ForeignValue = child->Variables.front().Value.get();
        entry.Referenced = child;
        part->Variables.push_back(std::move(entry));
        break;
      }
    }
  }
  const int constants = in.Byte() % 4;
  for (int i = 0; i < constants; ++i) part->Constants.push_back(in.Word() / 7.0);
  const int strings = in.Byte() % 4;
  for (int i = 0; i < strings; ++i) part->StringPool.push_back(std::string(in.Byte() % 5, 'a'));
  const int equations = in.Byte() % 3;
  for (int i = 0; i < equations; ++i) {
    auto equation = std::make_unique<TEquationData>(part);
    equation->Statement = in.Byte();
    const int terms = in.Byte() % 3;
    for (int t = 0; t < terms; ++t) equation->Terms.push_back(in.Byte() % 16);
    equation->Coefficients.assign(in.Byte() % 5, 0.0);
    part->Equations.push_back(std::move(equation));
  }
  while (!in.Empty() && part->Code.size() < 4096) part->Code.push_back(in.Word());

  ClearStatementRunState(*part);
  if (ValidateCompiledForm(*part).empty()) {
    TPrintF print;
    TExecDM machine;
    for (std::size_t s = 0; s < part->Code.size(); s += StatementStep(part->Code[s + 1]))
      machine.Run(part, static_cast<int>(s), nullptr, 200);
  }
  return 0;
}
