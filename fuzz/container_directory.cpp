// Fuzz target for the container header and directory reader: the bytes are
// read as a directory on their own (every name form and data version) and
// opened as a whole native container image whose streams are then read and
// changed.
#include <cstdint>
#include <vector>

#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* service = new TFileM(64);
  (void)service;

  ContainerFormat::TDirectoryLimits limits;
  limits.Size = size;
  limits.FileSize = size + (size > 0 ? data[0] * 4096u : 0);
  limits.DataVersion = size > 1 && (data[1] & 1) ? 970 : 1000;
  limits.DirectoryCut = size > 1 && (data[1] & 2);
  std::vector<ContainerFormat::TDirectoryEntry> entries;
  ContainerFormat::ParseDirectory(
      [&](std::uint64_t offset, void* destination, std::uint32_t count) {
        std::copy(data + offset, data + offset + count, static_cast<std::uint8_t*>(destination));
      },
      limits, entries);

  auto file = TPFile::CreateFromStream({data, size});
  std::vector<std::string> names;
  for (const auto& [name, list] : file->Streams) names.push_back(name);
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : names) {
    TVFile stream(file.get(), name);
    bytes.resize(static_cast<std::size_t>(stream.Size()));
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.Seek(static_cast<std::int32_t>(bytes.size() / 2));
    stream.Write("x", 1);
    stream.Seek(0);
    stream.ReadString();
  }
  return 0;
}
