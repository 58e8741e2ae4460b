/*
 * Holds one bulk datum of a journal entry and turns it into bytes and back. Every setter starts
 * from Reset and then fills Kind, Ints and either Data or Strings. Run kinds keep (start, end)
 * pairs in Ints, with the elements of all runs packed one after another. Payload kinds keep the
 * payload and then the path in Data, with Ints[0] as the total size and Ints[1] as the path
 * length. WriteTo and WriteBlock both write through WriteBody, and ReadFrom and LoadFromBlock both
 * read through ReadBody, which checks each count against the bytes left and leaves an empty datum
 * when a check fails.
 */
#include "journal/RecArrayData.h"

#include <algorithm>
#include <cstring>

#include "journal/FieldReader.h"
#include "platform/LittleEndian.h"

namespace {

bool IsKnownKind(std::int32_t kind) {
  // The kind is stored as an int32 but held in a byte: a larger number is
  // no kind, not the byte it would wrap to.
  if (kind < 0 || kind > 127) return false;
  // The numbers 4 to 6, 8 and 12 have no case here, so they fall through to false.
  switch (static_cast<TRecArrayKind>(kind)) {
    case TRecArrayKind::Empty:
    case TRecArrayKind::Ints:
    case TRecArrayKind::Doubles:
    case TRecArrayKind::Strings:
    case TRecArrayKind::DrawingDiff:
    case TRecArrayKind::PartSnapshot:
    case TRecArrayKind::PartImage:
    case TRecArrayKind::PartStream:
    case TRecArrayKind::PageList:
    case TRecArrayKind::Connectors:
    case TRecArrayKind::ParentChild:
    case TRecArrayKind::PartInfo:
      return true;
  }
  return false;
}

// Kinds 9 and above are payload plus path; Empty up to DrawingDiff are run kinds.
bool HasPayload(TRecArrayKind kind) { return static_cast<int>(kind) >= 9; }

// Bytes each element of a run kind takes in Data; 0 for strings and for kinds
// that carry nothing.
std::size_t ElementSize(TRecArrayKind kind) {
  switch (kind) {
    case TRecArrayKind::Ints: return 4;
    case TRecArrayKind::Doubles: return 8;
    case TRecArrayKind::DrawingDiff: return 1;
    default: return 0;
  }
}

bool ReadInt(std::span<const std::uint8_t> bytes, std::size_t& pos, std::int32_t& value) {
  // Checking pos against the size first keeps size - pos from wrapping below zero.
  if (pos > bytes.size() || bytes.size() - pos < 4) return false;
  value = static_cast<std::int32_t>(GetLe32(bytes.data() + pos));
  pos += 4;
  return true;
}

}  // namespace

void TRecArrayData::Reset() {
  Kind = TRecArrayKind::Empty;
  Ints.clear();
  Data.clear();
  Strings.clear();
}

void TRecArrayData::SetInts(std::span<const std::int32_t> values) {
  Reset();
  Kind = TRecArrayKind::Ints;
  Ints = {0, static_cast<std::int32_t>(values.size())};
  // Each element takes 4 little-endian bytes, so n values give 4n bytes of Data.
  for (std::int32_t v : values) AppendLe32(Data, static_cast<std::uint32_t>(v));
}

void TRecArrayData::SetDoubles(std::span<const double> values) {
  Reset();
  Kind = TRecArrayKind::Doubles;
  Ints = {0, static_cast<std::int32_t>(values.size())};
  for (double v : values) AppendDouble(Data, v);
}

void TRecArrayData::SetStrings(std::span<const std::string> values) {
  Reset();
  Kind = TRecArrayKind::Strings;
  Ints = {0, static_cast<std::int32_t>(values.size())};
  Strings.assign(values.begin(), values.end());
}

namespace {

// The maximal runs of flagged elements as (start, end) pairs; each flagged
// element is handed to take in order.
template <typename TTake>
std::vector<std::int32_t> FlaggedRuns(std::size_t n, std::span<const std::uint8_t> flags, TTake take) {
  std::vector<std::int32_t> runs;
  // Elements beyond the end of flags count as unflagged.
  n = std::min(n, flags.size());
  for (std::size_t i = 0; i < n;) {
    if (!flags[i]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < n && flags[i]) take(i++);
    // For example, flags 0,1,1,0,1 give the runs (1,3) and (4,5), and take is called for 1, 2 and
    // 4.
    runs.push_back(static_cast<std::int32_t>(start));
    runs.push_back(static_cast<std::int32_t>(i));
  }
  return runs;
}

}  // namespace

