#pragma once

#include <string>

// Small file services over POSIX that the containers and savers share.

// The program's temp folder: $TMPDIR / tarmola-<uid>, private to the user,
// created when missing. When $TMPDIR is unset or that folder cannot be had
// (TMPDIR names a missing folder), the same under the system's temporary
// folder; empty when neither can be made.
std::string ProgramTempFolder();
// $TMPDIR when it is set but no temp folder can be made under it (the
// program then uses the system's); empty otherwise.
std::string UnusableTempBase();

// The path with the extension of its last component replaced (ext includes
// the dot); the extension is appended when there is none.
std::string ReplaceExtension(const std::string& path, const std::string& ext);

// True when path names the file open as handle (same device and inode).
bool IsFileOfHandle(const std::string& path, int handle);

// Makes a rename or creation in the folder of path durable.
bool SyncFolderOf(const std::string& path);

// Reads up to count bytes at offset, going on after interruptions; answers
// the bytes read: fewer at the end of the file or after a failed read.
// error, when given, receives the failed read's errno, else 0.
long long ReadAt(int handle, void* buffer, long long count, long long offset, int* error = nullptr);

// Writes all count bytes at offset, going on after interruptions. False when
// a write fails; error, when given, receives its errno (ENOSPC when the
// system took no bytes), else 0.
bool WriteAt(int handle, const void* buffer, long long count, long long offset, int* error = nullptr);

// Byte size of the open file, or -1.
long long FileSizeOf(int handle);

// The path of this program's own executable file; empty when unknown.
std::string ProgramFilePath();
