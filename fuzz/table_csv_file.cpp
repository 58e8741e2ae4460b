// A CSV file opened as a table: the bytes are the file, read in the
// encoding its byte-order mark gives, then cut into the table's cells.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  static const std::string path = "/tmp/tarmola_fuzz_table_" + std::to_string(getpid()) + ".csv";
  (void)files;
  if (size > (1 << 18)) return 0;
  if (!WriteWholeFile(path, std::vector<std::uint8_t>(data, data + size))) return 0;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "t", kKindTable, 0);
  part->Width = 64, part->Height = 48;
  TTableObjData& table = *part->GetTypeData<TTableObjData>();
  table.LoadCsv(path, 12, 0, "ＭＳ ゴシック");
  if (std::int64_t{table.ColCount} * table.RowCount <= 20000) table.SaveCsv("");
  return 0;
}
