// The stored record of a variable inside its part's record.

#include <algorithm>

#include "model/Obj.h"
#include "model/ValData.h"
#include "storage/VFile.h"

namespace {

// The board stream reads zeros past its end, so every field is checked
// against the bytes left before it is read.
std::int64_t Left(TVFile& stream) { return static_cast<std::int64_t>(stream.Size()) - stream.Position; }

// Every reader checks the bytes left first and returns false without reading, so callers can
// refuse the whole record.
bool ReadU8(TVFile& stream, std::uint8_t& value) {
  if (Left(stream) < 1) return false;
  std::int8_t byte = 0;
  // The byte is read as signed and reinterpreted, so stored values from 128 to 255 come back
  // unchanged.
  stream.ReadChar(byte);
  value = static_cast<std::uint8_t>(byte);
  return true;
}

bool ReadI32(TVFile& stream, std::int32_t& value) {
  if (Left(stream) < 4) return false;
  stream.ReadInt(value);
  return true;
}

bool ReadReal(TVFile& stream, double& value) {
  if (Left(stream) < 8) return false;
  stream.ReadDouble(value);
  return true;
}

// A string record longer than the bytes left is skipped by the stream, which
// then stands past its end: the record is damaged.
bool ReadText(TVFile& stream, std::string& text) {
  if (Left(stream) < 4) return false;
  text = stream.ReadString();
  // The four-byte check covers only the length head; a negative Left after the read marks a record
  // that ran past the end.
  return Left(stream) >= 0;
}

void WriteU8(TVFile& stream, std::uint8_t value) { stream.WriteChar(static_cast<std::int8_t>(value)); }

// Layout of the shape byte: the low four bits are the dimension count, 0x40 says a pending set and
// marks follow, and 0x80 marks an open last dimension.
enum : std::uint8_t {
  kShapeDims = 0x0F,
  kShapePending = 0x40,
  kShapeOpenLast = 0x80,
};

// Numbers are written as exactly count elements, with 0 for any missing; texts are written as
// their own list length followed by the records.
void WriteSet(TVFile& stream, std::uint8_t type, const TValues& set, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  switch (type) {
    case kValueReal:
      for (std::size_t i = 0; i < n; ++i) stream.WriteDouble(i < set.Reals.size() ? set.Reals[i] : 0.0);
      break;
    case kValueInteger:
      for (std::size_t i = 0; i < n; ++i) stream.WriteInt(i < set.Integers.size() ? set.Integers[i] : 0);
      break;
    case kValueText:
      stream.WriteInt(static_cast<std::int32_t>(set.Texts.size()));
      for (const std::string& text : set.Texts) stream.WriteString(text);
      break;
    default:
      break;
  }
}

// Example: "a,,b" gives "a", "", "b", and an empty text gives one empty element.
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
// form, whose head has one of the two top bits set (a UTF-16 record). Every
// count is checked against the bytes left (a record takes at least four).
bool ReadTexts(TVFile& stream, std::vector<std::string>& texts) {
  std::int32_t n = 0;
  if (!ReadI32(stream, n)) return false;
  // A head with either top bit set is the start of an old comma record, so the stream steps back
  // four bytes and reads it whole as a string.
  if (static_cast<std::uint32_t>(n) & 0xC0000000u) {
    stream.Seek(stream.Position - 4);
    std::string comma;
    if (!ReadText(stream, comma)) return false;
    texts = SplitComma(comma);
    return true;
  }
  // Also rejects negative counts, because those have the top bit set and took the branch above.
  if (n > Left(stream) / 4) return false;
  texts.resize(static_cast<std::size_t>(n));
  for (std::string& text : texts)
    if (!ReadText(stream, text)) return false;
  return true;
}

// Reads exactly count elements into the real or integer vector; every type other than real is read
// as integers.
bool ReadNumbers(TVFile& stream, std::uint8_t type, TValues& set, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  if (type == kValueReal) {
    set.Reals.resize(n);
    for (double& value : set.Reals)
      if (!ReadReal(stream, value)) return false;
  } else {
    set.Integers.resize(n);
    for (std::int32_t& value : set.Integers)
      if (!ReadI32(stream, value)) return false;
  }
  return true;
}

}  // namespace

// Record order: type, flags, first connector, optional dependant pairs, optional equation indexes,
// shape byte, count, four sizes, committed set, then the pending set and count marks when pending.
void TValData::WriteToStream(TVFile& stream) const {
  std::vector<std::pair<TObj*, std::int32_t>> pairs;
  for (const auto& [ref, statement] : Dependants)
    if (TObj* part = ref.Get()) pairs.emplace_back(part, statement);
  // Only the low four flag bits are kept, and the dependant and equation bits are recomputed from
  // what is actually written.
  std::uint8_t flags = Flags & 0x0F;
  if (!pairs.empty()) flags |= kVarHasDependants;
  if (!Equations.empty()) flags |= kVarHasEquations;
  WriteU8(stream, Type);
  WriteU8(stream, flags);
  stream.WriteInt(FirstConnector);
  if (!pairs.empty()) {
    // The count written is the number of integers, twice the number of pairs, which the reader
    // halves.
    stream.WriteInt(static_cast<std::int32_t>(pairs.size() * 2));
    for (const auto& [part, statement] : pairs) {
      // Dependants whose part has gone are left out. The part's ObjectNumber must have been
      // assigned by a numbering pass before the save.
      stream.WriteInt(part->ObjectNumber);
      stream.WriteInt(statement);
    }
  }
  if (!Equations.empty()) {
    stream.WriteInt(static_cast<std::int32_t>(Equations.size()));
    for (std::int32_t index : Equations) stream.WriteInt(index);
  }
  std::uint8_t shape = static_cast<std::uint8_t>(DimCount & kShapeDims);
  if (OpenLast) shape |= kShapeOpenLast;
  if (Pending) shape |= kShapePending;
  WriteU8(stream, shape);
  stream.WriteInt(Count);
  for (std::int32_t size : Dims) stream.WriteInt(size);
  WriteSet(stream, Type, Values, Count);
  if (Pending) {
    WriteSet(stream, Type, PendingValues, Count);
    for (std::size_t i = 0; i < static_cast<std::size_t>(Count); ++i)
      WriteU8(stream, i < PendingMarks.size() ? PendingMarks[i] : 0);
  }
}

