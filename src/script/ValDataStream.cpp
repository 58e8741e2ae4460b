// The stored record of a variable inside its part's record.

#include <algorithm>

#include "model/Obj.h"
#include "script/RecordStream.h"
#include "script/ValData.h"

namespace {

// The shape byte: the low four bits hold the dimension count, 0x40 says a pending set and marks
// follow, and 0x80 marks the last dimension open.
enum : std::uint8_t {
  kShapeDims = 0x0F,
  kShapePending = 0x40,
  kShapeOpenLast = 0x80,
};

// Numbers are written as exactly count elements, with zeros past the vector's end, so the reader
// can size them from the shape. Texts write their own list size instead, which may differ from
// count.
void WriteSet(TRecordWriter& stream, std::uint8_t type, const TValues& set, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  switch (type) {
    case kValueReal:
      for (std::size_t i = 0; i < n; ++i) stream.Double(i < set.Reals.size() ? set.Reals[i] : 0.0);
      break;
    case kValueInteger:
      for (std::size_t i = 0; i < n; ++i) stream.I32(i < set.Integers.size() ? set.Integers[i] : 0);
      break;
    case kValueText:
      stream.I32(static_cast<std::int32_t>(set.Texts.size()));
      for (const std::string& text : set.Texts) stream.String(text);
      break;
    default:
      break;
  }
}

// Every comma splits: "a,,b" gives three items, and a text with no comma gives one item.
std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      result.push_back(text.substr(start));
      return result;
    }
    result.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// A text list: a count and that many records, or one comma text of the older
// form, whose head has one of the two top bits set. Every count is checked
// against the bytes left (a record takes at least four).
bool ReadTexts(TRecordReader& stream, std::vector<std::string>& texts) {
  std::int32_t n = 0;
  if (!stream.I32(n)) return false;
  // A head with bit 31 or 30 set is not taken as a count. Its four bytes are stepped back over and
  // read again as one string record of the older comma form.
  if (static_cast<std::uint32_t>(n) & 0xC0000000u) {
    stream.Back(4);
    std::string comma;
    if (!stream.String(comma)) return false;
    texts = SplitComma(comma);
    return true;
  }
  // The top-bit test above already caught negatives, so n is below 2^30 here. A count of 1000
  // needs at least 4000 bytes left.
  if (static_cast<std::size_t>(n) > stream.Remaining() / 4) return stream.Fail();
  texts.resize(static_cast<std::size_t>(n));
  for (std::string& text : texts)
    if (!stream.String(text)) return false;
  return true;
}

// Any type other than real is read as integers. The caller passes only real or integer here.
bool ReadNumbers(TRecordReader& stream, std::uint8_t type, TValues& set, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  if (type == kValueReal) {
    set.Reals.resize(n);
    for (double& value : set.Reals)
      if (!stream.Double(value)) return false;
  } else {
    set.Integers.resize(n);
    for (std::int32_t& value : set.Integers)
      if (!stream.I32(value)) return false;
  }
  return true;
}

}  // namespace

// Record order: type, flags byte, first connector, dependants, equations, shape, count, four
// sizes, values, then the pending values and marks when pending. Dependants whose part is gone are
// dropped before the flags are built, so a list of only dead references writes no dependants
// section.
void TValData::WriteToStream(TRecordWriter& stream) const {
  std::vector<std::pair<TObj*, std::int32_t>> pairs;
  for (const auto& [ref, statement] : Dependants)
    if (TObj* part = ref.Get()) pairs.emplace_back(part, statement);
  // The flags byte is rebuilt: the low four bits of Flags, plus a section bit for each non-empty
  // list.
  std::uint8_t flags = Flags & 0x0F;
  if (!pairs.empty()) flags |= kVarHasDependants;
  if (!Equations.empty()) flags |= kVarHasEquations;
  stream.U8(Type);
  stream.U8(flags);
  stream.I32(FirstConnector);
  if (!pairs.empty()) {
    // The count is of numbers, two per pair: three live dependants write 6.
    stream.I32(static_cast<std::int32_t>(pairs.size() * 2));
    for (const auto& [part, statement] : pairs) {
      // Parts are stored by object number, which the reader turns back into parts through its part
      // table.
      stream.I32(part->ObjectNumber);
      stream.I32(statement);
    }
  }
  if (!Equations.empty()) {
    stream.I32(static_cast<std::int32_t>(Equations.size()));
    for (std::int32_t index : Equations) stream.I32(index);
  }
  std::uint8_t shape = static_cast<std::uint8_t>(DimCount & kShapeDims);
  if (OpenLast) shape |= kShapeOpenLast;
  if (Pending) shape |= kShapePending;
  stream.U8(shape);
  stream.I32(Count);
  // All four sizes are written whatever DimCount is.
  for (std::int32_t size : Dims) stream.I32(size);
  WriteSet(stream, Type, Values, Count);
  if (Pending) {
    WriteSet(stream, Type, PendingValues, Count);
    // Marks take one byte per element, with 0 past the vector's end.
    for (std::size_t i = 0; i < static_cast<std::size_t>(Count); ++i)
      stream.U8(i < PendingMarks.size() ? PendingMarks[i] : 0);
  }
}

