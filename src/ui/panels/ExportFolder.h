#pragma once

#include <string>

// Opens the folder a finished export wrote to, showing message at 95 % of
// the progress first; true when the progress reported a cancel meanwhile
// (the folder opens all the same).
bool OpenExportFolder(const std::string& folder, const std::string& message);
