/*
 * Holds one variable's elements in one of three value kinds, a committed set and a pending set,
 * and keeps both sets the same length as Count. RealAt, IntegerAt and TextAt read elements across
 * kinds, and the Store functions write them in the variable's own kind and report whether anything
 * changed. ChangeType, SetDimensions and GrowOpenDimension rebuild the sets, and an allocation
 * failure shrinks them to one element and reports a memory error. The assignment entry points
 * collect a changed flag and end in NotifyChanged, which runs dependant statements and then pushes
 * the value through the owner's connectors.
 */
#include "model/ValData.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

#include "core/NumberText.h"
#include "model/Connector.h"
#include "model/DataList.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ProgramFormat.h"
#include "platform/ClockSource.h"

namespace {

// Passes the failing part, the running machine (or null) and the element count that could not be
// allocated to the program host.
void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) {
  ProgramHost().ReportMemoryError(part, context, count);
}

std::string DecimalText(std::int32_t value) { return std::to_string(value); }

// Exact comparison, so storing a NaN always counts as a change and always notifies.
bool SameReal(double a, double b) { return a == b; }  // a NaN always differs

// Lines of an attribute text split at carriage returns: a line feed right
// after one goes with it; a non-empty rest is one more line.
std::vector<std::string> SplitAtCarriageReturns(const std::string& text) {
  // Example: "a\r\nb\rc" gives "a", "b", "c"; "a\r" gives only "a"; an empty text gives no lines,
  // so callers must add one themselves.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Joins with commas and no escaping, so {"a,b"} and {"a","b"} give the same text; used only to
// compare two lists.
std::string CommaText(const std::vector<std::string>& texts) {
  std::string result;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) result += ',';
    result += texts[i];
  }
  return result;
}

}  // namespace

