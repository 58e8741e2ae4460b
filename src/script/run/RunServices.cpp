#include "script/run/RunServices.h"

#include "model/Obj.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"

void PrintPartMessage(const TObj* part, const std::string& text) {
  if (!PrintF) return;
  PrintF->AddLine(part ? part->GetPath() + " >> " + text : ">>" + text);
}

void ToggleRunPause() {
  if (SimMainF) SimMainF->TogglePause();
}

bool IsRunPaused() { return SimMainF && SimMainF->IsRunPaused(); }
