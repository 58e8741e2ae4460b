#pragma once

#include <string>
#include <vector>

// Why the desktop could not open something. The values are the codes the
// board's launch messages are keyed by.
enum class TShellResult {
  Opened = 32,
  OutOfResources = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  BadExecutable = 11,
  NoAssociation = 31,
};

// Hands files, folders and addresses to the desktop (xdg-open) and starts
// programs. Tests install a recorder instead.
class TShell {
 public:
  virtual ~TShell() = default;
  // A program (an executable file) is started with the arguments; anything
  // else is opened with the desktop's handler. Does not wait for a program.
  virtual TShellResult Open(const std::string& file, const std::string& arguments) = 0;
};

// The shell in use: the desktop one unless a test installed another.
TShell& CurrentShell();
// Installs a shell (nullptr: back to the desktop one); answers the previous one.
// Only while no launch runs.
TShell* InstallShell(TShell* shell);

// Why the desktop could not open something, as the user is told; null for
// a result that is no failure.
const char* ShellFailureReason(TShellResult result);

// Whether opening the file starts a program of its own: an executable file
// the shell starts (a binary or a script with "#!"), or a desktop launcher
// (".desktop"), which runs whatever command it names.
bool StartsProgram(const std::string& file);

// Opens a file, folder, address or program with the current shell and answers
// the message text of a failure, or an empty text. An empty file name and
// ".dll" or ".sys" files open nothing; the file "*" opens the folder named by
// the arguments. Runs on the launch worker as well as on the user-interface
// thread.
std::string OpenWithShellText(const std::string& file, const std::string& arguments);

// Splits a command line the way programs started with one expect: blanks
// separate, double quotes group, a backslash before a quote escapes it.
std::vector<std::string> SplitArguments(const std::string& line);
