// Element stores ("=" and "#=" into a subscripted target), ranges and the
// type a variable takes from the values stored into it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/NumberText.h"
#include "model/DataList.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/Ranges.h"
#include "script/Subscript.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

namespace {

// A fractional part of a subscript at or below this counts as whole, and an interpolated value
// this close to the target counts as already stored.
constexpr double kFractionThreshold = 1e-10;
// The most elements a store may grow an array or data list to; a store that needs more fails
// instead.
constexpr std::int64_t kGrowthLimit = 1000;
// Flat indexes beyond this are failures whatever the array: nothing grows past
// the growth limit.
constexpr double kIndexLimit = 1e12;

// Reads element i as a real by the variable's type: past the end of its list, or for any other
// type, it reads 0, and text goes through ParseNumberText.
double ElementAsReal(const TValData& variable, const TValues& set, std::int32_t i) {
  const auto k = static_cast<std::size_t>(i);
  switch (variable.Type) {
    case kValueReal: return k < set.Reals.size() ? set.Reals[k] : 0;
    case kValueInteger: return k < set.Integers.size() ? set.Integers[k] : 0;
    case kValueText: return k < set.Texts.size() ? ParseNumberText(set.Texts[k]) : 0;
    default: return 0;
  }
}

// Stores by the value's tag, and anything neither real nor integer is stored as text; the store's
// answer is taken as whether the element changed.
bool StoreValue(TValData& variable, TValues& into, std::int32_t i, const TValue& value) {
  if (value.Tag == kSlotReal) return variable.StoreReal(into, i, value.Real);
  if (value.Tag == kSlotInteger) return variable.StoreInteger(into, i, value.Integer);
  return variable.StoreText(into, i, value.Text);
}

// Answers whether the line changed: equal text leaves it alone and gives false. i must already lie
// inside lines.
bool StoreLine(std::vector<std::string>& lines, std::int64_t i, std::string text) {
  std::string& line = lines[static_cast<std::size_t>(i)];
  if (line == text) return false;
  line = std::move(text);
  return true;
}

}  // namespace

// Works out the value's kind first: a range counts as real, a reference to the text or data
// attribute as text, any other attribute as real, a variable as its own type and a missing entry
// as real. Answers true only when the variable's type really changed.
bool TExecDM::AdjustTargetType(int pos, TValData* variable) {
  const TSlot& value = Slots[static_cast<std::size_t>(pos)];
  std::uint8_t kind = value.Tag;
  if (value.Tag == kSlotRange) {
    kind = kValueReal;
  } else if (value.Tag == kSlotReference) {
    const TVariableEntry* entry = Entry(value.Integer);
    const int id = entry ? KeyAttributeId(entry->Key) : 0;
    if (id == kSysText || id == kSysData) {
      kind = kValueText;
    } else if (id != 0) {
      kind = kValueReal;
    } else {
      const TValData* source = entry ? entry->Variable() : nullptr;
      kind = source ? source->Type : std::uint8_t{kValueReal};
    }
  }
  const std::uint8_t type = variable->Type;
  if (type == kind || kind == kValueUndeclared) return false;
  // A text variable holding pending values stays text.
  if (type == kValueText && variable->Pending) return false;
  std::uint8_t wanted = type;
  // Later repetitions only widen: an integer or undeclared variable takes the value's kind, a real
  // one turns text only for a text value, and a text one never changes here. E.g. a real variable
  // storing an integer on repetition 2 stays real.
  if (RepetitionIndex == 0) {
    // An integer leaves a real variable real and makes any other one real.
    wanted = kind == kValueInteger ? std::uint8_t{kValueReal} : kind;
  } else if (type == kValueInteger || type == kValueUndeclared) {
    wanted = kind;
  } else if (type == kValueReal && kind == kValueText) {
    wanted = kValueText;
  }
  if (wanted == type) return false;
  variable->ChangeType(wanted);
  // ChangeType may leave the type as it was, so the answer compares again.
  return variable->Type != type;
}

