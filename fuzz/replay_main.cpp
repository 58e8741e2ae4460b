// Runs one fuzz target over every file of its corpus folder, once each.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "replay_targets.h"

int main(int argc, char** argv) {
  // The program exits with 2 on a usage error or an unknown target, with 1 when no regular file
  // was found, and with 0 otherwise.
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const TReplayTarget* target = nullptr;
  // The search has no break, so if two targets share a name, the later one is used.
  for (size_t i = 0; i < kReplayTargetCount; ++i)
    if (std::strcmp(kReplayTargets[i].name, argv[1]) == 0) target = &kReplayTargets[i];
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 2;
  }
  int count = 0;
  // Subfolders are walked too. Each file is read whole into memory, and an empty file runs with
  // size 0.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2])) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target->run(bytes.data(), bytes.size());
    ++count;
  }
  std::printf("replayed %d inputs\n", count);
  return count > 0 ? 0 : 1;
}
