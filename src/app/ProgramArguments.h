#pragma once

#include <string>

#include "app/MainFeature.h"

class TObj;

// The program's path and command line: the document and the settings file
// they name, and the switches applied to the board once it is loaded.
class TProgramArguments : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // The executable's full path.
  const std::string& ExePath() const { return Executable; }
  void SetExePath(const std::string& path) { Executable = path; }
  // The command line as given: the window's document and settings file are
  // picked from it. Quoted texts, star
  // arguments ("*****" and the rest up to a blank), switches after "/"
  // (skipped; a word with a further "/" before its next blank is an
  // absolute path) and unquoted texts, which may hold blanks where the text
  // up to a blank names an existing file. Relative texts are taken from the
  // folder the program was started in. Without a document, the document is
  // the star argument or the executable.
  void ParseCommandLine(const std::string& commandLine);
  // The command line as given, read again by the start-up for "*****".
  const std::string& CommandLine() const { return Line; }
  // The program's arguments as one command line: an argument with a blank
  // is quoted unless it begins with "*" (the star arguments keep their
  // numbers and name on the line).
  static std::string JoinArguments(int argc, const char* const* argv);

  // A file named on the command line that does not exist (then no document
  // was named): the start-up tells the user and starts a new board.
  const std::string& MissingDocumentPath() const { return Missing; }
  void ForgetMissingDocument() { Missing.clear(); }

  // The page switches of the command line on the loaded board (/L, /H, /P,
  // /R, /S, /V, /W). True when /L or /P was given.
  bool ApplyPageSwitches(TObj* board);
  // The same for the board the program was started with, not for the boards
  // opened later from the file-list board.
  void ApplyPageSwitchesOnce(TObj* board);
  // The /P parameter; a tab while none was given.
  const std::string& ParamText() const { return Param; }
  // The /R count: page animation loops (-1 stops it); none given: -2.
  int PageLoopSwitch() const { return PageLoops; }
  // How a play-only window is placed: 0 centred, 1 at its saved corner, 2
  // maximised (borderless), 3 minimised.
  int WindowPlacement() const { return Placement; }
  void SetWindowPlacement(int placement) { Placement = placement; }

 private:
  std::string Executable;
  std::string Line;
  std::string Missing;
  std::string Param = "\t";
  int PageLoops = -2;
  bool PageSwitchesApplied = false;
  int Placement = 0;
};
