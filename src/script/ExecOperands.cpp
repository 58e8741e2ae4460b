// Operands and assignment: references, element reads, array declarations and
// the stores "=", "#=" and the store of compound assignments.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "core/TextRules.h"
#include "model/DataList.h"
#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/Ranges.h"
#include "script/Subscript.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

namespace {

// Reported by DeclareArray when a size is given as a range; that size then counts as 1.
constexpr const char* kRangeSizeText = "配列宣言には、範囲の指定は出来ません。";

// Multiplies sizes[from] up to sizes[to - 1], giving 1 when from reaches to: for sizes {3, 4, 5,
// 1}, from 1 to 3 gives 20, the count of elements that one index in dimension 0 spans.
std::int64_t Product(const std::array<std::int32_t, 4>& sizes, int from, int to) {
  std::int64_t p = 1;
  for (int i = from; i < to; ++i) p *= sizes[static_cast<std::size_t>(i)];
  return p;
}

}  // namespace

double TExecDM::SlotAsReal(const TSlot& slot) { return RealOf(slot); }
std::int32_t TExecDM::SlotAsInteger(const TSlot& slot) {
  // A whole slot passes unchanged; any other tag goes through its real value, clamped into the
  // 32-bit range.
  return slot.Tag == kSlotInteger ? slot.Integer : ClampToInt32(RealOf(slot));
}
std::string TExecDM::SlotAsText(const TSlot& slot) { return TextOf(slot); }

// Falls back to CurrentPart only for a self relation with nothing referenced, so the result can
// still be null and callers check it.
TObj* TExecDM::BoundPart(const TVariableEntry& entry) const {
  TObj* part = entry.Referenced.Get();
  if (!part && KeyRelation(entry.Key) == kRelationSelf) part = CurrentPart;
  return part;
}

// Returns the position just below the slot at pos, and below that slot's subscripts when it is a
// reference. The recursion steps over a subscript that is itself a reference with subscripts of
// its own. Example: a reference with Count 1 at 5 above a plain 2 at 4 returns 3. Reaching
// position 0 stops the walk at -1.
int TExecDM::SkipSubscripts(int pos) const {
  if (pos < 0) return -1;
  const TSlot& slot = Slots[static_cast<std::size_t>(pos)];
  int below = pos - 1;
  if (slot.Tag == kSlotReference)
    for (int i = 0; i < slot.Count && below >= 0; ++i) below = SkipSubscripts(below);
  return below;
}

void TExecDM::Drop(int n) {
  // A negative n drops nothing, and the stack never drops below RunBase.
  const int target = std::max(StackTop - std::max(n, 0), RunBase);
  // With no repetitions under way, the slots are discarded without being read.
  if (RepeatCount == 0) {
    StackTop = target;
    return;
  }
  // A dropped whole array or range still makes the statement repeat.
  while (StackTop > target) {
    --StackTop;
    // Each slot tagged beyond text is loaded before it goes, so it can still raise the repetition
    // count.
    if (Slots[static_cast<std::size_t>(StackTop)].Tag > kSlotText) LoadReference();
  }
}

// The references that LoadPlainReference leaves: attributes, data lists and
// element accesses.
void TExecDM::LoadOtherReference() {
  // StackTop indexes the reference itself here; any other tag is already a value and stays as it
  // is.
  TSlot& slot = Slots[static_cast<std::size_t>(StackTop)];
  if (slot.Tag != kSlotReference) return;
  TVariableEntry* entry = Entry(slot.Integer);
  const int id = entry ? KeyAttributeId(entry->Key) : 0;
  // Attribute id 0 is a plain variable and kSysData a data list; both are read as elements by
  // LoadElement.
  if (entry && id != 0 && id != kSysData) {
    // The subscripts of an attribute select nothing: they are taken off so
    // that the value stands where the operations expect it.
    const int refPos = StackTop;
    // The value is written at the lowest subscript's position, or over the reference when it has
    // none; a missing part yields 0.
    StackTop = SkipSubscripts(refPos) + 1;
    TObj* part = BoundPart(*entry);
    TSlot& into = Slots[static_cast<std::size_t>(StackTop)];
    if (part)
      LoadAttribute(part, id, into);
    else
      into.SetReal(0);
    return;
  }
  LoadElement(StackTop, nullptr);
}

