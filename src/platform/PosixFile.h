#pragma once

#include <string>
#include <vector>

// Small file services over POSIX that the containers and savers share.

// The program's temp folder: $TMPDIR / tarmola-<uid>, created when missing,
// used only while it is private to the user (another user may have made it
// first). When $TMPDIR is unset or that folder cannot be used, the same
// under the system's temporary folder; when neither, the program's folder
// in the session's runtime folder (ProgramRuntimeFolder). Refused lists the
// folders passed over, in order; Folder is empty when none can be used.
struct TTempFolderChoice {
  std::string Folder;
  std::vector<std::string> Refused;
};
TTempFolderChoice ChooseProgramTempFolder();
// ChooseProgramTempFolder's folder.
std::string ProgramTempFolder();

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

// What the disk answers WriteAt before any byte is written: 0 lets the
// write go on, anything else is the errno it fails with. Tests install one
// to play a disk that is full under one folder only; null (the start) lets
// every write go to the system.
using TWriteRefusal = int (*)(int handle);
void SetWriteRefusal(TWriteRefusal refusal);

// Byte size of the open file, or -1.
long long FileSizeOf(int handle);

// The path of this program's own executable file; empty when unknown.
std::string ProgramFilePath();
