#pragma once

#include <cstdint>

#include "model/ObjRef.h"
#include "ui/editors/RecEditF.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The editors the board menu's edit item opens by the part's kind.

// The record part's script editor, one for the whole process.
TRecEditF& RecEditF();

// Command 34: the part's editor (the argument, else the selected part); a
// text part, another part or the board goes to the text editor.
void ShowPartEditor(TTmExeDM& engine, TObj* part);
