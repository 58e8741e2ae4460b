// The stream "!0" of a table part from a board: the bytes are read as the
// table is made (any version), then drawn, hit-tested, saved and written as
// CSV, pressed, dragged and typed into as a run does, and read again into
// the open table as sharing and undo replace it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BoardFuzzing.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Drawing and writing out a table of millions of cells is slow, not wrong:
// only tables of a size a board shows are exercised that way.
void Exercise(TTableObjData& table) {
  TImg image(CentredBox(64, 48));
  table.Render(&image);
  table.HitTestInputItem(3, -2, true);
  table.PointerDown(3, -2, true, 0, 0);
  table.PointerDrag(20, 9, 0, -40);
  table.PointerDrag(-30, -20, 25, -80);
  table.KeyInput(1, '7', 0, 3, -2);
  table.KeyInput(0, 0x26, 1, 3, -2);
  table.KeyInput(1, 13, 0, 3, -2);
  table.PointerUp(-30, -20, 0, 0);
  table.GetSummaryText();
  if (std::int64_t{table.ColCount} * table.RowCount <= 20000) table.SaveCsv("");
  table.Save(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  (void)files;
  if (size > (1 << 20)) return 0;
  TObj root(nullptr, "r", kKindControl, 0);
  TPFile& file = *root.GetPFile();
  PutStream(file, "r/t!0", data, size);
  TObj* part = new TObj(&root, "t", kKindTable, 0);
  part->Width = 64, part->Height = 48;
  TTableObjData& table = *part->GetTypeData<TTableObjData>();
  Exercise(table);
  PutStream(file, "r/t!0", data, size);
  table.Load();
  Exercise(table);
  return 0;
}