// Example: 14:05:09 local time gives 14 × 10000 + 5 × 100 + 9 = 140509. Any id other than the time
// id yields the date form.
std::int32_t ClockAttributeValue(int id) {
  const std::tm local = LocalDateTime();
  if (id == kSysNowTime) return local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// A number past the table gives null, and the caller then drops the reference. An empty slot gets
// a blank part that stays owned by Blanks, so the same number always returns the same pointer.
TObj* TPartTable::At(std::size_t number) {
  if (number >= Parts.size()) return nullptr;
  if (!Parts[number]) {
    Blanks.push_back(TObj::CreateBlank());
    Parts[number] = Blanks.back().get();
  }
  return Parts[number];
}

// Dependants, equations and FirstConnector keep their defaults. A pending copy must be queued
// again, because the engine's queue holds the source's address, not this one.
TValData::TValData(const TValData& source, TObj* owner)
    : Owner(owner),
      Type(source.Type),
      Flags(source.Flags),
      DimCount(source.DimCount),
      OpenLast(source.OpenLast),
      Pending(source.Pending),
      Count(source.Count),
      Dims(source.Dims),
      Values(source.Values),
      PendingValues(source.PendingValues),
      PendingMarks(source.PendingMarks) {
  if (Pending) RunEngineHost().QueueDelayedVariable(this);
}

TValData::~TValData() {
  // Cancelling unconditionally keeps the engine's delayed queue free of a dangling pointer,
  // whether or not this variable was pending.
  RunEngineHost().CancelDelayedVariable(this);
}

// An index outside the kind's vector, including a negative one that wraps to a huge size_t, reads
// as 0. Text elements are parsed as numbers, and an undeclared variable gives 0.
double TValData::RealAt(std::int32_t i) const {
  const auto k = static_cast<std::size_t>(i);
  switch (Type) {
    case kValueReal:
      return k < Values.Reals.size() ? Values.Reals[k] : 0.0;
    case kValueInteger:
      return k < Values.Integers.size() ? Values.Integers[k] : 0.0;
    case kValueText:
      return static_cast<std::size_t>(i) < Values.Texts.size() ? ParseNumberText(Values.Texts[static_cast<std::size_t>(i)])
                                                                : 0.0;
    default:
      return 0;
  }
}

std::int32_t TValData::IntegerAt(std::int32_t i) const {
  // Integer variables are read directly; every other kind goes through RealAt and ClampToInt32.
  if (Type == kValueInteger) return static_cast<std::size_t>(i) < Values.Integers.size() ? Values.Integers[static_cast<std::size_t>(i)] : 0;
  return ClampToInt32(RealAt(i));
}

std::string TValData::TextAt(std::int32_t i) const {
  switch (Type) {
    case kValueReal:
    case kValueInteger:
      // Reals are formatted with NumberText and integers in plain decimal; out of range gives the
      // text of 0.
      return Type == kValueReal ? NumberText(RealAt(i)) : DecimalText(IntegerAt(i));
    case kValueText:
      return static_cast<std::size_t>(i) < Values.Texts.size() ? Values.Texts[static_cast<std::size_t>(i)]
                                                                : std::string();
    default:
      return {};
  }
}

// Writes into either set passed in, converting to the variable's kind. An out-of-range index or an
// equal value returns false and leaves the set untouched, which is what keeps unchanged
// assignments from notifying.
bool TValData::StoreReal(TValues& into, std::int32_t i, double value) {
  const auto k = static_cast<std::size_t>(i);
  switch (Type) {
    case kValueReal:
      if (k >= into.Reals.size() || SameReal(into.Reals[k], value)) return false;
      into.Reals[k] = value;
      return true;
    case kValueInteger: {
      // The comparison is made after clamping, so a real that clamps to the stored integer is not
      // a change.
      const std::int32_t n = ClampToInt32(value);
      if (k >= into.Integers.size() || into.Integers[k] == n) return false;
      into.Integers[k] = n;
      return true;
    }
    case kValueText:
      return k < into.Texts.size() && StoreText(into, i, NumberText(value));
    default:
      return false;
  }
}

bool TValData::StoreInteger(TValues& into, std::int32_t i, std::int32_t value) {
  // Real and undeclared variables fall through to StoreReal, which returns false for undeclared.
  if (Type == kValueText) return StoreText(into, i, DecimalText(value));
  if (Type == kValueInteger) {
    const auto k = static_cast<std::size_t>(i);
    if (k >= into.Integers.size() || into.Integers[k] == value) return false;
    into.Integers[k] = value;
    return true;
  }
  return StoreReal(into, i, value);
}

bool TValData::StoreText(TValues& into, std::int32_t i, const std::string& value) {
  const auto k = static_cast<std::size_t>(i);
  // A number variable parses the text, so "12" stored into an integer element compares as 12.
  if (Type != kValueText) return StoreReal(into, i, ParseNumberText(value));
  if (k >= into.Texts.size() || into.Texts[k] == value) return false;
  into.Texts[k] = value;
  return true;
}

// Both sets are built fully in locals before either is replaced, so a bad_alloc leaves the old
// sets and Type as they were. Lossiness is judged only on the committed set, and only when
// converting from text: the number's text form differs from the original text.
bool TValData::ChangeType(std::uint8_t newType) {
  if ((Flags & kVarDeclared) || Type == newType) return false;
  const auto count = static_cast<std::size_t>(Count);
  bool lossy = false;
  try {
    if (newType == kValueReal || newType == kValueInteger) {
      TValues sets[2];
      const TValues* old[2] = {&Values, &PendingValues};
      for (int s = 0; s < 2; ++s) {
        std::vector<double> reals(newType == kValueReal ? count : 0);
        std::vector<std::int32_t> integers(newType == kValueInteger ? count : 0);
        for (std::size_t i = 0; i < count; ++i) {
          double value = 0;
          // Only the branch of the current Type can fire, so value stays 0 for elements missing
          // from the old vector.
          if (Type == kValueReal && i < old[s]->Reals.size()) value = old[s]->Reals[i];
          if (Type == kValueInteger && i < old[s]->Integers.size()) value = old[s]->Integers[i];
          const bool fromText = Type == kValueText && i < old[s]->Texts.size();
          if (fromText) value = ParseNumberText(old[s]->Texts[i]);
          if (newType == kValueReal) {
            reals[i] = value;
            if (fromText && !lossy && s == 0) lossy = NumberText(value) != old[s]->Texts[i];
          } else {
            integers[i] = ClampToInt32(value);
            if (fromText && !lossy && s == 0) lossy = DecimalText(integers[i]) != old[s]->Texts[i];
          }
        }
        sets[s].Reals = std::move(reals);
        sets[s].Integers = std::move(integers);
      }
      Values = std::move(sets[0]);
      PendingValues = std::move(sets[1]);
    } else if (newType == kValueText) {
      TValues sets[2];
      const TValues* old[2] = {&Values, &PendingValues};
      for (int s = 0; s < 2; ++s) {
        sets[s].Texts.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
          // An undeclared variable has no elements to convert, so every text stays empty.
          if (Type == kValueReal && i < old[s]->Reals.size()) sets[s].Texts[i] = NumberText(old[s]->Reals[i]);
          if (Type == kValueInteger && i < old[s]->Integers.size())
            sets[s].Texts[i] = DecimalText(old[s]->Integers[i]);
        }
      }
      Values = std::move(sets[0]);
      PendingValues = std::move(sets[1]);
    } else {
      // Any other target kind, such as undeclared, drops all elements while Count is unchanged.
      Values = {};
      PendingValues = {};
    }
  } catch (const std::bad_alloc&) {
    ReportMemoryError(Owner, ProgramHost().RunningMachine(), Count);
    return lossy;
  }
  Type = newType;
  return lossy;
}