// Takes the n subscripts below the reference at refPos off the stack, last
// first, resolving references among them, and returns the position of the
// lowest one (the new StackTop). Subscripts beyond the variable's dimensions
// are taken off and ignored.
int TExecDM::TakeSubscripts(int refPos, int n, int dims, TSubscript* subs) {
  // Example: n = 2 with dims = 1 takes off subscript 1 first and ignores it, then fills subs[0].
  // Running into RunBase throws.
  StackTop = refPos;
  for (int k = n - 1; k >= 0; --k) {
    if (StackTop <= RunBase) throw TRunFault("value stack underflow");
    --StackTop;
    TSlot& slot = Slots[static_cast<std::size_t>(StackTop)];
    if (slot.Tag == kSlotReference) LoadReference();
    const TSlot& value = Slots[static_cast<std::size_t>(StackTop)];
    if (k >= dims) continue;
    TSubscript& sub = subs[k];
    // A range keeps its start, end, step and open flag, and LoadElement picks its value for each
    // repetition; a plain value only needs X.
    sub.IsRange = value.Tag == kSlotRange;
    if (sub.IsRange) {
      sub.Start = value.Real;
      sub.End = value.RangeEnd;
      sub.Step = value.RangeStep;
      sub.Open = value.Integer != 0;
    } else {
      sub.X = RealOf(value);
    }
  }
  return StackTop;
}

