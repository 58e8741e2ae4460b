// The numeric form of a fused statement: its steps as operations on plain
// numbers, the value at the top kept out of memory, each operation jumping
// straight to the next one's handler. Taken when everything the steps meet
// is known before the repetitions run: every operand a constant, a range or
// a number variable the steps read in place; every store into a one-element
// number variable that takes the value as it is; nothing left on the stack
// at the end. What the words do with tags the numbers do without them: a
// sum, a difference or a product is a real, a comparison a whole 0 or 1, and
// a whole number never reaches the product limit.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/Obj.h"
#include "model/ValData.h"
#include "script/ExecDM.h"
#include "script/ExecFusedSteps.h"
#include "script/Operators.h"
#include "script/Ranges.h"
#include "script/Vocabulary.h"

namespace {

enum : std::uint8_t {
  kNumConstant,       // push Constant
  kNumRange,          // push the range's value of this repetition
  kNumRangeConstant,  // push (the range's value) Op Constant
  kNumLoadConstant,   // push Left Op Constant
  kNumConstant2,      // top = top Op Constant
  kNumBinary,         // the two at the top: below Op top
  kNumLoadLeft,       // top = Left Op top
  kNumLoadRight,      // top = top Op Right
  kNumLoadBoth,       // push Left Op Right
  kNumStore,          // top into Target, staying as the store's value
  kNumStoreDrop,      // top into Target, then dropped
  kNumDrop,           // top dropped
  kNumEnd,            // the end of a repetition
  kNumKinds,
};

// The deepest stack of numbers the form keeps.
constexpr int kNumericDepth = 32;

bool IsComparison(std::uint8_t op) {
  return op == kOpEqual || op == kOpNotEqual || op == kOpGreater || op == kOpLess || op == kOpGreaterEqual ||
         op == kOpLessEqual;
}

}  // namespace

