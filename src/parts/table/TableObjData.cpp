#include "parts/table/TableObjData.h"

#include "model/Obj.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

bool TTableObjData::OnPartChanged(TObj* part) {
  if (Busy || !UsesPartName(part->Name)) return false;
  OnDataChanged(part, 0);
  return true;
}

void TTableObjData::DropRendering(TObj* source) {
  OnDataChanged(source, 0);
  TPFile* file = Part->GetPFile();
  const std::string name = Part->GetPath() + "!1";
  if (file && file->Exists(name)) TVFile(file, name).Clear();
}