// Clears every list and the pending state first, so sections the record leaves out keep nothing
// old. Every failure goes through refuse.
bool TValData::ReadFromStream(TObj* owner, TRecordReader& stream, TPartTable& parts) {
  Values = {};
  PendingValues = {};
  PendingMarks.clear();
  Owner = owner;
  Dependants.clear();
  Equations.clear();
  Pending = false;
  PendingSlot = 0x10000;

  // A refused record leaves a sound one-element real.
  auto refuse = [this, &stream]() {
    // Owner, Flags and FirstConnector keep what was set or read before the failure. The result is
    // the stream's own failure result.
    Type = kValueReal;
    DimCount = 0;
    OpenLast = false;
    Pending = false;
    Count = 1;
    Dims = {1, 0, 0, 0};
    Values = {};
    Values.Reals.assign(1, 0.0);
    PendingValues = Values;
    PendingMarks.clear();
    Dependants.clear();
    Equations.clear();
    return stream.Fail();
  };

  if (!stream.U8(Type) || !stream.U8(Flags) || !stream.I32(FirstConnector)) return refuse();
  // Undeclared (9) is accepted along with the three value types.
  if (Type != kValueReal && Type != kValueInteger && Type != kValueText && Type != kValueUndeclared) return refuse();
  if (Flags & kVarHasDependants) {
    std::int32_t n = 0;
    // Checked before looping: n/2 pairs of eight bytes each must fit in the bytes left.
    if (!stream.I32(n) || n < 0 || static_cast<std::size_t>(n / 2) > stream.Remaining() / 8) return refuse();
    for (std::int32_t i = 0; i < n / 2; ++i) {
      std::int32_t number = 0;
      std::int32_t statement = 0;
      if (!stream.I32(number) || !stream.I32(statement)) return refuse();
      // Negative object numbers are skipped. Numbers the part table does not resolve are dropped
      // without failing.
      if (number < 0) continue;
      if (TObj* part = parts.At(static_cast<std::size_t>(number))) Dependants.emplace_back(part, statement);
    }
  }
  if (Flags & kVarHasEquations) {
    std::int32_t n = 0;
    if (!stream.I32(n) || n < 0 || static_cast<std::size_t>(n) > stream.Remaining() / 4) return refuse();
    Equations.resize(static_cast<std::size_t>(n));
    for (std::int32_t& index : Equations)
      if (!stream.I32(index)) return refuse();
  }
  // A record flagged value-less ends here. The variable becomes a one-element real zero with one
  // zero mark, and only the low three flag bits are kept.
  if (Flags & kVarValueLess) {
    Flags = static_cast<std::uint8_t>(Flags & 0x07);
    Type = kValueReal;
    DimCount = 0;
    OpenLast = false;
    Count = 1;
    Dims = {1, 0, 0, 0};
    Values.Reals.assign(1, 0.0);
    PendingValues.Reals.assign(1, 0.0);
    PendingMarks.assign(1, 0);
    return true;
  }

  std::uint8_t shape = 0;
  if (!stream.U8(shape) || !stream.I32(Count)) return refuse();
  for (std::int32_t& size : Dims)
    if (!stream.I32(size)) return refuse();
  const int dims = shape & kShapeDims;
  OpenLast = (shape & kShapeOpenLast) != 0;
  const bool pending = (shape & kShapePending) != 0;
  // The shape must hold together before anything is allocated for it: at most
  // four dimensions, sizes that multiply (in 64 bits) to the count, a count
  // within the element limit and within what the bytes left can carry.
  if (dims > 4) return refuse();
  // Only the first dims sizes are checked. For example, dims 2 with sizes 3 and 4 needs Count 12,
  // and dims 0 gives product 1, so Count must be 1.
  std::int64_t product = 1;
  for (int i = 0; i < dims; ++i) {
    if (Dims[static_cast<std::size_t>(i)] < 1) return refuse();
    product *= Dims[static_cast<std::size_t>(i)];
    if (product > kMaxElements) return refuse();
  }
  if (Count != product) return refuse();
  const std::size_t elementBytes = Type == kValueReal ? 8 : Type == kValueInteger ? 4 : Type == kValueText ? 0 : 0;
  const std::size_t sets = pending ? 2 : 1;
  // A pending real of 100 elements needs 1600 bytes left.
  if (elementBytes && static_cast<std::size_t>(Count) > stream.Remaining() / (elementBytes * sets)) return refuse();
  // Texts are checked at one byte per element.
  if (Type == kValueText && static_cast<std::size_t>(Count) > stream.Remaining()) return refuse();
  DimCount = static_cast<std::int8_t>(dims);
  const auto count = static_cast<std::size_t>(Count);

  if (Type == kValueText) {
    // ReadTexts may return any number of texts: longer lists are cut and shorter ones padded with
    // empty texts below.
    if (!ReadTexts(stream, Values.Texts)) return refuse();
    if (pending) {
      if (!ReadTexts(stream, PendingValues.Texts)) return refuse();
    }
    // The lists always hold Count texts.
    Values.Texts.resize(count);
    PendingValues.Texts.resize(count);
  } else if (Type != kValueUndeclared) {
    if (!ReadNumbers(stream, Type, Values, Count)) return refuse();
    if (pending) {
      if (!ReadNumbers(stream, Type, PendingValues, Count)) return refuse();
    } else {
      // Without a pending set in the record, the pending set is zero-filled to Count elements of
      // the variable's type.
      PendingValues.Reals.assign(Type == kValueReal ? count : 0, 0.0);
      PendingValues.Integers.assign(Type == kValueInteger ? count : 0, 0);
    }
  }
  // Marks always hold Count bytes: zeros unless the record carries them.
  PendingMarks.assign(count, 0);
  if (pending) {
    // One byte per mark must remain.
    if (count > stream.Remaining()) return refuse();
    for (std::uint8_t& mark : PendingMarks)
      if (!stream.U8(mark)) return refuse();
  }
  Pending = pending;
  // Only the low four flag bits stay in memory, matching what WriteToStream keeps of them.
  Flags &= 0x0F;
  return true;
}