bool TExecDM::PrepareNumeric(int h) {
  NumericOps.clear();
  NumericRepeatCount = 0;
  // What the words' stack holds at each step: a reference to a fused
  // variable, a range (a number once an operator reads it) or a number
  // (whole or real).
  struct TEntry {
    const TFusedVariable* Reference = nullptr;
    bool Integer = false;
    bool Range = false;
  };
  std::vector<TEntry> stack;
  int depth = 0;       // numbers among the entries
  int mostSlots = 0;   // the deepest the words' stack gets
  int mostDepth = 0;
  const auto raise = [&](std::int64_t count) {
    if (count > 1 && NumericRepeatCount < count) NumericRepeatCount = static_cast<int>(count);
  };
  const auto source = [&](const TFusedVariable* f, TNumericSource& into) {
    if (!f->Loads) return false;
    const TValData* variable = f->Variable;
    if (variable->Type == kValueReal)
      into.Reals = variable->Values.Reals.data();
    else
      into.Integers = variable->Values.Integers.data();
    into.Count = variable->Count;
    raise(variable->Count);
    return true;
  };
  const auto pushNumber = [&](bool integer, bool range = false) {
    stack.push_back({nullptr, integer, range});
    mostDepth = std::max(mostDepth, ++depth);
  };
  const auto emit = [&](std::uint8_t kind, std::uint8_t op = 0, double constant = 0) -> TNumericOp& {
    TNumericOp& o = NumericOps.emplace_back();
    o.Kind = kind;
    o.Op = op;
    o.Constant = constant;
    return o;
  };
  const auto chain = [&](const TFusedStep& step) {
    for (int i = 0; i < step.ChainLength; ++i) {
      const TFusedStep::TChained& link = step.Chain[static_cast<std::size_t>(i)];
      emit(kNumConstant2, link.Op, link.Constant);
    }
  };
  // A store of the number at the top into the reference below it.
  const auto store = [&](bool compound) {
    if (stack.size() < 2 || stack.back().Reference || stack.back().Range || !stack[stack.size() - 2].Reference)
      return false;
    const TEntry value = stack.back();
    const TFusedVariable* f = stack[stack.size() - 2].Reference;
    if (!f->Stores) return false;
    const TValData* variable = f->Variable;
    // A real into a whole variable changes its type: the words do that.
    if (variable->Type != kValueReal && !value.Integer) return false;
    stack.pop_back();
    stack.back() = value;
    // From the second repetition on a store into an array of one element
    // is the first repetition's only.
    if (variable->DimCount == 0 || compound) emit(kNumStore).Target = f;
    return true;
  };

  for (const TFusedStep& step : FusedSteps) {
    switch (step.Kind) {
      case kStepConstant:
        emit(kNumConstant, 0, step.Real);
        pushNumber(step.IntegerConstant);
        break;
      case kStepRange: {
        double d = 0;
        raise(RangeCount(step.RangeStart, step.RangeEnd, d));
        TNumericOp& o = emit(kNumRange);
        o.RangeStart = step.RangeStart;
        o.RangeEnd = step.RangeEnd;
        o.RangeStep = d;
        pushNumber(false, true);
        break;
      }
      case kStepReference:
      case kStepTwoReferences: {
        const TFusedVariable* f = FindFused(step.Operand);
        stack.push_back({f, false});
        if (step.Kind == kStepTwoReferences) stack.push_back({f, false});
        break;
      }
      case kStepConstantOperator: {
        if (stack.empty()) return false;
        const TEntry a = stack.back();
        if (a.Reference) {
          TNumericOp& o = emit(kNumLoadConstant, step.Op, step.Real);
          if (!source(a.Reference, o.Left)) return false;
          stack.pop_back();
          pushNumber(false);
        } else {
          emit(kNumConstant2, step.Op, step.Real);
          stack.back() = {nullptr, false, false};
        }
        chain(step);
        break;
      }
      case kStepRangeOperator: {
        raise(step.RangeCount);
        TNumericOp& o = emit(kNumRangeConstant, step.Op, step.Real);
        o.RangeStart = step.RangeStart;
        o.RangeEnd = step.RangeEnd;
        o.RangeStep = step.RangeStep;
        pushNumber(false);
        chain(step);
        break;
      }
      case kStepOperator: {
        if (stack.size() < 2) return false;
        const TEntry b = stack.back();
        const TEntry a = stack[stack.size() - 2];
        stack.resize(stack.size() - 2);
        depth -= (a.Reference ? 0 : 1) + (b.Reference ? 0 : 1);
        if (!a.Reference && !b.Reference) {
          emit(kNumBinary, step.Op);
        } else if (a.Reference && b.Reference) {
          TNumericOp& o = emit(kNumLoadBoth, step.Op);
          if (!source(b.Reference, o.Right) || !source(a.Reference, o.Left)) return false;
        } else if (a.Reference) {
          if (!source(a.Reference, emit(kNumLoadLeft, step.Op).Left)) return false;
        } else {
          if (!source(b.Reference, emit(kNumLoadRight, step.Op).Right)) return false;
        }
        pushNumber(IsComparison(step.Op));
        if (step.Then != kThenNothing && !store(step.Then == kThenCompoundStore)) return false;
        break;
      }
      case kStepAssign:
      case kStepCompoundStore:
        if (!store(step.Kind == kStepCompoundStore)) return false;
        break;
      case kStepDrop:
        if (stack.empty() || stack.back().Reference || stack.back().Range) return false;
        stack.pop_back();
        --depth;
        if (!NumericOps.empty() && NumericOps.back().Kind == kNumStore)
          NumericOps.back().Kind = kNumStoreDrop;
        else
          emit(kNumDrop);
        if (step.Then == kThenEnd) {
          if (!stack.empty()) return false;
          emit(kNumEnd);
        }
        break;
      default:  // the end pair
        if (!stack.empty()) return false;
        emit(kNumEnd);
        break;
    }
    mostSlots = std::max(mostSlots, static_cast<int>(stack.size()));
  }
  // The words would run out of slots where these do not: they report it.
  return mostDepth <= kNumericDepth && h + 1 + mostSlots + 2 < kSlotCount && !NumericOps.empty() &&
         NumericOps.back().Kind == kNumEnd;
}

