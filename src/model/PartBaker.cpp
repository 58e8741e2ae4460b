// The kind dispatch of bake and box requests.

#include "model/PartBaker.h"

#include <string>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/table/TableObjData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// The rendering a table keeps in its stream "!1" is stale after its box changed.
void DropTableRendering(TObj& part, TTableObjData& table, TObj* source) {
  // The table is told of the change first; the stale stream is then cleared only if the file
  // exists and holds it.
  table.OnDataChanged(source, 0);
  TPFile* file = part.GetPFile();
  const std::string name = part.GetPath() + "!1";
  if (file && file->Exists(name)) TVFile(file, name).Clear();
}

}  // namespace

void BakePartContent(TObj& part, const TPartTransform& sample, int width, int height, TObj* source) {
  // The first matching kind handles the request; parts of any other kind are left untouched.
  if (TImageObjData* image = part.GetTypeData<TImageObjData>()) {
    image->BakeTransform(sample, width, height);
  } else if (TExeObjData* exe = part.GetTypeData<TExeObjData>()) {
    exe->BakeTransform(sample, width, height);
  } else if (TTableObjData* table = part.GetTypeData<TTableObjData>()) {
    DropTableRendering(part, *table, source);
  }
}

// Dispatches like BakePartContent, but hands pictures the new box instead of a resampling.
void SetPartContentBounds(TObj& part, const TRect& box, TObj* source) {
  if (TImageObjData* image = part.GetTypeData<TImageObjData>()) {
    image->SetBounds(box);
  } else if (TExeObjData* exe = part.GetTypeData<TExeObjData>()) {
    exe->SetBounds(box);
  } else if (TTableObjData* table = part.GetTypeData<TTableObjData>()) {
    DropTableRendering(part, *table, source);
  }
}
