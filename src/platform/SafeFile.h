#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A new file beside a target, written whole and then renamed over it, so the
// target is at every moment either the old file or the new one. Its name is
// the target's with ".~tarmola-" + the owner's process id + "-" + six
// letters appended, so that one left by a killed save is known as ours and
// whose; the owner holds a lock on it while it lives.
struct TFileBeside {
  std::string FinalPath;  // the target's real path (a link to it keeps pointing at it)
  std::string TempPath;   // the new file
  int Handle = -1;        // -1 when it could not be made (errno tells why)
};

// Makes the new file beside path, with the old file's permissions (or the
// usual ones), locked; none (errno EACCES) when a file this user may not
// write is at path. Stale files of earlier saves of path are removed
// first (RemoveStaleFilesBeside).
TFileBeside CreateFileBeside(const std::string& path);
// fsync, rename over the target, make the rename durable. False on failure
// (errno set); the new file is then still there for DiscardFileBeside.
bool MoveIntoPlace(const TFileBeside& file);
// Closes and removes the new file (after a failure).
void DiscardFileBeside(TFileBeside& file);
// Removes the new files that saves of path left when their owner died:
// regular files of this user named as CreateFileBeside names them, whose
// process no longer runs here and which nobody holds locked. Anything else
// beside path (the user's "board.tmr.backup", a save under way) stays.
// Answers how many were removed.
int RemoveStaleFilesBeside(const std::string& path);

// Writes bytes as the file at path without ever leaving it half written (a
// file beside it, flushed to disk and renamed over it). On failure the old
// file (if any) is untouched, no new file stays behind and errno says why.
bool WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// Reads a whole regular file of at most maxBytes; false when it is missing,
// unreadable or larger.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int64_t maxBytes);

// True when something exists at path (a file, folder or other entry).
bool FileExists(const std::string& path);
