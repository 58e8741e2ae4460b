#pragma once

#include <string>

// The folder, made (mode 0700) when missing, when only this user can reach
// it; empty when it cannot be made or is not private. In a shared folder
// such as /tmp another user could have made it first (open to all, or a
// link to a folder of theirs), so its owner and mode are checked and a link
// in its place is refused.
std::string PrivateFolder(const std::string& folder);

// The program's folder in the session's runtime folder, $XDG_RUNTIME_DIR/
// tarmola, made private; empty when the session has none or it cannot be
// used.
std::string ProgramRuntimeFolder();
