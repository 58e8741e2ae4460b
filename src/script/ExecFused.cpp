// The fused form of a repeating statement: its words decoded once into
// steps, a constant and the operator after it, a range of two constants and
// the operator that reads it, an operator and the store after it, the drop
// pair and the end pair each taken as one step, and the variables it names
// looked up once; "=+=" into a one-element real keeps its sum out of the
// slots. The run loop hands a statement's second repetition to RunFused.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/ExecFusedSteps.h"
#include "script/ExecFastPaths.h"
#include "script/Operators.h"
#include "script/Ranges.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

namespace {

bool IsFusedOperator(std::int32_t op) {
  switch (op) {
    case kOpMultiply: case kOpAdd: case kOpAddOld: case kOpSubtract: case kOpReversedAdd:
    case kOpEqual: case kOpNotEqual: case kOpGreater: case kOpLess: case kOpGreaterEqual: case kOpLessEqual:
      return true;
    default:
      return false;
  }
}

bool TakesConstant(std::int32_t op) {
  return op == kOpMultiply || op == kOpAdd || op == kOpAddOld || op == kOpSubtract;
}

// An operator of IsFusedOperator: the left operand takes the result.
__attribute__((always_inline)) inline void ApplyOperator(std::uint8_t op, TSlot& a, TSlot& b, int repetition) {
  switch (op) {
    case kOpMultiply: Multiply(a, b); break;
    case kOpAdd: case kOpAddOld: Add(a, b); break;
    case kOpSubtract: Subtract(a, b); break;
    case kOpReversedAdd:
      if (repetition == 0)
        a = std::move(b);
      else
        Add(a, b);
      break;
    case kOpEqual: Compare(TComparison::Equal, a, b); break;
    case kOpNotEqual: Compare(TComparison::NotEqual, a, b); break;
    case kOpGreater: Compare(TComparison::Greater, a, b); break;
    case kOpLess: Compare(TComparison::Less, a, b); break;
    case kOpGreaterEqual: Compare(TComparison::GreaterEqual, a, b); break;
    default: Compare(TComparison::LessEqual, a, b); break;
  }
}

}  // namespace

void TExecDM::AddFusedVariable(std::int32_t v) {
  if (FindFused(v)) return;
  TFusedVariable f;
  f.V = v;
  f.Entry = Entry(v);
  if (f.Entry && KeyAttributeId(f.Entry->Key) == 0) f.Variable = f.Entry->Variable();
  if (const TValData* variable = f.Variable) {
    const auto count = static_cast<std::size_t>(std::max(variable->Count, 0));
    const bool filled = variable->Type == kValueReal      ? variable->Values.Reals.size() >= count
                        : variable->Type == kValueInteger ? variable->Values.Integers.size() >= count
                                                          : false;
    // What LoadPlainReference and AssignPlain take.
    f.Loads = filled && variable->DimCount <= 1 && count >= 1;
    f.Stores = filled && !variable->OpenLast && count == 1;
  }
  FusedVariables.push_back(f);
}

// What LoadPlainReference resolves in place, with the variables of the
// steps looked up once; false for the rest, which the words resolve.
inline bool TExecDM::LoadFused(TSlot& slot) {
  if (slot.Tag <= kSlotText) return true;
  if (slot.Tag == kSlotRange) {
    LoadRangeValue(slot);
    return true;
  }
  const TFusedVariable* f = slot.Tag == kSlotReference && slot.Count == 0 ? FindFused(slot.Integer) : nullptr;
  if (!f || !f->Loads) return false;
  return LoadRepetitionElement(slot, *f->Variable);
}

// What AssignPlain stores, with the variables of the steps looked up once;
// false for the rest, which the words store.
inline bool TExecDM::AssignFused(int& top, bool compound) {
  if (!HoldsPlainStore(top)) return false;
  const TFusedVariable* f = FindFused(Slots[static_cast<std::size_t>(top - 2)].Integer);
  if (!f || !f->Stores) return false;
  return StoreOneElement(top, compound, f->V, *f->Entry, *f->Variable);
}

