// A board file opened whole: the first byte chooses the data version written
// into the container's header (and with it the reader of the part-record tree
// and the conversions of older boards), the rest is the stream "/". The open
// must accept or refuse without crashing or leaking; a board it accepts must
// write as a current tree that reads back to its last byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

constexpr int kVersions[] = {150, 400, 501, 502, 540, 555, 600, 969, 970, 1000};

std::vector<std::uint8_t> BoardImage(int version, const std::uint8_t* tree, std::size_t size) {
  using namespace ContainerFormat;
  std::vector<std::uint8_t> image(TPFile::kHeaderSize, 0);
  InitHeader(image.data());
  char tag[kTagSize + 1];
  std::snprintf(tag, sizeof tag, "Brisolune 02%04d", version);
  std::copy(tag, tag + kTagSize, image.begin() + kTagOffset);
  image.insert(image.end(), tree, tree + size);
  std::vector<std::uint8_t> directory;
  AppendI32(directory, 1);
  AppendI32(directory, 1);
  directory.push_back('/');
  AppendI32(directory, 8);
  AppendI32(directory, TPFile::kHeaderSize);
  AppendI32(directory, static_cast<std::int32_t>(size));
  PutI32(image.data() + kDirOffsetField, static_cast<std::int32_t>(image.size()));
  PutI32(image.data() + kDirSizeField, static_cast<std::int32_t>(directory.size()));
  image.insert(image.end(), directory.begin(), directory.end());
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM fileM(64);
  static const std::string path = "/tmp/fuzz_board_open_" + std::to_string(getpid()) + ".brd";
  if (size < 1 || size > (1u << 20)) return 0;
  const int version = kVersions[data[0] % std::size(kVersions)];
  if (!WriteWholeFile(path, BoardImage(version, data + 1, size - 1))) return 0;
  std::unique_ptr<TObj> root = TObj::OpenBoard(path);
  // The container reads from its own temp copy of what it needs: the file
  // goes at once, so that no run leaves it behind.
  unlink(path.c_str());
  if (root->Kind == kKindBlank) {
    if (root->GetPFile() || !root->Children.empty()) std::abort();
    return 0;
  }

  TVFile out(fileM.ScratchFile(), "*out");
  out.Clear();
  out.WriteInt(root->NumberObjects(0));
  root->WriteTree(out);
  std::unique_ptr<TObj> again = TObj::CreateBlank();
  if (!again->ReadWholeTree(out) || out.Position != out.Size()) std::abort();
  return 0;
}
