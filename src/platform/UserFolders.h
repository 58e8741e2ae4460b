#pragma once

#include <string>

// The user's documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs under
// $XDG_CONFIG_HOME (or ~/.config), else ~/Documents. No trailing separator.
std::string UserDocumentsFolder();