void TValData::SetDimensionCount(int n) {
  // Example: -3 gives three dimensions, and 7 gives four. OpenLast is not set here.
  n = std::min(std::abs(n), 4);
  if (n == DimCount) return;
  DimCount = static_cast<std::int8_t>(n);
  // Resets every size to 1; if Dims already is all ones, SetDimensions returns early and the sets
  // keep their length.
  SetDimensions({1, 1, 1, 1}, nullptr);
}

// New elements are 0 or empty texts. PendingMarks grows only once it exists, which keeps "empty
// means no delayed store" intact.
void TValData::ResizeSets(std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  for (TValues* set : {&Values, &PendingValues}) {
    if (Type == kValueReal) set->Reals.resize(n, 0.0);
    if (Type == kValueInteger) set->Integers.resize(n, 0);
    if (Type == kValueText) set->Texts.resize(n);
  }
  if (!PendingMarks.empty()) PendingMarks.resize(n, 0);
}

// The fallback after a failed or oversized resize: one element per set, no marks, then the memory
// error report.
void TValData::ResetToOne(std::int64_t reportedCount, TExecDM* context) {
  Dims = {1, 1, 1, 1};
  Count = 1;
  PendingMarks.clear();
  for (TValues* set : {&Values, &PendingValues}) {
    *set = {};
    if (Type == kValueReal) set->Reals.assign(1, 0.0);
    if (Type == kValueInteger) set->Integers.assign(1, 0);
    if (Type == kValueText) set->Texts.assign(1, std::string());
  }
  ReportMemoryError(Owner, context, reportedCount);
}

void TValData::SetDimensions(const std::array<std::int32_t, 4>& sizes, TExecDM* context) {
  if (sizes == Dims) return;
  // Only the first DimCount sizes are applied, each raised to at least 1; the remaining entries of
  // Dims keep their old values. Example: DimCount 2 and sizes {3, 0, 9, 9} give sizes 3 and 1 and
  // a count of 3.
  const int dims = std::clamp<int>(DimCount, 0, 4);
  std::int64_t product = 1;
  bool tooLarge = false;
  for (int i = 0; i < dims; ++i) {
    Dims[static_cast<std::size_t>(i)] = std::max(sizes[static_cast<std::size_t>(i)], 1);
    // Tested at every step, so that the 64-bit product never overflows.
    if (tooLarge) continue;
    product *= Dims[static_cast<std::size_t>(i)];
    if (product > kMaxElements) tooLarge = true;
  }
  if (tooLarge) product = 1;
  // Any reshape drops pending state, because the pending set and marks no longer line up with the
  // new element order.
  if (Pending) RunEngineHost().CancelDelayedVariable(this);
  Pending = false;
  if (tooLarge) {
    ResetToOne(product, context);
    return;
  }
  try {
    ResizeSets(static_cast<std::int32_t>(product));
  } catch (const std::bad_alloc&) {
    ResetToOne(product, context);
    return;
  }
  Count = static_cast<std::int32_t>(product);
}

