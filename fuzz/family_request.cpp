// Fuzz target for the requests of other instances: the header check that
// decides how much more to read, then the whole request.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/FamilyLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const long announced = DecodeFamilyHeader(data, size);
  if (announced > static_cast<long>(kFamilyTextLimit)) std::abort();
  TFamilyRequest request;
  if (DecodeFamilyRequest(data, size, request)) {
    if (announced < 0 || request.Text.size() != static_cast<std::size_t>(announced)) std::abort();
    if (EncodeFamilyRequest(request) != std::vector<std::uint8_t>(data, data + size)) std::abort();
  }
  return 0;
}
