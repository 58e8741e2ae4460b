#pragma once

#include "script/CommandCode.h"

// Which commands the main window's command queue runs: the table of the
// window's dispatcher, registered while the window lives. It does not run
// the codes that run as nothing, nor those whose dialog, window or operation
// the program does not have yet: the queue drops such a command unrun, and a
// menu item that would post one is shown disabled, so that no control looks
// live and does nothing.
class TCommandTable {
 public:
  virtual ~TCommandTable() = default;
  virtual bool Handles(TCommandCode code) const = 0;
};

// The table of the window that runs commands now; none registered: no window
// runs any.
void SetCommandTable(const TCommandTable* table);
const TCommandTable* CurrentCommandTable();
bool CommandHasHandler(TCommandCode code);
