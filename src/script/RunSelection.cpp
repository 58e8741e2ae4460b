/*
 * Shorthands that forward to whichever selection the run engine currently provides.
 */
#include "script/RunSelection.h"

TObj* SelectedPart() { return RunSelection().GetSelectedPart(); }

void SelectPart(TObj* part) { RunSelection().SelectPart(part); }
