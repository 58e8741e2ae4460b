/*
 * Resolves a part's "@d" list to its kind's cell list or else its own data lines, gives its shape
 * for subscripted access, and reports a change through whichever of the two holds the list.
 */
#include "model/DataList.h"

#include "model/Obj.h"

std::vector<std::string>& DataListOf(TObj& part) {
  std::vector<std::string>* cells = part.TypeData ? part.TypeData->DataCells() : nullptr;
  std::vector<std::string>& list = cells ? *cells : part.DataLines;
  // An empty list gets one empty text, so reading the list changes it and index 0 can be read
  // afterwards.
  if (list.empty()) list.emplace_back();
  return list;
}

int DataListShape(TObj& part, int subscripts, std::array<std::int64_t, 4>& sizes) {
  sizes = {1, 1, 1, 1};
  std::int32_t columns = 0, rows = 0;
  if (subscripts >= 2 && part.TypeData && part.TypeData->DataGrid(columns, rows) && columns > 0 && rows > 0) {
    sizes[0] = columns;
    sizes[1] = rows;
    return 2;
  }
  sizes[0] = static_cast<std::int64_t>(DataListOf(part).size());
  return 1;
}

void AnnounceDataList(TObj& part, TObj* origin) {
  if (part.TypeData && part.TypeData->DataCells())
    part.TypeData->AnnounceDataChange(origin);
  else
    part.FireEvent(TChangeCode::Data);
}
