// Typed text turned into a table: CSV or blank-separated fields, then the
// cells written back as CSV.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  (void)files;
  if (size > (1 << 18)) return 0;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "t", kKindTable, 0);
  part->Width = 64, part->Height = 48;
  TTableObjData& table = *part->GetTypeData<TTableObjData>();
  table.LoadCsvText(std::string(reinterpret_cast<const char*>(data), size), 0, 0, "");
  if (std::int64_t{table.ColCount} * table.RowCount <= 20000) table.SaveCsv("");
  return 0;
}