// The stack holds the target reference, its subscripts above it and the value on top. On a plain
// store the value ends in the first subscript's slot as the result; on failure or a block copy the
// subscripts and reference are put back instead. delayed writes PendingValues rather than Values.
void TExecDM::StoreElement(bool delayed) {
  const int valueTop = StackTop - 1;
  if (valueTop <= RunBase) throw TRunFault("value stack underflow");
  const int targetPos = SkipSubscripts(valueTop);
  if (targetPos < RunBase) throw TRunFault("value stack underflow");
  const TSlot target = Slots[static_cast<std::size_t>(targetPos)];
  if (target.Tag != kSlotReference) throw TRunFault("store without a target");
  const int v = target.Integer;
  TVariableEntry* entry = Entry(v);
  const int id = entry ? KeyAttributeId(entry->Key) : 0;
  // Only plain variables (no attribute id) and the data attribute of a bound part take element
  // stores.
  TValData* variable = entry && id == 0 ? entry->Variable() : nullptr;
  TObj* dataPart = entry && id == kSysData ? BoundPart(*entry) : nullptr;
  if (!variable && !dataPart) {
    // Attributes take no element stores: the value is gone, the target stays.
    StackTop = targetPos + 1;
    return;
  }

  // The shape. The data list of a part is one dimension of text lines.
  bool changed = false;
  int dims = 1;
  std::array<std::int64_t, 4> sizes{1, 1, 1, 1};
  std::int64_t count = 0;
  if (variable) {
    changed = AdjustTargetType(valueTop, variable);
    dims = std::clamp<int>(variable->DimCount, 0, 4);
    for (int i = 0; i < dims; ++i) sizes[static_cast<std::size_t>(i)] = std::max(variable->Dims[static_cast<std::size_t>(i)], 1);
    count = variable->Count;
  } else {
    dims = DataListShape(*dataPart, target.Count, sizes);
    count = static_cast<std::int64_t>(DataListOf(*dataPart).size());
  }

  // The subscripts, last first; those beyond the dimensions are ignored.
  int n = target.Count;
  TSubscript subs[4];
  // base is the stack position of the first subscript; the reference is rewritten at base + n
  // later.
  const int base = TakeSubscripts(targetPos, n, dims, subs);
  n = std::min(n, dims);

  // Product of the dimensions no subscript names, e.g. sizes {4, 5, 6} with one subscript give 30.
  std::int64_t blockSize = 1;
  for (int i = n; i < dims; ++i) blockSize *= sizes[static_cast<std::size_t>(i)];
  std::int64_t r = blockSize;
  // Each range picks its value from RepetitionIndex, the last range cycling fastest after the
  // block. E.g. blockSize 1, a last range of 2 values and a first of 3: repetition 5 takes (5/1)%2
  // = 1 and (5/2)%3 = 2, and r ends at 6.
  for (int k = n - 1; k >= 0; --k) {
    TSubscript& sub = subs[k];
    if (!sub.IsRange) continue;
    if (sub.Open) sub.End = static_cast<double>(sizes[static_cast<std::size_t>(k)] - 1);
    const std::int64_t c = RangeCount(sub.Start, sub.End, sub.Step);
    sub.X = RangeValue(sub.Start, sub.End, sub.Step, (RepetitionIndex / r) % c);
    // r is capped because it is stored into the int RepeatCount.
    r = std::min<std::int64_t>(r * c, std::numeric_limits<std::int32_t>::max());
  }

  // The flat index, subscripts unclamped: only the flat index is tested.
  bool failed = false;
  std::int64_t flat = 0;
  for (int i = 0; i < n && !failed; ++i) {
    const double x = std::trunc(subs[i].X);
    if (!(std::fabs(x) < kIndexLimit)) {
      failed = true;
      break;
    }
    // The first subscript weighs most: sizes {4, 5} and subscripts 2, 3 give 2, then 3 + 5*2 = 13.
    flat = static_cast<std::int64_t>(x) + sizes[static_cast<std::size_t>(i)] * flat;
    if (std::llabs(flat) > static_cast<std::int64_t>(kIndexLimit)) failed = true;
  }
  // Unsubscripted trailing dimensions are walked by RepetitionIndex: sizes {4, 5}, subscript 2 and
  // repetition 3 give 3 + 2*5 = 13.
  if (!failed && n < dims) flat = RepetitionIndex % blockSize + flat * blockSize;
  // The last subscript's fraction, e.g. 2.25 gives 0.25 and -0.5 gives 0.5.
  const double lastFraction = n > 0 ? subs[n - 1].X - std::floor(subs[n - 1].X) : 0;

  if (failed || flat < 0) {
    failed = true;
  } else if (flat >= count) {
    // Only a fully subscripted store may grow the array; a block past the end fails.
    if (n < dims) {
      failed = true;
    } else {
      // A fractional store writes the next element too, so one more is needed; the total rounds up
      // to whole rows of the leading dimensions. E.g. sizes {3, 4} and flat 12: needed 13 rounds
      // up to 15.
      std::int64_t needed = flat + 1 + (lastFraction > kFractionThreshold ? 1 : 0);
      std::int64_t row = 1;
      for (int i = 0; i + 1 < dims; ++i) row *= sizes[static_cast<std::size_t>(i)];
      needed = (needed + row - 1) / row * row;
      if (needed > kGrowthLimit) {
        failed = true;
      } else if (variable) {
        changed = variable->GrowOpenDimension(static_cast<std::int32_t>(needed), this) || changed;
        count = variable->Count;
        // The growth may stop short, so the index is tested against the new count.
        failed = flat >= count;
      } else {
        std::vector<std::string>& lines = DataListOf(*dataPart);
        while (static_cast<std::int64_t>(lines.size()) < needed) lines.push_back(lines.back());
        changed = true;
        count = needed;
      }
    }
  }

  // Puts the subscripts (as reals or truncated integers) and the reference back with its count set
  // to n, and ends the stack at the reference, dropping the value.
  auto restoreTarget = [&](bool asReals) {
    for (int i = 0; i < n; ++i) {
      TSlot& slot = Slots[static_cast<std::size_t>(base + i)];
      if (asReals)
        slot.SetReal(subs[i].X);
      else
        slot.SetInteger(TruncateToInt32(subs[i].X));
    }
    TSlot& ref = Slots[static_cast<std::size_t>(base + n)];
    ref = target;
    ref.Count = static_cast<std::uint8_t>(n);
    StackTop = base + n + 1;
  };

  if (failed) {
    // With ranges, RepeatCount is raised to r so the remaining repetitions still run after a
    // failed one.
    if (r != blockSize && RepeatCount < r) RepeatCount = static_cast<int>(r);
    restoreTarget(false);
    return;
  }

  TValues* into = variable ? (delayed ? &variable->PendingValues : &variable->Values) : nullptr;
  const auto k = static_cast<std::int32_t>(flat);
  // A whole trailing block without ranges, not already repeating, may be copied at once: CopyBlock
  // answering 0 means it did not, 2 that elements changed.
  if (variable && blockSize > 1 && r == blockSize && RepeatCount == 0) {
    const int block = CopyBlock(variable, delayed, k, static_cast<int>(blockSize), valueTop);
    if (block != 0) {
      changed = block == 2 || changed;
      restoreTarget(true);
      RecordElementStore(v, variable, delayed, changed, k);
      return;
    }
  }

  // Drops anything above the value so PopValue takes it.
  StackTop = valueTop + 1;
  TSlot& value = PopValue();
  if (r > 1 && RepeatCount < r) RepeatCount = static_cast<int>(r);
  // On the last element a fraction has no neighbour and the store is whole.
  const double f = flat + 1 < count ? lastFraction : 0;

  if (f <= kFractionThreshold) {
    if (variable)
      changed = StoreValue(*variable, *into, k, value) || changed;
    else
      changed = StoreLine(DataListOf(*dataPart), k, TextOf(value)) || changed;
  } else {
    // Adjusts both neighbours so that reading the fractional subscript gives
    // the value stored.
    double p = variable ? ElementAsReal(*variable, *into, k) : ParseNumberText(DataListOf(*dataPart)[static_cast<std::size_t>(k)]);
    double q = variable ? ElementAsReal(*variable, *into, k + 1)
                        : ParseNumberText(DataListOf(*dataPart)[static_cast<std::size_t>(k) + 1]);
    const double t = RealOf(value);
    // s is what reading subscript k + f gives now, interpolated linearly between p and q.
    const double s = (1 - f) * p + f * q;
    if (std::fabs(s - t) >= kFractionThreshold) {
      const double delta = t - s;
      if (1 - f >= kFractionThreshold) {
        // The difference is split between p and q in the ratio (1 - f) : f, which moves s by
        // exactly delta. E.g. p = q = 0, f = 0.25, t = 1: x = 1.2, q gains 0.4, and 0.75*1.2 +
        // 0.25*0.4 = 1.
        const double x = delta / ((1 - f) + f * f / (1 - f));
        p += x;
        q += f * x / (1 - f);
      } else {
        // With f next to 1, dividing by 1 - f would blow up, and q alone decides the reading.
        q += delta;
      }
      if (variable) {
        variable->StoreReal(*into, k, p);
        variable->StoreReal(*into, k + 1, q);
      } else {
        StoreLine(DataListOf(*dataPart), k, NumberText(p));
        StoreLine(DataListOf(*dataPart), k + 1, NumberText(q));
      }
      changed = true;
    }
  }
  std::swap(Slots[static_cast<std::size_t>(base)], value);
  StackTop = base + 1;
  RecordElementStore(v, variable, delayed, changed, k);
}