// b is the product of every size but the last, so the last size is needed / b rounded up. Example:
// sizes {3, n} and needed 7 give b = 3, a last size of 3 and a count of 9. Zero needed is treated
// as one.
bool TValData::GrowOpenDimension(std::int32_t needed, TExecDM* context) {
  if (needed == 0) needed = 1;
  if (needed == Count || DimCount <= 0) return false;
  const int last = std::min<int>(DimCount, 4) - 1;
  std::int64_t b = 1;
  for (int i = 0; i < last; ++i) b *= Dims[static_cast<std::size_t>(i)];
  std::int64_t size = std::max<std::int64_t>((static_cast<std::int64_t>(needed) + b - 1) / b, 1);
  // Caps the total near kOpenGrowthLimit, but never below one row of b elements.
  if (b * size > kOpenGrowthLimit) size = std::max<std::int64_t>(kOpenGrowthLimit / b, 1);
  const std::int64_t count = b * size;
  // The count is unchanged but the last size may still differ, so it is stored without touching
  // the sets.
  if (count == Count) {
    Dims[static_cast<std::size_t>(last)] = static_cast<std::int32_t>(size);
    return false;
  }
  try {
    const auto n = static_cast<std::size_t>(count);
    for (TValues* set : {&Values, &PendingValues}) {
      // Growing copies each set's last element into the new slots; shrinking cuts from the end.
      if (Type == kValueReal) set->Reals.resize(n, set->Reals.empty() ? 0.0 : set->Reals.back());
      if (Type == kValueInteger) set->Integers.resize(n, set->Integers.empty() ? 0 : set->Integers.back());
      if (Type == kValueText) set->Texts.resize(n, set->Texts.empty() ? std::string() : set->Texts.back());
    }
    if (!PendingMarks.empty()) PendingMarks.resize(n, 0);
  } catch (const std::bad_alloc&) {
    // Returns true because the shape did change, down to one element.
    ResetToOne(count, context);
    return true;
  }
  Dims[static_cast<std::size_t>(last)] = static_cast<std::int32_t>(size);
  Count = static_cast<std::int32_t>(count);
  return true;
}

// Open variables are first sized to the source's count. Each target element i takes source element
// min(i, last): a 4-element target from a 2-element source gets 0, 1, 1, 1, and a 1-element source
// fills everything.
void TValData::AssignFrom(const TValData& source, int cause) {
  bool changed = false;
  if (OpenLast) changed = GrowOpenDimension(source.Count, nullptr);
  if (source.Type != Type) {
    const std::uint8_t before = Type;
    // A declared variable keeps its type, and the store calls below convert each element.
    ChangeType(source.Type);
    changed = changed || Type != before;
  }
  // An empty or undeclared source changes nothing but the shape and type.
  if (source.Count > 0 && source.Type != kValueUndeclared) {
    for (std::int32_t i = 0; i < Count; ++i) {
      const std::int32_t from = std::min(i, source.Count - 1);
      switch (source.Type) {
        case kValueReal:
          changed = StoreReal(Values, i, source.Values.Reals[static_cast<std::size_t>(from)]) || changed;
          break;
        case kValueInteger:
          changed = StoreInteger(Values, i, source.Values.Integers[static_cast<std::size_t>(from)]) || changed;
          break;
        default:
          changed = StoreText(Values, i, source.TextAt(from)) || changed;
          break;
      }
    }
  }
  if (changed) NotifyChanged(cause);
}

bool TValData::StoreLines(const std::vector<std::string>& lines) {
  // A text list of a different length is replaced wholesale in both sets. A list of the same
  // length goes element by element, so only real differences count.
  if (Type == kValueText && lines.size() != Values.Texts.size()) {
    Values.Texts = lines;
    PendingValues.Texts = lines;
    return true;
  }
  // A declared number variable takes the lines as numbers.
  if (Type != kValueText) ResizeSets(static_cast<std::int32_t>(lines.size()));
  bool changed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) changed = StoreText(Values, static_cast<std::int32_t>(i), lines[i]) || changed;
  return changed;
}

