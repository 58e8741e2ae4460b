#pragma once

#include <cstdint>
#include <vector>

#include "model/ValData.h"
#include "script/ExecDM.h"

// What the run loop's fast paths (ExecDM.cpp) and the fused form
// (ExecFused.cpp) do alike once each has found its variable its own way.

#include "script/Ranges.h"

// A range operand as the value of this repetition; the repetitions run at
// least as often as the range has values.
inline void TExecDM::LoadRangeValue(TSlot& slot) {
  double d = slot.RangeStep;
  const std::int64_t c = RangeCount(slot.Real, slot.RangeEnd, d);
  if (c > 1 && RepeatCount < c) RepeatCount = static_cast<int>(c);
  slot.SetReal(RangeValue(slot.Real, slot.RangeEnd, d, RepetitionIndex));
}

// A whole number variable read without subscripts: element "repetition
// index", the last one once the repetitions run out. False when the
// variable holds no such element.
inline bool TExecDM::LoadRepetitionElement(TSlot& slot, const TValData& variable) {
  const std::int32_t count = variable.Count;
  const auto at = static_cast<std::size_t>(RepetitionIndex < count ? RepetitionIndex : count - 1);
  if (variable.Type == kValueReal && at < variable.Values.Reals.size()) {
    if (count > 1 && RepeatCount < count) RepeatCount = count;
    slot.SetReal(variable.Values.Reals[at]);
    return true;
  }
  if (variable.Type == kValueInteger && at < variable.Values.Integers.size()) {
    if (count > 1 && RepeatCount < count) RepeatCount = count;
    slot.SetInteger(variable.Values.Integers[at]);
    return true;
  }
  return false;
}

// Whether the stack holds, above the run's base, a number over a variable
// reference: what a fast store takes.
inline bool TExecDM::HoldsPlainStore(int top) const {
  const int valuePos = top - 1;
  if (valuePos <= RunBase) return false;
  const TSlot& value = Slots[static_cast<std::size_t>(valuePos)];
  const TSlot& target = Slots[static_cast<std::size_t>(valuePos - 1)];
  return value.Tag <= kSlotInteger && target.Tag == kSlotReference;
}

// The number goes into the first element of the one-element variable, and
// the value takes the target's place as the result of the assignment.
// False for a value the variable's type does not take without Assign.
inline bool TExecDM::StoreOneElement(int& top, bool compound, std::int32_t v, const TVariableEntry& entry,
                                     TValData& variable) {
  const int valuePos = top - 1;
  TSlot& value = Slots[static_cast<std::size_t>(valuePos)];
  TSlot& target = Slots[static_cast<std::size_t>(valuePos - 1)];
  bool changed = false;
  const bool first = variable.DimCount == 0 || compound || RepetitionIndex == 0;
  if (variable.Type == kValueReal) {
    std::vector<double>& reals = variable.Values.Reals;
    const double x = RealOf(value);
    // A NaN always differs.
    if (first && !reals.empty() && !(reals[0] == x)) {
      reals[0] = x;
      changed = true;
    }
  } else if (variable.Type == kValueInteger && value.Tag == kSlotInteger) {
    std::vector<std::int32_t>& integers = variable.Values.Integers;
    if (first && !integers.empty() && integers[0] != value.Integer) {
      integers[0] = value.Integer;
      changed = true;
    }
  } else {
    return false;
  }
  if (changed) {
    if (!(entry.Key & kKeyChanged)) {
      StackTop = top;
      RecordChange(v);
    }
    variable.ChangeFlags |= kChangeImmediate;
  }
  target.Tag = value.Tag;
  target.Integer = value.Integer;
  target.Real = value.Real;
  top = valuePos;
  return true;
}