void TExecDM::RunNumeric(int h, int c0, std::uint32_t w1) {
  static const void* const kHandlers[kNumKinds] = {
      &&constant, &&range, &&rangeConstant, &&loadConstant, &&constant2, &&binary,
      &&loadLeft, &&loadRight, &&loadBoth, &&store, &&storeDrop, &&drop, &&end,
  };
  for (TNumericOp& o : NumericOps) o.Label = kHandlers[o.Kind];
  if (RepeatCount < NumericRepeatCount) RepeatCount = NumericRepeatCount;

  const auto storeNumber = [this](const TFusedVariable& f, double x) __attribute__((always_inline)) {
    TValData* variable = f.Variable;
    bool changed;
    if (variable->Type == kValueReal) {
      double& element = variable->Values.Reals[0];
      // A NaN always differs.
      changed = !(element == x);
      if (changed) element = x;
    } else {
      std::int32_t& element = variable->Values.Integers[0];
      const auto whole = static_cast<std::int32_t>(x);
      changed = element != whole;
      if (changed) element = whole;
    }
    if (changed) {
      if (!(f.Entry->Key & kKeyChanged)) RecordChange(f.V);
      variable->ChangeFlags |= kChangeImmediate;
    }
  };

  // Element "repetition index" of a source, its last one once they run out.
  const auto read = [](const TNumericSource& s, int repetition) __attribute__((always_inline)) {
    const int at = repetition < s.Count ? repetition : s.Count - 1;
    return s.Reals ? s.Reals[at] : static_cast<double>(s.Integers[at]);
  };

  // The numbers under the top one.
  double below[kNumericDepth + 1];
  double* sp = below;
  double top = 0;
  int repetition = RepetitionIndex;
  // Repetitions below this one end without a look at the clock (every
  // 100th has one) and without the end of the run.
  const auto quietUntil = [this](int r) { return std::min(RepeatCount, (r / 100 + 1) * 100); };
  int quiet = quietUntil(repetition);
  const TNumericOp* const first = NumericOps.data();
  const TNumericOp* o = first;
#define TARMOLA_NEXT_OP goto* (++o)->Label
  goto* o->Label;

constant:
  *sp++ = top;
  top = o->Constant;
  TARMOLA_NEXT_OP;
range:
  *sp++ = top;
  top = RangeValue(o->RangeStart, o->RangeEnd, o->RangeStep, repetition);
  TARMOLA_NEXT_OP;
rangeConstant:
  *sp++ = top;
  top = ApplyNumbers(o->Op, RangeValue(o->RangeStart, o->RangeEnd, o->RangeStep, repetition), o->Constant);
  TARMOLA_NEXT_OP;
loadConstant:
  *sp++ = top;
  top = ApplyNumbers(o->Op, read(o->Left, repetition), o->Constant);
  TARMOLA_NEXT_OP;
constant2:
  top = ApplyNumbers(o->Op, top, o->Constant);
  TARMOLA_NEXT_OP;
binary:
  top = ApplyNumbers(o->Op, *--sp, top);
  TARMOLA_NEXT_OP;
loadLeft:
  top = ApplyNumbers(o->Op, read(o->Left, repetition), top);
  TARMOLA_NEXT_OP;
loadRight:
  top = ApplyNumbers(o->Op, top, read(o->Right, repetition));
  TARMOLA_NEXT_OP;
loadBoth:
  *sp++ = top;
  top = ApplyNumbers(o->Op, read(o->Left, repetition), read(o->Right, repetition));
  TARMOLA_NEXT_OP;
store:
  storeNumber(*o->Target, top);
  TARMOLA_NEXT_OP;
storeDrop:
  storeNumber(*o->Target, top);
  top = *--sp;
  TARMOLA_NEXT_OP;
drop:
  top = *--sp;
  TARMOLA_NEXT_OP;
end:
  if (repetition + 1 < quiet) {
    RepetitionIndex = ++repetition;
  } else {
    StackTop = h + 1;
    if (NextRepetition(h, c0, w1, true)) return;
    repetition = RepetitionIndex;
    quiet = quietUntil(repetition);
  }
  o = first;
  goto* o->Label;
#undef TARMOLA_NEXT_OP
}
