#include "app/MainForRun.h"

TMainForRunF* MainForRunF = nullptr;
int BusyDepth = 0;
bool EditToolsOn = true;

TMainForRunF::TMainForRunF() { MainForRunF = this; }

TMainForRunF::~TMainForRunF() {
  if (MainForRunF == this) MainForRunF = nullptr;
}

// The file-list board is built by the documents module; until it exists there
// is no list page to rebuild.
void TMainForRunF::RebuildListPage() {}
