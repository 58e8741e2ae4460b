#include "app/MainForRun.h"

#include "model/Obj.h"
#include "net/Net.h"

TMainForRunF* MainForRunF = nullptr;
int BusyDepth = 0;
bool EditToolsOn = true;

TMainForRunF::TMainForRunF() { MainForRunF = this; }

TMainForRunF::~TMainForRunF() {
  ReleaseWindowMarker(WindowMarker);
  BoardRoot.reset();
  RemoveTempFolder();
  if (MainForRunF == this) MainForRunF = nullptr;
}

// The file-list board is built by the documents module; until it exists there
// is no list page to rebuild.
void TMainForRunF::RebuildListPage() {}
