#pragma once

#include <string>

// The desktop's trash (the freedesktop.org trash specification): a file or
// folder moved there can be brought back by the file manager.

// Moves the path into the trash of the user's home (under $XDG_DATA_HOME),
// or into "$topdir/.Trash-$uid" of its own file system when it lies on
// another one. The record naming where it came from is written first, so
// that nothing reaches the trash unrecorded. False, with the reason in
// error, when it could not be moved; the file is then where it was.
bool MoveToTrash(const std::string& path, std::string& error);

// Renames from to to unless to exists already (checked by the file system
// in the same step). False, with errno set, on failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Sets the file's modification time to now. False on failure.
bool TouchFile(const std::string& path);