// "=+=" and its store into a one-element real variable from the second
// repetition on, as the operator and AssignFused do them, with the sum kept
// out of the slots on its way; false for anything else, having at most
// resolved the right operand in place as the operator would.
inline bool TExecDM::ReduceIntoReal(int& top, int nextPc) {
  if (top - 3 < RunBase || RepetitionIndex == 0) return false;
  TSlot& target = Slots[static_cast<std::size_t>(top - 3)];
  const TSlot& a = Slots[static_cast<std::size_t>(top - 2)];
  TSlot& b = Slots[static_cast<std::size_t>(top - 1)];
  // Resolved in place first, as the operator does.
  if (!LoadFused(b) || b.Tag > kSlotInteger || a.Tag != kSlotReference || a.Count != 0 || target.Tag != kSlotReference ||
      target.Integer != a.Integer)
    return false;
  const TFusedVariable* f = FindFused(a.Integer);
  if (!f || !f->Loads || !f->Stores || f->Variable->Type != kValueReal) return false;
  TValData* variable = f->Variable;
  double& element = variable->Values.Reals[0];
  const double x = element;
  const double y = RealOf(b);
  Pc = nextPc;
  StackTop = top - 2;
  const double sum = x + y;
  CheckRealResult(sum, x, y);
  if (!(element == sum)) {
    element = sum;
    if (!(f->Entry->Key & kKeyChanged)) {
      StackTop = top - 1;
      RecordChange(f->V);
    }
    variable->ChangeFlags |= kChangeImmediate;
  }
  target.Tag = kSlotReal;
  target.Real = sum;
  top -= 2;
  return true;
}

// The running statement's body as steps, word by word; false when a word
// lies outside what the steps cover.
bool TExecDM::DecodeFused() {
  if (Statement + 1 >= CodeSize) return false;
  const std::int64_t length = StatementStep(Code[Statement + 1]);
  if (length < 4 || Statement + length > CodeSize) return false;
  const int end = static_cast<int>(Statement + length - 2);
  if (Code[end] != kOpEnd) return false;
  const std::vector<double>& constants = CurrentPart->Constants;
  // Whether a constant stands at p, and its value into the step.
  const auto constantAt = [&](int p, TFusedStep& step) {
    if (p + 1 >= end) return false;
    if (Code[p] == kOpInteger) {
      step.IntegerConstant = true;
      step.Operand = Code[p + 1];
      step.Real = Code[p + 1];
      return true;
    }
    if (Code[p] != kOpReal || Code[p + 1] < 0 || static_cast<std::size_t>(Code[p + 1]) >= constants.size()) return false;
    step.IntegerConstant = false;
    step.Real = constants[static_cast<std::size_t>(Code[p + 1])];
    return true;
  };

  int p = Statement + 2;
  while (p < end) {
    TFusedStep step;
    step.Pc = p;
    const std::int32_t op = Code[p];
    if (constantAt(p, step)) {
      TFusedStep right;
      if (p + 4 < end && Code[p + 4] == kOpRange && constantAt(p + 2, right)) {
        step.Kind = kStepRange;
        step.RangeStart = step.Real;
        step.RangeEnd = right.Real;
        p += 5;
      } else if (p + 2 < end && TakesConstant(Code[p + 2])) {
        step.Kind = kStepConstantOperator;
        step.Op = static_cast<std::uint8_t>(Code[p + 2]);
        p += 3;
      } else {
        step.Kind = kStepConstant;
        p += 2;
      }
    } else if ((op == kOpVariable || op == kOpTarget || op == kOpCompoundTarget) && p + 1 < end) {
      step.Kind = op == kOpCompoundTarget ? kStepTwoReferences : kStepReference;
      step.Operand = Code[p + 1];
      AddFusedVariable(step.Operand);
      p += 2;
    } else if (IsFusedOperator(op)) {
      step.Kind = kStepOperator;
      step.Op = static_cast<std::uint8_t>(op);
      p += 1;
    } else if (op == kOpAssign || op == kOpCompoundStore) {
      step.Kind = op == kOpAssign ? kStepAssign : kStepCompoundStore;
      p += 1;
    } else if (op == kOpDrop && p + 1 < end && Code[p + 1] == 1) {
      step.Kind = kStepDrop;
      p += 2;
    } else {
      return false;
    }
    FusedSteps.push_back(step);
  }
  if (p != end) return false;
  TFusedStep last;
  last.Kind = kStepEnd;
  last.Pc = end;
  FusedSteps.push_back(last);
  return true;
}