void TValData::AssignFromAttribute(TObj* part, int id, int cause) {
  bool changed = false;
  // Data attribute: the variable becomes a one-dimensional list with one element per data line.
  // Dims and Count are set directly rather than through SetDimensions, so pending state is left in
  // place.
  if (id == kSysData) {
    const std::vector<std::string>& lines = DataListOf(*part);
    if (Type != kValueText) {
      ChangeType(kValueText);
      // Counted as changed only if the conversion happened; a declared number variable stays
      // numeric and StoreLines converts the lines.
      changed = Type == kValueText;
    }
    if (DimCount != 1) changed = true;
    DimCount = 1;
    Dims = {static_cast<std::int32_t>(lines.size()), 1, 1, 1};
    changed = StoreLines(lines) || changed;
    Count = static_cast<std::int32_t>(lines.size());
    if (!PendingMarks.empty()) PendingMarks.resize(lines.size(), 0);
    if (changed) NotifyChanged(cause);
    return;
  }

  if (DimCount != 1) {
    SetDimensionCount(1);
    changed = true;
  }
  if (id == kSysText || id == kSysPageName) {
    const std::string text = id == kSysText ? part->Text : part->GetPageName(part->CurPage);
    if (Type != kValueText) {
      ChangeType(kValueText);
      changed = changed || Type == kValueText;
    }
    // A multi-line text becomes one element per line; a text without a carriage return goes into
    // element 0 of whatever shape the variable has.
    if (text.find('\r') != std::string::npos) {
      std::vector<std::string> lines = SplitAtCarriageReturns(text);
      if (lines.empty()) lines.emplace_back();
      changed = StoreLines(lines) || changed;
      Dims = {static_cast<std::int32_t>(lines.size()), 1, 1, 1};
      Count = static_cast<std::int32_t>(lines.size());
      if (!PendingMarks.empty()) PendingMarks.resize(lines.size(), 0);
    } else {
      changed = StoreText(Values, 0, text) || changed;
    }
  } else {
    double value = 0;
    switch (id) {
      case kSysPagePos: value = part->PagePos; break;
      case kSysX: value = part->X; break;
      case kSysY: value = part->Y; break;
      case kSysAlpha: value = part->Alpha; break;
      case kSysAngle: value = part->Angle; break;
      case kSysScaleX: value = part->ScaleX; break;
      case kSysScaleY: value = part->ScaleY; break;
      case kSysWidth: value = part->Width; break;
      case kSysHeight: value = part->Height; break;
      case kSysPageCount: value = part->PageCount(); break;
      case kSysNameNumber: value = part->GetNameNumber(); break;
      case kSysNowTime:
      case kSysNowDate: value = ClockAttributeValue(id); break;
      // The assign-one code yields 1, and any id not listed yields 0.
      case CodeNumber(TChangeCode::AssignOne): value = 1; break;
      default: break;
    }
    if (Type != kValueReal) {
      ChangeType(kValueReal);
      changed = changed || Type == kValueReal;
    }
    changed = StoreReal(Values, 0, value) || changed;
  }
  if (changed) NotifyChanged(cause);
}

void TValData::SetAllOneOrZero(int cause) {
  bool changed = false;
  // An open variable shrinks to one element before the fill.
  if (OpenLast) changed = GrowOpenDimension(1, nullptr);
  // Only the assign-one cause writes ones; every other cause writes zeros, or empty texts for a
  // text variable.
  const bool one = cause == CodeNumber(TChangeCode::AssignOne);
  for (std::int32_t i = 0; i < Count; ++i) {
    if (Type == kValueText)
      changed = StoreText(Values, i, one ? "1" : "") || changed;
    else if (Type == kValueReal || Type == kValueInteger)
      changed = StoreInteger(Values, i, one ? 1 : 0) || changed;
  }
  if (changed) NotifyChanged(cause);
}

