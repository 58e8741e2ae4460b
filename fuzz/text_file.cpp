// A plain-text file opened as a text part: the bytes are the file, read in
// the encoding its byte-order mark (or its bytes) suggest. Whatever they
// are, the part holds well-formed UTF-8 afterwards, its text measures and
// draws, and the part saves and reads back to the same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "platform/Utf8.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  static const std::string path = "/tmp/tarmola_fuzz_text_" + std::to_string(getpid()) + ".txt";
  (void)files;
  if (size > (1 << 18)) return 0;
  if (!WriteWholeFile(path, std::vector<std::uint8_t>(data, data + size))) return 0;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "T", kKindText, 0);
  part->Width = 80, part->Height = 40;
  TTextObjData& text = *part->GetTypeData<TTextObjData>();
  text.ImportText(path, nullptr);
  const std::string read = text.GetText();
  if (!IsValidUtf8(read) || !IsValidUtf8(part->Text)) std::abort();
  text.MeasureText();
  TImg laidOut(TRect{0, 0, 80, 40});
  text.Render(&laidOut);
  // What the part stored reads back as the same text.
  text.Save(nullptr);
  text.Load();
  if (text.GetText() != read) std::abort();
  return 0;
}
