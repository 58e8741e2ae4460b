#pragma once

// A container's streams as text, for tests that put bytes into a board's
// streams and read them back.

#include <cstdint>
#include <string>

#include "storage/PFile.h"
#include "storage/VFile.h"

inline void Put(TPFile& file, const std::string& name, const std::string& bytes) {
  TVFile stream(&file, name);
  stream.Clear();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Empty when the stream does not exist.
inline std::string Read(TPFile& file, const std::string& name) {
  if (!file.Exists(name)) return {};
  TVFile stream(&file, name);
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  stream.Read(text.data(), static_cast<std::int32_t>(text.size()));
  return text;
}