// Delayed stores are recorded even when nothing changed. PendingMarks keeps one mark per element;
// when the count has changed, all marks are cleared before this element is marked.
void TExecDM::RecordElementStore(int v, TValData* variable, bool delayed, bool changed, std::int32_t element) {
  if (!changed && !delayed) return;
  RecordChange(v);
  if (!variable) return;
  if (!delayed) {
    variable->ChangeFlags |= kChangeImmediate;
    return;
  }
  variable->ChangeFlags |= kChangeDelayed;
  if (variable->PendingMarks.size() != static_cast<std::size_t>(variable->Count))
    variable->PendingMarks.assign(static_cast<std::size_t>(variable->Count), 0);
  // An element outside the count marks nothing.
  if (element >= 0 && element < variable->Count) variable->PendingMarks[static_cast<std::size_t>(element)] = 1;
}

// Pops the end and turns the slot below into one range slot: Real holds the start, then RangeEnd,
// RangeStep (0 for none) and Integer 1 when the end is open.
void TExecDM::MakeRange() {
  const TSlot& right = PopValue();
  // An empty text end, as the lexer inserts for s[2:], marks the end open.
  const bool open = right.Tag == kSlotText && right.Text.empty();
  const double end = RealOf(right);
  if (StackTop <= RunBase) throw TRunFault("value stack underflow");
  TSlot* left;
  if (Slots[static_cast<std::size_t>(StackTop - 1)].Tag == kSlotRange) {
    // An existing range is taken off and pushed back at the end, e.g. 0:10:2 gives start 0, end
    // 10, step 2; each further colon multiplies the step.
    left = &Slots[static_cast<std::size_t>(--StackTop)];
    // A second ":" sets the step.
    left->RangeStep = left->RangeStep == 0 ? end : left->RangeStep * end;
  } else {
    left = &PopValue();
    const double start = RealOf(*left);
    left->Tag = kSlotRange;
    left->Real = start;
    left->RangeEnd = end;
    left->RangeStep = 0;
    left->Integer = open ? 1 : 0;
  }
  // Puts back the range slot made in place of the left operand.
  ++StackTop;
}