void TExecDM::LoadElement(int refPos, TSubscript* keep) {
  const TSlot& ref = Slots[static_cast<std::size_t>(refPos)];
  const int v = ref.Integer;
  int n = ref.Count;
  TVariableEntry* entry = Entry(v);
  TValData* variable = entry ? entry->Variable() : nullptr;
  TObj* dataPart = nullptr;
  std::array<std::int32_t, 4> sizes{1, 1, 1, 1};
  int dims = 0;
  // A data list has one dimension unless a part is bound, when DataListShape gives the dimensions
  // for these n subscripts. Sizes are capped at INT32_MAX and stay 1 otherwise.
  if (entry && KeyAttributeId(entry->Key) == kSysData) {
    dataPart = BoundPart(*entry);
    dims = 1;
    if (dataPart) {
      std::array<std::int64_t, 4> shape{};
      dims = DataListShape(*dataPart, n, shape);
      for (int i = 0; i < dims; ++i)
        sizes[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::min<std::int64_t>(shape[static_cast<std::size_t>(i)], INT32_MAX));
    }
  } else if (variable) {
    // Dimensions are clamped to 0..4 and every size is at least 1, so the index arithmetic below
    // never multiplies by 0.
    dims = std::clamp<int>(variable->DimCount, 0, 4);
    for (int i = 0; i < dims; ++i) sizes[static_cast<std::size_t>(i)] = std::max(variable->Dims[static_cast<std::size_t>(i)], 1);
  }

  TSubscript subs[4];
  const int base = TakeSubscripts(refPos, n, dims, subs);
  n = std::min(n, dims);
  // keep gets only the first n subscripts, n now capped at the dimensions.
  if (keep) std::copy(subs, subs + n, keep);
  TSlot& out = Slots[static_cast<std::size_t>(base)];
  // With neither a variable nor a data list behind the reference, the result is 0.
  if (!variable && !dataPart) {
    out.SetReal(0);
    return;
  }

  // b counts the elements of the dimensions left without a subscript. This is the block one
  // subscripted position selects: sizes {3, 4} with n = 1 give b = 4.
  const std::int64_t b = Product(sizes, n, dims);
  std::int64_t r = b;
  // Ranges are walked from the last subscript back, each dividing the repetition index by the
  // repetitions of everything after it. Trailing block elements vary fastest, then later ranges.
  // Example: b = 1 and two ranges of 3 give the last one repetition % 3, the first (repetition /
  // 3) % 3, and r = 9.
  for (int k = n - 1; k >= 0; --k) {
    TSubscript& sub = subs[k];
    if (!sub.IsRange) continue;
    // An open range runs to the dimension's last index.
    if (sub.Open) sub.End = sizes[static_cast<std::size_t>(k)] - 1;
    const std::int64_t c = RangeCount(sub.Start, sub.End, sub.Step);
    sub.X = RangeValue(sub.Start, sub.End, sub.Step, (RepetitionIndex / r) % c);
    // r is capped at the 32-bit maximum before it becomes RepeatCount.
    r = std::min<std::int64_t>(r * c, std::numeric_limits<std::int32_t>::max());
  }
  if (r > 1 && RepeatCount < r) RepeatCount = static_cast<int>(r);

  std::int64_t k = 0;
  double f = 0;
  // Each subscript is clamped to 0..size-1 and floored, and the index is built row by row.
  // Example: sizes {3, 4} and subscripts 1 and 2.25 give k = 1 * 4 + 2 = 6. The last subscript's
  // fraction 0.25 is kept for interpolation between elements.
  for (int i = 0; i < n; ++i) {
    double x = subs[i].X;
    // Once the repetitions pass what the ranges cover, each range holds at its end.
    if (RepetitionIndex >= r && subs[i].IsRange) x = subs[i].End;
    const double top = sizes[static_cast<std::size_t>(i)] - 1;
    if (!(x >= 0)) x = 0;  // NaN too
    if (x > top) x = top;
    const double whole = std::floor(x);
    k = static_cast<std::int64_t>(whole) + sizes[static_cast<std::size_t>(i)] * k;
    if (i == n - 1) f = x - whole;
  }
  // The block offset follows the repetition, or the block's last element once r is passed.
  // Example: b = 4, k = 1, repetition 2 gives 6; past r it gives 7.
  k = RepetitionIndex < r ? (RepetitionIndex % b) + k * b : b - 1 + k * b;
  const auto at = static_cast<std::int32_t>(k);

  if (dataPart) {
    const std::vector<std::string>& lines = DataListOf(*dataPart);
    // Lines beyond the list read as empty text.
    auto line = [&lines](std::int64_t i) { return i < static_cast<std::int64_t>(lines.size()) ? lines[static_cast<std::size_t>(i)] : std::string(); };
    if (f == 0) {
      out.SetText(line(k));
    } else {
      // A fractional subscript mixes the numbers of line k and the line one block on: f = 0.25
      // between 10 and 20 gives 12.5, returned as text.
      const double p = ParseNumberText(line(k));
      const double q = ParseNumberText(line(k + b));
      out.SetText(NumberText((1 - f) * p + f * q));
    }
    return;
  }
  // An index past the variable's Count reads as 0.
  if (at >= variable->Count) {
    out.SetReal(0);
    return;
  }
  // last is the highest stored element read: the next block's element when there is a fraction.
  // Storage shorter than that gives 0.
  const auto last = static_cast<std::size_t>(f == 0 ? at : at + b);
  switch (variable->Type) {
    case kValueReal: {
      if (last >= variable->Values.Reals.size()) {
        out.SetReal(0);
        break;
      }
      const double p = variable->Values.Reals[static_cast<std::size_t>(at)];
      out.SetReal(f == 0 ? p : (1 - f) * p + f * variable->Values.Reals[static_cast<std::size_t>(at + b)]);
      break;
    }
    case kValueInteger: {
      if (last >= variable->Values.Integers.size()) {
        out.SetInteger(0);
        break;
      }
      const std::int32_t p = variable->Values.Integers[static_cast<std::size_t>(at)];
      if (f == 0) {
        out.SetInteger(p);
        break;
      }
      // An interpolated whole value stays whole when exact and within 32 bits: 2 and 4 at f = 0.5
      // give the whole 3, at f = 0.25 the real 2.5.
      const double value = (1 - f) * p + f * variable->Values.Integers[static_cast<std::size_t>(at + b)];
      if (value == std::floor(value) && std::fabs(value) <= 2147483647.0)
        out.SetInteger(static_cast<std::int32_t>(value));
      else
        out.SetReal(value);
      break;
    }
    case kValueText: {
      if (f == 0) {
        // Copied into the slot's own buffer: a text that a statement builds
        // up over its repetitions then grows in place.
        const std::vector<std::string>& texts = variable->Values.Texts;
        out.Tag = kSlotText;
        if (static_cast<std::size_t>(at) < texts.size())
          out.Text = texts[static_cast<std::size_t>(at)];
        else
          out.Text.clear();
        break;
      }
      // With a fraction, text elements are mixed through their numeric readings, and a missing
      // next element counts as 0.
      const double p = variable->RealAt(at);
      const double q = at + b < variable->Count ? variable->RealAt(static_cast<std::int32_t>(at + b)) : 0.0;
      out.SetText(NumberText((1 - f) * p + f * q));
      break;
    }
    default:
      out.SetReal(0);
      break;
  }
}