void TRecArrayData::SetChangedInts(std::span<const std::int32_t> values, std::span<const std::uint8_t> flags) {
  Reset();
  Ints = FlaggedRuns(values.size(), flags, [&](std::size_t i) { AppendLe32(Data, static_cast<std::uint32_t>(values[i])); });
  // When nothing is flagged, Kind stays Empty and Ints stays empty, so WriteTo writes a single 0.
  if (!Ints.empty()) Kind = TRecArrayKind::Ints;
}

void TRecArrayData::SetChangedDoubles(std::span<const double> values, std::span<const std::uint8_t> flags) {
  Reset();
  Ints = FlaggedRuns(values.size(), flags, [&](std::size_t i) { AppendDouble(Data, values[i]); });
  if (!Ints.empty()) Kind = TRecArrayKind::Doubles;
}

void TRecArrayData::SetChangedStrings(std::span<const std::string> values, std::span<const std::uint8_t> flags) {
  Reset();
  Ints = FlaggedRuns(values.size(), flags, [&](std::size_t i) { Strings.push_back(values[i]); });
  if (!Ints.empty()) Kind = TRecArrayKind::Strings;
}

std::size_t TRecArrayData::HeldElements() const {
  if (Kind == TRecArrayKind::Strings) return Strings.size();
  if (Kind != TRecArrayKind::Ints && Kind != TRecArrayKind::Doubles) return 0;
  // For example, Ints with 12 bytes of Data hold 3 elements.
  return Data.size() / ElementSize(Kind);
}

double TRecArrayData::NumberAt(std::size_t k) const {
  // Nothing is bounds-checked here, so the caller must keep k below HeldElements(); any kind other
  // than Ints is read as 8-byte doubles.
  if (Kind == TRecArrayKind::Ints) return static_cast<std::int32_t>(GetLe32(Data.data() + k * 4));
  const std::uint64_t bits = GetLe64(Data.data() + k * 8);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void TRecArrayData::SetDoubleAt(std::size_t k, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutLe64(Data.data() + k * 8, bits);
}

void TRecArrayData::IntsToDoubles() {
  if (Kind != TRecArrayKind::Ints) return;
  const std::size_t held = HeldElements();
  std::vector<std::uint8_t> doubles;
  doubles.reserve(held * 8);
  // Every int32 converts to a double exactly, so each element grows from 4 to 8 bytes while the
  // runs in Ints stay the same.
  for (std::size_t k = 0; k < held; ++k) AppendDouble(doubles, NumberAt(k));
  Data = std::move(doubles);
  Kind = TRecArrayKind::Doubles;
}

std::int64_t TRecArrayData::RunElements() const {
  std::int64_t total = 0;
  // A trailing int without a partner is ignored.
  for (std::size_t i = 0; i + 1 < Ints.size(); i += 2) {
    const std::int64_t run = std::int64_t{Ints[i + 1]} - Ints[i];
    if (run < 0 || Ints[i] < 0) return -1;
    total += run;
    // Keeping the total within int32 means that multiplying it by an element size of at most 8
    // cannot overflow in ReadBody. For example, the runs (0,5) and (7,9) give 7.
    if (total > 0x7FFFFFFF) return -1;
  }
  return total;
}

std::span<const std::uint8_t> TRecArrayData::Payload() const {
  // For example, Ints {10,3} give the first 7 bytes as the payload and the last 3 as the path.
  if (Ints.size() < 2 || Ints[1] < 0 || Ints[1] > Ints[0] || static_cast<std::size_t>(Ints[0]) > Data.size())
    return {};
  return std::span<const std::uint8_t>(Data).first(static_cast<std::size_t>(Ints[0] - Ints[1]));
}

std::string TRecArrayData::Path() const {
  if (Ints.size() < 2 || Ints[1] < 0 || Ints[1] > Ints[0] || static_cast<std::size_t>(Ints[0]) > Data.size())
    return {};
  return std::string(Data.begin() + (Ints[0] - Ints[1]), Data.begin() + Ints[0]);
}

void TRecArrayData::SetPayload(TRecArrayKind kind, std::span<const std::uint8_t> payload, const std::string& path) {
  Reset();
  Kind = kind;
  Data.assign(payload.begin(), payload.end());
  Data.insert(Data.end(), path.begin(), path.end());
  // Ints is replaced by exactly these two values, so any extra ints must be pushed afterwards.
  Ints = {static_cast<std::int32_t>(Data.size()), static_cast<std::int32_t>(path.size())};
}

void TRecArrayData::WriteBody(std::vector<std::uint8_t>& out) const {
  AppendLe32(out, static_cast<std::uint32_t>(Ints.size()));
  for (std::int32_t v : Ints) AppendLe32(out, static_cast<std::uint32_t>(v));
  // The kind is written as a full 32-bit field, which ReadBody range-checks.
  AppendLe32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(Kind)));
  // For strings, Data is not written; each string goes out as its length followed by its bytes.
  if (Kind == TRecArrayKind::Strings) {
    for (const std::string& s : Strings) {
      AppendLe32(out, static_cast<std::uint32_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
    }
    return;
  }
  out.insert(out.end(), Data.begin(), Data.end());
}