// Decodes the running statement and joins neighbouring steps; false (and no
// steps) when its words must run as they are.
bool TExecDM::PrepareFused() {
  FusedSteps.clear();
  FusedVariables.clear();
  if (!DecodeFused()) {
    FusedSteps.clear();
    return false;
  }
  std::vector<TFusedStep> joined;
  for (std::size_t k = 0; k < FusedSteps.size(); ++k) {
    TFusedStep step = FusedSteps[k];
    const TFusedStep* next = k + 1 < FusedSteps.size() ? &FusedSteps[k + 1] : nullptr;
    if (step.Kind == kStepRange && next && next->Kind == kStepConstantOperator) {
      // The range is read at once: its step and count are those of its constants.
      step.Kind = kStepRangeOperator;
      step.Op = next->Op;
      step.IntegerConstant = next->IntegerConstant;
      step.Operand = next->Operand;
      step.Real = next->Real;
      step.ThenPc = next->Pc;
      step.RangeStep = 0;
      step.RangeCount = static_cast<std::int32_t>(RangeCount(step.RangeStart, step.RangeEnd, step.RangeStep));
      ++k;
    } else if (step.Kind == kStepOperator && next && (next->Kind == kStepAssign || next->Kind == kStepCompoundStore)) {
      step.Then = next->Kind == kStepAssign ? kThenAssign : kThenCompoundStore;
      step.ThenPc = next->Pc;
      ++k;
    } else if (step.Kind == kStepDrop && next && next->Kind == kStepEnd) {
      step.Then = kThenEnd;
      step.ThenPc = next->Pc;
      ++k;
    }
    // Every result of a constant operator is a real: the constant operators
    // after one are done on that real, in the same step.
    if (step.Kind == kStepConstantOperator || step.Kind == kStepRangeOperator)
      while (step.ChainLength < TFusedStep::kChainLength && k + 1 < FusedSteps.size() &&
             FusedSteps[k + 1].Kind == kStepConstantOperator) {
        const TFusedStep& more = FusedSteps[++k];
        TFusedStep::TChained& link = step.Chain[step.ChainLength++];
        link.Op = more.Op;
        link.Pc = more.Pc;
        link.Constant = more.Real;
      }
    joined.push_back(step);
  }
  FusedSteps.swap(joined);
  return true;
}

// The constant operators chained to a step, on the real its own operator
// left in value.
inline void TExecDM::RunChain(const TFusedStep& step, TSlot& value) {
  if (step.ChainLength == 0) return;
  double x = value.Real;
  for (int i = 0; i < step.ChainLength; ++i) {
    const TFusedStep::TChained& link = step.Chain[static_cast<std::size_t>(i)];
    Pc = link.Pc + 3;
    x = ApplyNumbers(link.Op, x, link.Constant);
  }
  value.Real = x;
}