// Opcode 11: the element's value above its target, with the subscripts (as
// plain values) and the target left below it for the store.
void TExecDM::LoadElementValue(int v, int subscripts) {
  // The target reference is at the top; LoadElement leaves StackTop at the lowest subscript, where
  // the value lands.
  const int refPos = StackTop - 1;
  TVariableEntry* entry = Entry(v);
  TValData* variable = entry ? entry->Variable() : nullptr;
  int dims = 0;
  if (entry && KeyAttributeId(entry->Key) == kSysData)
    dims = 1;
  else if (variable)
    dims = std::clamp<int>(variable->DimCount, 0, 4);
  // n counts the same subscripts LoadElement keeps, so only those are laid down again.
  const int n = std::min(std::max(subscripts, 0), dims);
  TSubscript subs[4];
  LoadElement(refPos, subs);
  const int base = StackTop;
  // The value is saved before the subscripts are laid down again over it.
  TSlot value = Slots[static_cast<std::size_t>(base)];
  // A range is restored as a range with its start, end, step and open flag. An open range's end is
  // now the dimension's last index, set by LoadElement.
  for (int i = 0; i < n; ++i) {
    TSlot& slot = Slots[static_cast<std::size_t>(base + i)];
    if (subs[i].IsRange) {
      slot.Tag = kSlotRange;
      slot.Real = subs[i].Start;
      slot.RangeEnd = subs[i].End;
      slot.RangeStep = subs[i].Step;
      slot.Integer = subs[i].Open ? 1 : 0;
    } else {
      slot.SetReal(subs[i].X);
    }
  }
  // The result is the subscripts, then the reference with n of them, then the value, which is the
  // layout Assign expects.
  StackTop = base + n;
  PushReference(v, n);
  PushSlot() = std::move(value);
}

void TExecDM::DeclareArray(int v, int n) {
  TValData* variable = Variable(v);
  // Dimensions without a new size keep the current ones.
  std::array<std::int32_t, 4> sizes = variable ? variable->Dims : std::array<std::int32_t, 4>{1, 1, 1, 1};
  // Sizes are popped last first; a size below 1 becomes 1, and those beyond the fourth are popped
  // but ignored.
  for (int k = n - 1; k >= 0; --k) {
    TSlot& slot = PopValue();
    std::int32_t size = 1;
    if (slot.Tag == kSlotRange) {
      Report(kRunErrorMemory, kRangeSizeText);
    } else {
      size = std::max<std::int32_t>(TruncateToInt32(RealOf(slot)), 1);
    }
    if (k < 4) sizes[static_cast<std::size_t>(k)] = size;
  }
  if (variable) {
    bool differs = false;
    // Only a real difference in the given dimensions resizes the variable and records a change.
    for (int k = 0; k < std::min(n, 4); ++k) differs = differs || sizes[static_cast<std::size_t>(k)] != variable->Dims[static_cast<std::size_t>(k)];
    if (differs) {
      variable->SetDimensions(sizes, this);
      RecordChange(v);
      variable->ChangeFlags |= kChangeImmediate;
    }
  }
  // The declaration leaves a reference to the variable without subscripts, even when no variable
  // is found.
  PushReference(v, 0);
}

