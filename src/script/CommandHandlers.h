#pragma once

#include "script/CommandCode.h"

// Whether the main window's command queue runs the command. It does not for
// the codes that run as nothing, nor for those whose dialog, window or
// operation the program does not have yet: the queue drops such a command
// unrun, and a menu item that would post one is shown disabled, so that no
// control looks live and does nothing.
bool CommandHasHandler(TCommandCode code);
