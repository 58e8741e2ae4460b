#pragma once

// Helpers of the container tests: a private folder, whole-stream reads and
// writes, files as bytes and containers built byte by byte.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

using TBytes = std::vector<std::uint8_t>;
using TShadow = std::map<std::string, TBytes>;

inline TBytes ReadStream(TPFile& file, const std::string& name) {
  TVFile stream(&file, name);
  TBytes bytes(static_cast<std::size_t>(stream.Size()));
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

inline void WriteStream(TPFile& file, const std::string& name, const TBytes& bytes) {
  TVFile stream(&file, name);
  stream.Clear();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

inline TShadow ReadAllStreams(TPFile& file) {
  TShadow all;
  std::vector<std::string> names;
  for (const auto& [name, list] : file.Streams) names.push_back(name);
  for (const std::string& name : names) all[name] = ReadStream(file, name);
  return all;
}

// In one read: the packaged-program tests read copies of the test program,
// tens of megabytes each.
inline TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  TBytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void PutFileBytes(const std::string& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline TBytes RandomBytes(std::mt19937& rng, std::size_t count) {
  TBytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// Writes a board holding the given streams with a full save.
inline void MakeBoard(const std::string& path, const TShadow& streams) {
  TPFile file("");
  for (const auto& [name, bytes] : streams) WriteStream(file, name, bytes);
  ASSERT_EQ(file.SaveNative(path, false), 0);
}

// A container image built field by field, for damaged and old-form files.
struct TImageEntry {
  std::string NameBytes;         // as stored
  std::optional<std::int32_t> NameLength;  // stored length; default: the byte count
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Extents;
  std::optional<std::int32_t> ListSize{};  // stored extent-list size; default: 8 per extent
};

inline TBytes BuildImage(const std::vector<TImageEntry>& entries, const char* tag = "Brisolune 021000",
                         std::optional<std::int32_t> count = std::nullopt, std::size_t dataBytes = 0) {
  using namespace ContainerFormat;
  TBytes dir;
  AppendI32(dir, count.value_or(static_cast<std::int32_t>(entries.size())));
  for (const TImageEntry& e : entries) {
    AppendI32(dir, e.NameLength.value_or(static_cast<std::int32_t>(e.NameBytes.size())));
    dir.insert(dir.end(), e.NameBytes.begin(), e.NameBytes.end());
    AppendI32(dir, e.ListSize.value_or(static_cast<std::int32_t>(e.Extents.size() * 8)));
    for (auto [offset, length] : e.Extents) {
      AppendI32(dir, static_cast<std::int32_t>(offset));
      AppendI32(dir, static_cast<std::int32_t>(length));
    }
  }
  TBytes image(4096, 0);
  InitHeader(image.data());
  std::memcpy(image.data() + kTagOffset, tag, 16);
  // Data first (at 4096), the directory after it.
  image.resize(4096 + dataBytes);
  for (std::size_t i = 0; i < dataBytes; ++i) image[4096 + i] = static_cast<std::uint8_t>(i * 7 + 1);
  PutI32(image.data() + kDirOffsetField, static_cast<std::int32_t>(image.size()));
  PutI32(image.data() + kDirSizeField, static_cast<std::int32_t>(dir.size()));
  image.insert(image.end(), dir.begin(), dir.end());
  return image;
}

// A file service and a scratch folder, and a desktop of the kind given that
// records the boxes shown.
template <class TDesktopKind>
class TContainerFixture : public ::testing::Test {
 protected:
  TDesktopKind Desktop;
  TFileM FileService;
  TTempDir Dir;

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Desktop.boxes()) texts.push_back(box.text);
    return texts;
  }
};

using ContainerTest = TContainerFixture<TRecordingDesktop>;
