// Record streams come from board files. Any bytes must read without a crash,
// allocate only what they hold, and leave a journal whose text can be
// written and compiled.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ProgramStart.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "script/Prog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static TProgF compiler;
  TObj root(nullptr, "root", kKindControl, 0);
  new TObj(&root, "a", kKindControl, 0);
  TObj* rec = new TObj(&root, "rec", kKindRecord, 0);
  auto* data = rec->GetTypeData<TRecObjData>();
  data->ReadRecordStream(std::span<const std::uint8_t>(bytes, size));
  if (data->Journal.size() % 3 != 0 || data->BulkData.size() > data->Journal.size() / 3) std::abort();
  data->WriteText();
  data->ComputeDrawingBounds();
  data->GetRecordLengthMs();
  const std::vector<std::uint8_t> again = data->RecordStreamBytes();
  data->ReadRecordStream(again);
  return 0;
}
