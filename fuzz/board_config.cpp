// Board configuration blocks come from boards and from live sharing: any
// bytes must read without a fault, and what was read must write and read
// again to the same bytes; the password read converts to the system code
// page as the header takes it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BoardFuzzing.h"
#include "FuzzedStream.h"
#include "board/BoardConfig.h"
#include "platform/Iconv.h"
#include "storage/VFile.h"

namespace {
std::vector<uint8_t> WriteRead(TPFile* scratch, const char* name, BoardConfig& config, TConfigReadResult& read) {
  TVFile out(scratch, name);
  out.Clear();
  WriteBoardConfigTo(out, config, read.TemplateText, read.TemplateEffect);
  std::vector<uint8_t> bytes = WholeStream(out);
  out.Seek(0);
  BoardConfig again;
  read = ReadBoardConfigFrom(out, again, 1920, 1080);
  if (read.Damaged) __builtin_trap();
  config = again;
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPFile* scratch = FuzzScratch();
  TVFile& in = FuzzedStream(data, size);
  BoardConfig config;
  TConfigReadResult read = ReadBoardConfigFrom(in, config, 1920, 1080);
  if (read.TemplateText.size() > size || read.TemplateEffect.size() > size) __builtin_trap();
  if (config.KeyStrings.size() > size / 8) __builtin_trap();
  // The password goes into the board's header in the system code page, which
  // never takes more bytes than the text does.
  if (Utf8ToCp932(config.Password).size() > config.Password.size()) __builtin_trap();

  // One save and load settles what older forms leave open (a legacy slot
  // without a pen reads back as a pen); from then on nothing changes.
  WriteRead(scratch, "*first", config, read);
  const std::vector<uint8_t> second = WriteRead(scratch, "*second", config, read);
  const std::vector<uint8_t> third = WriteRead(scratch, "*third", config, read);
  if (second != third) __builtin_trap();
  return 0;
}