bool TValData::CommitPending() {
  bool changed = false;
  // A single-element variable commits without looking at marks. A text variable compares the whole
  // list, since it may hold several lines.
  if (Count == 1) {
    if (Type == kValueText) {
      if (CommaText(PendingValues.Texts) != CommaText(Values.Texts)) {
        Values.Texts = PendingValues.Texts;
        changed = true;
      }
    } else if (Type == kValueReal) {
      changed = StoreReal(Values, 0, PendingValues.Reals[0]);
    } else if (Type == kValueInteger) {
      changed = StoreInteger(Values, 0, PendingValues.Integers[0]);
    }
    return changed;
  }
  // Without marks no delayed store happened, so there is nothing to commit. After a commit the
  // marks are cleared but kept, so later stores can mark again.
  if (PendingMarks.empty()) return false;
  for (std::int32_t i = 0; i < Count; ++i) {
    if (!PendingMarks[static_cast<std::size_t>(i)]) continue;
    if (Type == kValueReal) changed = StoreReal(Values, i, PendingValues.Reals[static_cast<std::size_t>(i)]) || changed;
    if (Type == kValueInteger)
      changed = StoreInteger(Values, i, PendingValues.Integers[static_cast<std::size_t>(i)]) || changed;
    if (Type == kValueText && static_cast<std::size_t>(i) < PendingValues.Texts.size())
      changed = StoreText(Values, i, PendingValues.Texts[static_cast<std::size_t>(i)]) || changed;
  }
  std::fill(PendingMarks.begin(), PendingMarks.end(), 0);
  return changed;
}

void TValData::NotifyChanged(int cause) {
  // Compile-time assignments neither run statements nor reach connectors.
  if (cause == kCauseCompiled) return;
  // The list is read anew at every step: a run may add or remove dependants.
  for (std::size_t i = 0; i < Dependants.size();) {
    const auto [ref, statement] = Dependants[i];
    if (statement == -1) {
      ++i;
      continue;
    }
    TObj* part = ref.Get();
    // Entries whose part has gone or has no code are removed on the spot, and i is not advanced.
    if (!part || part->Code.empty()) {
      Dependants.erase(Dependants.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The run may change Dependants, which is why the loop re-reads the size and indexes instead
    // of iterating.
    ProgramHost().RunFor(part, statement, this, cause);
    ++i;
  }
  PassToConnectors();
}

void TValData::PassToConnectors() {
  // A variable an equation solves takes its value from the net, never gives.
  if ((Flags & kVarUnknown) || FirstConnector < 0 || !Owner) return;
  // The reference copy notices the owner being destroyed during propagation. Each connector's
  // position is checked again after every link, because propagation can remove or reorder
  // connectors.
  const TObjRef owner = Owner;
  std::vector<const TConnector*> visited;
  for (std::size_t i = static_cast<std::size_t>(FirstConnector); owner && i < Owner->Connectors.size(); ++i) {
    TConnector* c = Owner->Connectors[i].get();
    // The Propagating flag stops a net from re-entering this connector while it is passing the
    // value on. visited is shared by all connectors of this call.
    if (c->BoundVariable() != this || c->Kind == kConnectorFixedInput || c->Propagating) continue;
    c->Propagating = true;
    const std::vector<TConnector*> links = c->Links;
    for (TConnector* link : links) {
      if (!owner || i >= Owner->Connectors.size() || Owner->Connectors[i].get() != c) break;
      if (c->IsLinkedTo(link)) link->PropagateValue(this, visited);
    }
    // If the connector has gone, its flag is not reset and the walk stops.
    if (!owner || i >= Owner->Connectors.size() || Owner->Connectors[i].get() != c) return;
    c->Propagating = false;
  }
}

std::string TValData::VariableName() const {
  // Found by a linear search of the owner's variable list for this object; an unlisted variable
  // has no name.
  if (!Owner) return {};
  for (const TVariableEntry& entry : Owner->Variables)
    if (entry.Value.get() == this) return entry.Name;
  return {};
}

double TValData::AsDouble() const {
  // Only element 0 is read; a variable with no elements gives 0.
  if (Count < 1) return 0;
  if (Type == kValueText) {
    if (Values.Texts.empty()) return 0;
    // The longest leading number, as the C conversion reads it.
    const std::string& text = Values.Texts[0];
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A text that starts with no number gives 0, and "12abc" gives 12.
    return end == text.c_str() ? 0 : value;
  }
  if (Type == kValueReal || Type == kValueInteger) return RealAt(0);
  return 0;
}