bool TExecDM::RunFused(int h, int c0, std::uint32_t w1) {
  const TFusedStep* const first = FusedSteps.data();
  const TFusedStep* step = first;
  int top = StackTop;
  // Hands over to the words at pc.
  const auto handOver = [&](int pc) {
    Pc = pc;
    StackTop = top;
    return false;
  };
  // Sets a constant operand from the step.
  const auto setConstant = [](const TFusedStep& s, TSlot& slot) __attribute__((always_inline)) {
    if (s.IntegerConstant)
      slot.SetInteger(s.Operand);
    else
      slot.SetReal(s.Real);
  };
  for (;;) {
    int endPc = 0;
    switch (step->Kind) {
      case kStepConstant:
        if (top >= kSlotCount) return handOver(step->Pc);
        setConstant(*step, Slots[static_cast<std::size_t>(top++)]);
        break;
      case kStepRange: {
        if (top + 1 >= kSlotCount) return handOver(step->Pc);
        TSlot& range = Slots[static_cast<std::size_t>(top++)];
        range.Tag = kSlotRange;
        range.Real = step->RangeStart;
        range.RangeEnd = step->RangeEnd;
        range.RangeStep = 0;
        range.Integer = 0;
        break;
      }
      case kStepReference:
        if (top >= kSlotCount) return handOver(step->Pc);
        SetReference(Slots[static_cast<std::size_t>(top++)], step->Operand, 0);
        break;
      case kStepTwoReferences:
        if (top + 1 >= kSlotCount) return handOver(step->Pc);
        SetReference(Slots[static_cast<std::size_t>(top++)], step->Operand, 0);
        SetReference(Slots[static_cast<std::size_t>(top++)], step->Operand, 0);
        break;
      case kStepConstantOperator: {
        if (top <= RunBase || top >= kSlotCount) return handOver(step->Pc);
        TSlot& a = Slots[static_cast<std::size_t>(top - 1)];
        if (!LoadFused(a)) return handOver(step->Pc);
        TSlot& b = Slots[static_cast<std::size_t>(top)];
        setConstant(*step, b);
        Pc = step->Pc + 3;
        StackTop = top - 1;
        ApplyOperator(step->Op, a, b, RepetitionIndex);
        RunChain(*step, a);
        break;
      }
      case kStepRangeOperator: {
        if (top + 1 >= kSlotCount) return handOver(step->Pc);
        TSlot& a = Slots[static_cast<std::size_t>(top)];
        TSlot& b = Slots[static_cast<std::size_t>(top + 1)];
        if (step->RangeCount > 1 && RepeatCount < step->RangeCount) RepeatCount = step->RangeCount;
        a.SetReal(RangeValue(step->RangeStart, step->RangeEnd, step->RangeStep, RepetitionIndex));
        setConstant(*step, b);
        Pc = step->ThenPc + 3;
        StackTop = top;
        ApplyOperator(step->Op, a, b, RepetitionIndex);
        RunChain(*step, a);
        ++top;
        break;
      }
      case kStepOperator: {
        if (step->Op == kOpReversedAdd && step->Then == kThenCompoundStore && ReduceIntoReal(top, step->Pc + 1)) break;
        if (top - 2 < RunBase) return handOver(step->Pc);
        TSlot& b = Slots[static_cast<std::size_t>(top - 1)];
        TSlot& a = Slots[static_cast<std::size_t>(top - 2)];
        if (!LoadFused(b) || !LoadFused(a)) return handOver(step->Pc);
        top -= 2;
        Pc = step->Pc + 1;
        StackTop = top;
        ApplyOperator(step->Op, a, b, RepetitionIndex);
        ++top;
        if (step->Then != kThenNothing && !AssignFused(top, step->Then == kThenCompoundStore))
          return handOver(step->ThenPc);
        break;
      }
      case kStepAssign:
      case kStepCompoundStore:
        if (!AssignFused(top, step->Kind == kStepCompoundStore)) return handOver(step->Pc);
        break;
      case kStepDrop:
        if (top <= RunBase || Slots[static_cast<std::size_t>(top - 1)].Tag > kSlotText) return handOver(step->Pc);
        --top;
        if (step->Then != kThenEnd) break;
        endPc = step->ThenPc;
        [[fallthrough]];
      default:  // kStepEnd, as the words' end pair
        if (step->Kind == kStepEnd) endPc = step->Pc;
        if (RepetitionIndex + 1 < RepeatCount && (RepetitionIndex + 1) % 100 != 0) {
          ++RepetitionIndex;
        } else {
          Pc = endPc + 2;
          StackTop = top;
          if (NextRepetition(h, c0, w1, true)) return true;
        }
        top = h + 1;
        step = first;
        continue;
    }
    ++step;
  }
}
