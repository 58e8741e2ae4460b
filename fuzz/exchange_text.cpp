// Fuzz target for the texts other instances hand over when they drop a part
// or give an edited part back: the drop text, the linked-editing argument
// and the key's encoding, which must come back whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ExchangeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::uint32_t sender = 0;
  std::string path;
  if (ReadExchangeDropText(text, sender, path) && path.empty()) std::abort();
  std::string key;
  std::uint32_t starter = 0;
  ReadEditLinkArgument(text, key, starter);
  const std::string encoded = EncodeEditLinkKey(text);
  if (encoded.find_first_of("/ :*\"") != std::string::npos) std::abort();
  if (DecodeEditLinkKey(encoded) != text) std::abort();
  return 0;
}
