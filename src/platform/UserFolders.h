#pragma once

#include <string>

// The user's documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs under
// $XDG_CONFIG_HOME (or ~/.config), else ~/Documents. No trailing separator.
std::string UserDocumentsFolder();
// The user's desktop folder: XDG_DESKTOP_DIR the same way, else ~/Desktop.
std::string UserDesktopFolder();
