// Bulk data of journal entries come from record-part streams in board files
// and from blocks sent by sharing peers. Input: the first byte picks the form
// (even: a run of data in the stream form, as the bulk stream holds them;
// odd: one block body). Every datum read must hold exactly what its ints
// name, and write back to the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "journal/RecArrayData.h"

namespace {

void CheckDatum(const TRecArrayData& datum) {
  if (datum.Ints.empty()) {
    if (datum.Kind != TRecArrayKind::Empty || !datum.Data.empty()) std::abort();
    return;
  }
  if (static_cast<int>(datum.Kind) >= 9) {
    if (datum.Ints.size() < 2 || static_cast<std::size_t>(datum.Ints[0]) != datum.Data.size()) std::abort();
    if (datum.Payload().size() + datum.Path().size() != datum.Data.size()) std::abort();
    return;
  }
  const std::int64_t elements = datum.RunElements();
  if (elements < 0) std::abort();
  if (datum.Kind == TRecArrayKind::Strings && datum.Strings.size() != static_cast<std::size_t>(elements)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::size_t pos = 0;
    for (int i = 0; i < 64 && pos < bytes.size(); ++i) {
      const std::size_t start = pos;
      TRecArrayData datum;
      if (!datum.ReadFrom(bytes, pos)) break;
      if (pos > bytes.size() || pos <= start) std::abort();
      CheckDatum(datum);
      std::vector<std::uint8_t> again;
      datum.WriteTo(again);
      if (!datum.Ints.empty() &&
          (again.size() != pos - start || !std::equal(again.begin(), again.end(), bytes.begin() + start)))
        std::abort();
    }
    return 0;
  }
  TRecArrayData datum;
  if (datum.LoadFromBlock(bytes)) CheckDatum(datum);
  return 0;
}
