#include "script/RunSelection.h"

TObj* SelectedPart() {
  const TRunSelection* selection = RunSelection();
  return selection ? selection->GetSelectedPart() : nullptr;
}

void SelectPart(TObj* part) {
  if (TRunSelection* selection = RunSelection()) selection->SelectPart(part);
}
