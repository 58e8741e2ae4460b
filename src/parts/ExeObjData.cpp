#include "parts/ExeObjData.h"

#include "model/Obj.h"
#include "script/run/SimMain.h"

void TExeObjData::Run() {
  const bool camera = DeviceMode == 1;
  const bool serial = DeviceMode == 2;
  // A one-page camera part only takes a picture; it marks nothing.
  if (camera && Part->PageCount() == 1) return;
  // A part that would open its target does so only while a board runs;
  // outside a run its action ends without marking the part.
  const bool opensTarget = !camera && !serial && (Part->PagePos == 0 || Part->PageCount() == 1);
  if (opensTarget && !RunInProgress) return;
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}
