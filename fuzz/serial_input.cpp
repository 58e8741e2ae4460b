// Fuzz target for what a serial device sends to an executable part: the
// bytes arrive in pieces of any size on a data list left in any state (its
// line 0 counts the values waiting). Afterwards the list still counts what
// it keeps, never holds more than the waiting values allowed (or what it
// held before), and the part stays usable.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "parts/USBCommF.h"
#include "storage/FileM.h"

namespace {

// The fuzzer's bytes taken in order; what is missing reads as zero.
struct TReader {
  const std::uint8_t* At;
  std::size_t Left;
  std::uint8_t Byte() {
    if (Left == 0) return 0;
    --Left;
    return *At++;
  }
  std::string Text(std::size_t length) {
    length = std::min(length, Left);
    std::string text(reinterpret_cast<const char*>(At), length);
    At += length, Left -= length;
    return text;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* files = new TFileM;
  static TUSBCommF* link = new TUSBCommF;
  static std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  (void)files;
  if (size > 65536) return 0;
  TReader in{data, size};
  TObj* part = new TObj(root.get(), "a", kKindExe, 0);
  // The list as a script or a board left it, and perhaps much longer.
  const int lines = in.Byte() % 16;
  for (int i = 0; i < lines; ++i) part->DataLines.push_back(in.Text(in.Byte() % 12));
  if (in.Byte() & 1) part->DataLines.resize(part->DataLines.size() + TUSBCommF::kMaxWaitingValues - 8, "7");
  while (in.Left > 0) {
    const std::size_t before = part->DataLines.size();
    const std::string piece = in.Text(in.Byte());
    link->Receive(part, reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
    const std::vector<std::string>& now = part->DataLines;
    if (now.size() > std::max(before, TUSBCommF::kMaxWaitingValues + 1)) std::abort();
    if (!now.empty() && before > 0 && part->Text != "-3") {
      // Line 0 counts the values kept after it.
      const long count = std::strtol(now[0].c_str(), nullptr, 10);
      if (count < 0 || static_cast<std::size_t>(count) + 1 < now.size()) std::abort();
    }
  }
  delete part;
  return 0;
}