// Resets every field the record carries before reading, so a refusal never leaves data from the
// previous variable.
bool TValData::ReadFromStream(TObj* owner, TVFile& stream, TPartTable& parts) {
  Values = {};
  PendingValues = {};
  PendingMarks.clear();
  Owner = owner;
  Dependants.clear();
  Equations.clear();
  Pending = false;
  PendingSlot = 0x10000;

  // A refused record leaves a sound one-element real.
  auto refuse = [this]() {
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
    return false;
  };

  if (!ReadU8(stream, Type) || !ReadU8(stream, Flags) || !ReadI32(stream, FirstConnector)) return refuse();
  if (Type != kValueReal && Type != kValueInteger && Type != kValueText && Type != kValueUndeclared) return refuse();
  if (Flags & kVarHasDependants) {
    std::int32_t n = 0;
    // Each pair takes eight bytes, so a count that the rest of the stream cannot hold is refused
    // before any loop.
    if (!ReadI32(stream, n) || n < 0 || n / 2 > Left(stream) / 8) return refuse();
    for (std::int32_t i = 0; i < n / 2; ++i) {
      std::int32_t number = 0;
      std::int32_t statement = 0;
      if (!ReadI32(stream, number) || !ReadI32(stream, statement)) return refuse();
      // Negative numbers are skipped, and numbers beyond the table give null from At and are
      // dropped; the pairs are still consumed.
      if (number < 0) continue;
      if (TObj* part = parts.At(static_cast<std::size_t>(number))) Dependants.emplace_back(part, statement);
    }
  }
  if (Flags & kVarHasEquations) {
    std::int32_t n = 0;
    if (!ReadI32(stream, n) || n < 0 || n > Left(stream) / 4) return refuse();
    Equations.resize(static_cast<std::size_t>(n));
    for (std::int32_t& index : Equations)
      if (!ReadI32(stream, index)) return refuse();
  }
  // A record without values ends here as a one-element real with one zero mark; only the unknown,
  // assigned and declared bits survive.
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
  if (!ReadU8(stream, shape) || !ReadI32(stream, Count)) return refuse();
  for (std::int32_t& size : Dims)
    if (!ReadI32(stream, size)) return refuse();
  const int dims = shape & kShapeDims;
  OpenLast = (shape & kShapeOpenLast) != 0;
  const bool pending = (shape & kShapePending) != 0;
  // The shape must hold together before anything is allocated for it: at most
  // four dimensions, sizes that multiply (in 64 bits) to the count, a count
  // within the element limit and within what the bytes left can carry.
  if (dims > 4) return refuse();
  std::int64_t product = 1;
  // Example: two dimensions with sizes {3, 4} must come with a count of 12. Zero dimensions give a
  // product of 1, so the count must be 1.
  for (int i = 0; i < dims; ++i) {
    if (Dims[static_cast<std::size_t>(i)] < 1) return refuse();
    product *= Dims[static_cast<std::size_t>(i)];
    if (product > kMaxElements) return refuse();
  }
  if (Count != product) return refuse();
  const std::size_t elementBytes = Type == kValueReal ? 8 : Type == kValueInteger ? 4 : Type == kValueText ? 0 : 0;
  const std::size_t sets = pending ? 2 : 1;
  // Reals need eight bytes and integers four per element, doubled when a pending set follows.
  if (elementBytes && Count > Left(stream) / static_cast<std::int64_t>(elementBytes * sets)) return refuse();
  // Text elements are checked more loosely, at least one byte each, because a list can be the
  // older comma form.
  if (Type == kValueText && Count > Left(stream)) return refuse();
  DimCount = static_cast<std::int8_t>(dims);
  const auto count = static_cast<std::size_t>(Count);

  if (Type == kValueText) {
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
      PendingValues.Reals.assign(Type == kValueReal ? count : 0, 0.0);
      PendingValues.Integers.assign(Type == kValueInteger ? count : 0, 0);
    }
  }
  // Marks are always Count bytes after a read, zero unless the record carried pending marks.
  PendingMarks.assign(count, 0);
  if (pending) {
    if (static_cast<std::int64_t>(count) > Left(stream)) return refuse();
    for (std::uint8_t& mark : PendingMarks)
      if (!ReadU8(stream, mark)) return refuse();
  }
  Pending = pending;
  // Drops the stream-only bits, leaving the unknown, assigned and declared bits.
  Flags &= 0x0F;
  return true;
}
