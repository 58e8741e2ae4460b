/*
 * Reads and writes one equation record: the statement index, the term count and its 32-bit term
 * words, then the coefficient count and its doubles. Reading checks each count against the bytes
 * left before sizing a vector.
 */
#include "model/EquationData.h"

#include "storage/VFile.h"

namespace {

constexpr std::int32_t kMaxRecordCount = 65536;

}  // namespace

bool TEquationData::ReadFromStream(TVFile& stream) {
  // The stream reads zeros past its end: counts are checked against what is left.
  auto left = [&stream]() { return static_cast<std::int64_t>(stream.Size()) - stream.Position; };
  std::int32_t n = 0;
  if (left() < 8) return false;
  stream.ReadInt(Statement);
  stream.ReadInt(n);
  // Each term word takes 4 bytes, so with 20 bytes left n is at most 5; each coefficient below
  // takes 8 bytes.
  if (n < 0 || n > kMaxRecordCount || n > left() / 4) return false;
  Terms.resize(static_cast<std::size_t>(n));
  for (std::uint32_t& term : Terms) {
    std::int32_t word = 0;
    stream.ReadInt(word);
    term = static_cast<std::uint32_t>(word);
  }
  std::int32_t c = 0;
  if (left() < 4) return false;
  stream.ReadInt(c);
  if (c < 0 || c > kMaxRecordCount || c > left() / 8) return false;
  Coefficients.assign(static_cast<std::size_t>(c), 0.0);
  for (double& value : Coefficients) stream.ReadDouble(value);
  return true;
}

void TEquationData::WriteToStream(TVFile& stream) const {
  stream.WriteInt(Statement);
  stream.WriteInt(static_cast<std::int32_t>(Terms.size()));
  for (std::uint32_t term : Terms) stream.WriteInt(static_cast<std::int32_t>(term));
  stream.WriteInt(static_cast<std::int32_t>(Coefficients.size()));
  for (double value : Coefficients) stream.WriteDouble(value);
}
