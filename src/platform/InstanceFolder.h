#pragma once

#include <ctime>
#include <string>

// Each running instance keeps its temporary files in a folder of its own
// under the user's temporary folder, marked as in use by a lock on a file
// inside it for as long as the instance lives.

// Makes a new folder (mode 0700) under base and takes its lock; answers the
// folder and the lock's handle, or an empty path when either failed.
std::string MakeInstanceFolder(const std::string& base, int& lockHandle);
// Removes the folders under base whose instance has gone (their lock is
// free) and whose time is a day or more away from now, either way.
void SweepInstanceFolders(const std::string& base, std::time_t now);
// Removes the folder with its contents and releases its lock.
void RemoveInstanceFolder(const std::string& folder, int& lockHandle);
