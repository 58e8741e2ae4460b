// Transfer block of live sharing: a rendered part with the page states of the
// part and its children, sent by another board over the network. The first
// byte chooses the form (bit 0: full) and the part's kind (bits 1-2), the next
// two the box size; the rest is the block. A refused block changes nothing.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

std::vector<std::uint8_t> StreamBytes(TObj* part, const char* suffix) {
  TVFile stream(part->GetPFile(), part->GetPath() + suffix);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

void PlaceOnSecondPage(TObj* child, double x) {
  auto& list = child->Parent->Pages[1].States;
  if (!list) list = std::make_unique<TStateList>();
  list->push_back(std::make_unique<TObjPageState>());
  list->back()->Child = child;
  list->back()->X = x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM fileM(64);
  if (size < 3 || size > (1u << 20)) return 0;
  static const int kKinds[4] = {kKindText, kKindTable, kKindIllustration, kKindExe};
  const bool full = data[0] & 1;
  const int kind = kKinds[(data[0] >> 1) & 3];
  const int width = 1 + data[1] % 64;
  const int height = 1 + data[2] % 64;

  TObj root(nullptr, "board", kKindControl, 0);
  root.InsertPage(1, "", -1);
  TObj* part = new TObj(&root, "t", kind, 0);
  PlaceOnSecondPage(part, 5);
  part->InsertPage(1, "", -1);
  for (const char* name : {"c1", "c2"}) PlaceOnSecondPage(new TObj(part, name, kKindControl, 0), 3);
  part->Width = 16;
  part->Height = 8;
  const std::uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
  for (const char* suffix : {"!0", "!1", "!2"}) {
    TVFile stream(root.PFile.get(), part->GetPath() + suffix);
    stream.Write(junk, 7);
  }
  const std::vector<std::uint8_t> before = StreamBytes(part, "!1");
  if (!part->ApplyTransferImage(data + 3, size - 3, width, height, full)) {
    if (StreamBytes(part, "!1") != before || part->Width != 16 || part->Height != 8) std::abort();
  } else if (part->Width != width || part->Height != height) {
    std::abort();
  }
  return 0;
}