void TRecArrayData::WriteTo(std::vector<std::uint8_t>& out) const {
  // ReadBody reads this single 0 back as an empty datum.
  if (Ints.empty()) {
    AppendLe32(out, 0);
    return;
  }
  WriteBody(out);
}

std::size_t TRecArrayData::WriteBlock(std::vector<std::uint8_t>& out) const {
  if (Ints.empty()) return 0;
  const std::size_t start = out.size();
  // This placeholder is filled in afterwards with the block's total size, counting the size field
  // itself.
  AppendLe32(out, 0);
  WriteBody(out);
  const std::size_t size = out.size() - start;
  PutLe32(out.data() + start, static_cast<std::uint32_t>(size));
  return size;
}

bool TRecArrayData::ReadBody(std::span<const std::uint8_t> bytes, std::size_t& pos) {
  Reset();
  std::int32_t n = 0;
  if (!ReadInt(bytes, pos, n) || n < 0) return false;
  // An empty datum is a success, with pos just past the count.
  if (n == 0) return true;
  // The ints and the kind must fit into what is left.
  if (static_cast<std::uint64_t>(n) + 1 > (bytes.size() - pos) / 4) return false;
  Ints.resize(static_cast<std::size_t>(n));
  // The size check above ensures that these reads, and the read of the kind, succeed.
  for (std::int32_t& v : Ints) ReadInt(bytes, pos, v);
  std::int32_t kind = 0;
  ReadInt(bytes, pos, kind);
  if (!IsKnownKind(kind)) {
    Reset();
    return false;
  }
  Kind = static_cast<TRecArrayKind>(kind);
  const std::size_t left = bytes.size() - pos;
  // A payload kind copies Ints[0] bytes as they are; ints after the first two are kept as read.
  if (HasPayload(Kind)) {
    if (Ints.size() < 2 || Ints[0] < 0 || static_cast<std::size_t>(Ints[0]) > left || Ints[1] < 0 ||
        Ints[1] > Ints[0]) {
      Reset();
      return false;
    }
    Data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos) + Ints[0]);
    pos += static_cast<std::size_t>(Ints[0]);
    return true;
  }
  const std::int64_t elements = RunElements();
  if (elements < 0) {
    Reset();
    return false;
  }
  if (Kind == TRecArrayKind::Strings) {
    // Every string takes at least its length field.
    if (static_cast<std::uint64_t>(elements) > left / 4) {
      Reset();
      return false;
    }
    Strings.reserve(static_cast<std::size_t>(elements));
    for (std::int64_t i = 0; i < elements; ++i) {
      std::int32_t length = 0;
      // Each length is checked against the bytes that remain before the string is copied.
      if (!ReadInt(bytes, pos, length) || length < 0 || static_cast<std::size_t>(length) > bytes.size() - pos) {
        Reset();
        return false;
      }
      Strings.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), static_cast<std::size_t>(length));
      pos += static_cast<std::size_t>(length);
    }
    return true;
  }
  // For example, Doubles with Ints {0,3} need 24 bytes.
  const std::uint64_t size = static_cast<std::uint64_t>(elements) * ElementSize(Kind);
  if (size > left) {
    Reset();
    return false;
  }
  Data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
              bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  pos += size;
  return true;
}

bool TRecArrayData::ReadFrom(std::span<const std::uint8_t> bytes, std::size_t& pos) {
  // A pos past the end fails here, with the datum left empty.
  if (pos > bytes.size()) {
    Reset();
    return false;
  }
  return ReadBody(bytes, pos);
}

bool TRecArrayData::LoadFromBlock(std::span<const std::uint8_t> body) {
  // The body is read from its start, and any bytes after the datum are not checked.
  std::size_t pos = 0;
  return ReadBody(body, pos);
}