int TExecDM::ElementBlock(int pos, int& start) {
  // Returns -1 whenever a whole-block copy cannot be used: during repetitions, for an undeclared
  // or missing variable, or with more subscripts than dimensions.
  if (RepeatCount != 0) return -1;
  const TSlot& ref = Slots[static_cast<std::size_t>(pos)];
  TValData* variable = Variable(ref.Integer);
  if (!variable || variable->Type == kValueUndeclared) return -1;
  const int dims = std::clamp<int>(variable->DimCount, 0, 4);
  const int n = ref.Count;
  if (n > dims) return -1;
  // Only plain subscripts: a reference or a range among them leaves the
  // value to the element-by-element store, which reads them.
  std::int64_t flat = 0;
  for (int i = 0; i < n; ++i) {
    // Subscripts lie below the reference with the first one lowest, and each is clamped and
    // truncated as LoadElement floors it.
    const TSlot& sub = Slots[static_cast<std::size_t>(pos - n + i)];
    if (sub.Tag > kSlotText) return -1;
    const std::int32_t size = std::max(variable->Dims[static_cast<std::size_t>(i)], 1);
    double x = RealOf(sub);
    if (!(x >= 0)) x = 0;
    if (x > size - 1) x = size - 1;
    flat = flat * size + static_cast<std::int64_t>(x);
  }
  // Example: dimensions {3, 4} and one subscript 2 give flat 2, length 4 and start 8, and 4 is
  // returned.
  const std::int64_t length = Product(variable->Dims, n, dims);
  start = static_cast<int>(flat * length);
  return static_cast<int>(length);
}

int TExecDM::CopyBlock(TValData* target, bool pending, int first, int count, int pos) {
  // pending selects PendingValues, the delayed store's copy.
  TValues& into = pending ? target->PendingValues : target->Values;
  const TSlot& value = Slots[static_cast<std::size_t>(pos)];
  bool changed = false;
  // The return is 0 when no block copy applies (the caller then stores element by element), 1 when
  // stored with nothing changed, and 2 when an element changed.
  if (value.Tag == kSlotReference) {
    TVariableEntry* entry = Entry(value.Integer);
    // Only plain variables serve as a source block.
    if (!entry || KeyAttributeId(entry->Key) != 0) return 0;
    int start = 0;
    const int length = ElementBlock(pos, start);
    TValData* source = entry->Variable();
    // The source block must lie inside the stored elements.
    if (length <= 0 || !source || start + length > source->Count) return 0;
    // A block copied within the same variable reads from a copy.
    TValData* from = source;
    std::unique_ptr<TValData> copy;
    if (source == target) {
      copy = std::make_unique<TValData>(*source, nullptr);
      from = copy.get();
    }
    for (int i = 0; i < count; ++i) {
      // A short source repeats its last element: a block of 2 into 4 elements reads start,
      // start+1, start+1, start+1.
      const int s = start + std::min(i, length - 1);
      switch (from->Type) {
        case kValueReal:
          changed = target->StoreReal(into, first + i, from->Values.Reals[static_cast<std::size_t>(s)]) || changed;
          break;
        case kValueInteger:
          changed = target->StoreInteger(into, first + i, from->Values.Integers[static_cast<std::size_t>(s)]) || changed;
          break;
        default:
          changed = target->StoreText(into, first + i, from->TextAt(s)) || changed;
          break;
      }
    }
    return changed ? 2 : 1;
  }
  // A range is never copied as a block.
  if (value.Tag == kSlotRange) return 0;
  for (int i = 0; i < count; ++i) {
    if (value.Tag == kSlotReal)
      changed = target->StoreReal(into, first + i, value.Real) || changed;
    else if (value.Tag == kSlotInteger)
      changed = target->StoreInteger(into, first + i, value.Integer) || changed;
    else
      changed = target->StoreText(into, first + i, value.Text) || changed;
  }
  return changed ? 2 : 1;
}

