// Conditions, jumps, user function calls and equation coefficients.

#include <cstdint>
#include <vector>

#include "model/Obj.h"
#include "script/Code.h"
#include "model/EquationData.h"
#include "script/EquationSolver.h"
#include "script/ExecDM.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

namespace {

constexpr std::uint32_t kConditionVariableMask = 0xFFFF;

// Element at the repetition index, the last one once the index passes it.
std::int32_t ConditionElement(const TValData& variable, int index) {
  const std::int32_t last = variable.Count - 1;
  // For example, with Count 3, index 5 reads element 2.
  return variable.IntegerAt(index < last ? index : last);
}

}  // namespace

// Pops as many values as the equation has coefficients and hands them to SolvePartEquations. The
// filling runs backwards, so with three coefficients and a stack ending a b c, values is [a, b,
// c].
void TExecDM::StoreCoefficients() {
  const std::int32_t e = Operand();
  if (e < 0 || static_cast<std::size_t>(e) >= CurrentPart->Equations.size())
    throw TRunFault("equation index out of range");
  TEquationData* equation = CurrentPart->Equations[static_cast<std::size_t>(e)].get();
  const std::size_t c = equation->Coefficients.size();
  // Refuses to pop below the run's base.
  if (c > static_cast<std::size_t>(StackTop - RunBase)) throw TRunFault("value stack underflow");
  std::vector<double> values(c);
  for (std::size_t i = c; i-- > 0;) values[i] = RealOf(PopValue());
  SolvePartEquations(equation, &values);
}

// True when any condition word disagrees with its variable: a word with kElseBranchBit fails on a
// nonzero element, and a word without it fails on zero. Variables that are missing or empty are
// skipped.
bool TExecDM::ConditionFails() {
  const std::int32_t k = Operand();
  bool fails = false;
  // Every word is read, also once the answer is known: each one may raise the
  // repetitions of the statement.
  for (std::int32_t i = 0; i < k; ++i) {
    const auto word = static_cast<std::uint32_t>(Operand());
    const TValData* variable = Variable(static_cast<int>(word & kConditionVariableMask));
    if (!variable || variable->Count < 1) continue;
    if (variable->Count > 1 && RepeatCount < variable->Count) RepeatCount = variable->Count;
    const bool taken = ConditionElement(*variable, RepetitionIndex) != 0;
    if ((word & kElseBranchBit) ? taken : !taken) fails = true;
  }
  return fails;
}

// Writes the truth of the slot just above the stack top into element RepetitionIndex of the
// condition variable, resizing the variable first.
void TExecDM::StoreCondition() {
  const int v = static_cast<int>(static_cast<std::uint32_t>(Operand()) & kConditionVariableMask);
  TVariableEntry* entry = Entry(v);
  TValData* variable = Variable(v);
  if (!entry || !variable) return;
  // The drop before this opcode left the condition just above the top.
  if (StackTop >= kSlotCount) throw TRunFault("value stack overflow");
  // A slot tagged above text, such as a reference, is resolved before its truth is read.
  if (Slots[static_cast<std::size_t>(StackTop)].Tag > kSlotText) LoadReference();
  const bool truth = IsTrue(Slots[static_cast<std::size_t>(StackTop)]);

  // Resizes unless the sizes agree. A statement that sets no repetitions (RepeatCount 0) keeps a
  // one-element variable. For example, RepeatCount 4 with Count 1 gives dimensions {4,1,1,1}, and
  // RepeatCount 0 with Count 3 gives {1,1,1,1}.
  if (RepeatCount != variable->Count && (RepeatCount != 0 || variable->Count != 1)) {
    variable->SetDimensionCount(1);
    variable->SetDimensions({std::max(RepeatCount, 1), 1, 1, 1}, this);
    variable->ChangeFlags |= kChangeImmediate;
  }
  if (RepetitionIndex >= variable->Count) return;
  // The entry is marked changed only when StoreInteger reports a stored change.
  if (variable->StoreInteger(variable->Values, RepetitionIndex, truth ? 1 : 0)) entry->Key |= kKeyChanged;
}