void TExecDM::Assign(bool delayed, bool compound) {
  int valuePos = StackTop - 1;
  // The value needs a target below it, so at least two slots above RunBase.
  if (valuePos < RunBase + 1) throw TRunFault("value stack underflow");
  // A range value is loaded in place first, before the target below it is found.
  if (Slots[static_cast<std::size_t>(valuePos)].Tag == kSlotRange) {
    StackTop = valuePos;
    LoadReference();
    StackTop = valuePos + 1;
  }
  // The target is the slot under the value, or under the value's subscripts when the value is a
  // reference.
  const int targetPos = SkipSubscripts(valuePos);
  if (targetPos < RunBase) throw TRunFault("value stack underflow");
  const TSlot& target = Slots[static_cast<std::size_t>(targetPos)];
  const int v = target.Integer;
  TVariableEntry* entry = target.Tag == kSlotReference ? Entry(v) : nullptr;
  bool changed = false;

  // The value, resolved where the store needs it: it then lies at valuePos
  // with nothing above it.
  auto resolve = [this, &valuePos]() -> TSlot& {
    // The resolved value may lie lower than the reference did, so valuePos moves to it and
    // StackTop sits just above.
    StackTop = valuePos + 1;
    TSlot& slot = PopValue();
    valuePos = StackTop;
    StackTop = valuePos + 1;
    return slot;
  };

  if (entry && KeyAttributeId(entry->Key) != 0) {
    const TSlot& value = resolve();
    TObj* part = BoundPart(*entry);
    changed = part && AssignAttribute(part, KeyAttributeId(entry->Key), value);
    // Assigned, changed or not: a serial part sends the same byte again.
    if (part && part->TypeData) part->TypeData->OnTextAssigned(KeyAttributeId(entry->Key));
    // A delayed assignment records the change even when nothing changed.
    if (changed || delayed) RecordChange(v);
  } else if (TValData* variable = entry ? entry->Variable() : nullptr) {
    // An open last dimension follows the statement. A plain store asks for RepeatCount elements,
    // and the repetitions then cover at least the count. A compound store asks for 1.
    if (variable->OpenLast) {
      resolve();
      if (!compound) {
        if (RepeatCount != variable->Count) changed = variable->GrowOpenDimension(RepeatCount, this);
        if (RepeatCount < variable->Count) RepeatCount = variable->Count;
      } else {
        if (variable->Count != 1) changed = variable->GrowOpenDimension(1, this);
        if (variable->Count > 1) RepeatCount = variable->Count;
      }
    }
    // A true result from AdjustTargetType counts as a change.
    changed = AdjustTargetType(valuePos, variable) || changed;
    TValues& into = delayed ? variable->PendingValues : variable->Values;
    int block = 0;
    // The whole-variable block copy is tried only outside repetitions and for two elements or
    // more.
    if (variable->Count >= 2 && RepeatCount == 0) block = CopyBlock(variable, delayed, 0, variable->Count, valuePos);
    if (block) {
      changed = block == 2 || changed;
    } else {
      // An element-by-element store makes the statement repeat over every element.
      if (variable->Count > 1 && RepeatCount < variable->Count) RepeatCount = variable->Count;
      const TSlot& value = resolve();
      // A variable without dimensions, or a compound store, always gets element 0; otherwise the
      // element is the repetition's. An index past Count stores nothing.
      const int index = (variable->DimCount == 0 || compound) ? 0 : RepetitionIndex;
      if (index < variable->Count) {
        if (value.Tag == kSlotReal)
          changed = variable->StoreReal(into, index, value.Real) || changed;
        else if (value.Tag == kSlotInteger)
          changed = variable->StoreInteger(into, index, value.Integer) || changed;
        else
          changed = variable->StoreText(into, index, value.Text) || changed;
      }
    }
    if (changed || delayed) {
      RecordChange(v);
      if (delayed) {
        variable->ChangeFlags |= kChangeDelayed;
        // A delayed store marks every element pending, not only the one written.
        variable->PendingMarks.assign(static_cast<std::size_t>(variable->Count), 1);
      } else {
        variable->ChangeFlags |= kChangeImmediate;
      }
    }
  }

  // The value (with its subscripts, when it is still a reference) moves down
  // into the target's place and is the result of the assignment.
  const int first = SkipSubscripts(valuePos) + 1;
  const int length = valuePos - first + 1;
  for (int i = 0; i < length; ++i)
    std::swap(Slots[static_cast<std::size_t>(targetPos + i)], Slots[static_cast<std::size_t>(first + i)]);
  StackTop = targetPos + length;
}