// The offset is taken from Pc after the operands are read. The sum is formed in 64 bits, and the
// target must lie in [Statement, CodeSize).
void TExecDM::JumpBy(std::int32_t count) {
  const std::int64_t target = static_cast<std::int64_t>(Pc) + count;
  if (target < Statement || target >= CodeSize) throw TRunFault("jump outside the statement");
  Pc = static_cast<int>(target);
}

void TExecDM::JumpIfFalse() {
  const std::int32_t count = Operand();
  // The condition is popped whether or not the jump is taken.
  if (!IsTrue(PopValue())) JumpBy(count);
}

void TExecDM::Jump() { JumpBy(Operand()); }

// The operands are the function variable, the argument count n, then n parameter variable numbers.
void TExecDM::CallFunction() {
  const std::int32_t f = Operand();
  const std::int32_t n = Operand();
  if (n < 0 || n > StackTop - RunBase) throw TRunFault("value stack underflow");
  std::vector<std::int32_t> parameters;
  for (std::int32_t i = 0; i < n; ++i) parameters.push_back(Operand());
  // A call outside any repetition counts as one repetition.
  if (RepeatCount == 0) RepeatCount = 1;

  std::vector<TValData*> changed(static_cast<std::size_t>(n), nullptr);
  // Arguments are popped last first, so parameter i receives the i-th pushed value, stored into
  // every one of its elements.
  for (std::int32_t i = n - 1; i >= 0; --i) {
    const TSlot& value = PopValue();
    TValData* parameter = Variable(parameters[static_cast<std::size_t>(i)]);
    if (!parameter) continue;
    if ((value.Tag == kSlotText) != (parameter->Type == kValueText))
      parameter->ChangeType(value.Tag == kSlotText ? std::uint8_t{kValueText} : value.Tag);
    bool differs = false;
    for (std::int32_t k = 0; k < parameter->Count; ++k) {
      if (value.Tag == kSlotReal)
        differs = parameter->StoreReal(parameter->Values, k, value.Real) || differs;
      else if (value.Tag == kSlotInteger)
        differs = parameter->StoreInteger(parameter->Values, k, value.Integer) || differs;
      else
        differs = parameter->StoreText(parameter->Values, k, value.Text) || differs;
    }
    if (differs) changed[static_cast<std::size_t>(i)] = parameter;
  }
  // Notifications come only after every argument has been stored.
  for (TValData* parameter : changed)
    if (parameter) parameter->NotifyChanged(kCauseParameter);
  if (TValData* function = Variable(f)) function->NotifyChanged(kCauseFunction);

  // The call's value is the function variable as its statements left it.
  PushReference(f, 0);
  // Pops the reference pushed just above, then raises the top again so that slot remains the top
  // entry.
  PopValue();
  ++StackTop;
}

// Renders a statement's condition prefix as text such as "if(a&&!b){". The prefix opcode sits at
// statement+2 and the word count at statement+3, with the words after it. Returns empty when there
// is no prefix.
std::string TExecDM::ConditionText(const TObj* part, int statement) const {
  const std::vector<std::int32_t>& code = part->Code;
  const auto at = [&code](std::int64_t i) { return i >= 0 && static_cast<std::size_t>(i) < code.size(); };
  if (!at(statement + 3) || code[static_cast<std::size_t>(statement) + 2] != kOpConditionPrefix) return "";
  const std::int64_t k = code[static_cast<std::size_t>(statement) + 3];
  std::string text = "if(";
  // Stops at the end of the code even if k claims more words.
  for (std::int64_t i = 0; i < k && at(statement + 4 + i); ++i) {
    const auto word = static_cast<std::uint32_t>(code[static_cast<std::size_t>(statement + 4 + i)]);
    // The variable number halved indexes part->Variables.
    const std::size_t entry = (word & kConditionVariableMask) / 2;
    if (i > 0) text += "&&";
    if (word & kElseBranchBit) text += "!";
    // An out-of-range entry leaves only the separator and negation.
    if (entry < part->Variables.size()) text += part->Variables[entry].Name;
  }
  return text + "){";
}
