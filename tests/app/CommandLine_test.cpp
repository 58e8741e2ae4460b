/*
 * Tests how one command line is split into a document path and a settings path. Each case gets a
 * fresh TMainForRunF, sets the executable path, parses the line and checks DocumentPath and
 * SettingsPath. The expected results show two defaults: when no existing document is named, the
 * executable path stands as the document, and the settings path stays empty unless a .tms name
 * appears. Files are created in a temporary folder so that checks for existing files have real
 * files to find.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/MainForRun.h"
#include "app/ProgramArguments.h"
#include "support/TempDir.h"

namespace {

// Writes one byte so the file exists; the temporary stream closes at the end of the statement, so
// the file is on disk before the next line runs.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// name is printed when a check fails; line is the raw text given to ParseCommandLine; document and
// settings are the expected picks.
struct TCase {
  const char* name;
  std::string line;
  std::string document;
  std::string settings;
};

// Each line, given to a program started as exe, picks the case's document
// and settings file.
template <std::size_t N>
void ExpectPicks(const std::string& exe, const TCase (&cases)[N]) {
  // A new form for each case, so nothing picked by an earlier parse can carry into the next one.
  for (const TCase& c : cases) {
    TMainForRunF form;
    form.Arguments().SetExePath(exe);
    form.Arguments().ParseCommandLine(c.line);
    EXPECT_EQ(form.DocumentPath(), c.document) << c.name;
    EXPECT_EQ(form.SettingsPath(), c.settings) << c.name;
  }
}

}  // namespace

TEST(CommandLine, PicksDocumentAndSettingsFile) {
  TTempDir dir;
  const std::string d = dir.Path;
  // The executable is also touched, so the last case checks that an existing file is still not
  // taken as a document when it is the executable.
  const std::string exe = dir.File("tarmola");
  for (const char* name : {"tarmola", "my board.jpeg", "b.jpeg", "a.tms"}) Touch(dir.File(name));
  const std::string spaced = dir.File("my board.jpeg"), b = dir.File("b.jpeg"), tms = dir.File("a.tms");

  // Unquoted text with blanks still names a file when a leading run of its words is an existing
  // path. A missing .tms is still taken as the settings path, but a missing document falls back to
  // the executable. A star argument is taken as it stands, unless an existing file is also named.
  const TCase cases[] = {
      {"nothing gives the executable", "", exe, ""},
      {"quoted path with blanks", "\"" + spaced + "\"", spaced, ""},
      {"unquoted path with blanks that exists", spaced, spaced, ""},
      {"unquoted path taken up to the blank where it exists", spaced + " more words", spaced, ""},
      {"unquoted path with blanks that does not exist", d + "/no such.jpeg", exe, ""},
      {"settings then document", tms + " " + b, b, tms},
      {"document then settings", b + " " + tms, b, tms},
      {"quoted settings then quoted document", "\"" + tms + "\" \"" + spaced + "\"", spaced, tms},
      {"missing settings file is still the settings file", d + "/gone.tms", exe, d + "/gone.tms"},
      {"star argument alone", "*****", "*****", ""},
      {"star argument with size and name", "***** 800 600 Foo", "*****", ""},
      {"a real document wins over a star argument", "** " + b, b, ""},
      {"switch, number and file name make one text that names nothing", "/L 3 " + b, exe, ""},
      {"switch and number before a quoted path", "/W 2 \"" + b + "\"", b, ""},
      {"the executable itself is no document", exe, exe, ""},
  };
  ExpectPicks(exe, cases);
}

TEST(CommandLine, RelativePathsAreTakenFromTheStartFolder) {
  TTempDir dir;
  Touch(dir.File("b.jpeg"));
  Touch(dir.File("two words.jpeg"));
  // getcwd fails on a longer folder path, and the ASSERT then stops the test before the folder is
  // changed.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.Path.c_str()), 0);
  TMainForRunF form;
  // The executable lies in a folder that does not exist, so the documents can only be found
  // through the current folder.
  form.Arguments().SetExePath("/nowhere/tarmola");
  form.Arguments().ParseCommandLine("b.jpeg");
  const std::string first = form.DocumentPath();
  // Parsing again on the same form replaces the document the first parse picked.
  form.Arguments().ParseCommandLine("two words.jpeg");
  const std::string second = form.DocumentPath();
  // The old folder is restored before the checks, so that tests run later start in it.
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(first, dir.File("b.jpeg"));
  EXPECT_EQ(second, dir.File("two words.jpeg"));
}

TEST(CommandLine, ArgumentsJoinIntoOneLine) {
  const char* argv[] = {"tarmola", "my board.jpeg", "***** 800 600 Foo", "a.tms"};
  // Every argument after argv[0] is joined with single blanks. The one with a blank in its name is
  // quoted, while the one beginning with stars stays unquoted despite its blanks. With only
  // argv[0] the result is empty.
  EXPECT_EQ(TProgramArguments::JoinArguments(4, argv), "\"my board.jpeg\" ***** 800 600 Foo a.tms");
  const char* none[] = {"tarmola"};
  EXPECT_EQ(TProgramArguments::JoinArguments(1, none), "");
}

// Malformed or odd lines never pick a settings file, and they name a document only when the line
// really contains an existing file's path; otherwise the executable stays the document.
TEST(CommandLine, HostileLinesPickNothingTheyDoNotName) {
  TTempDir dir;
  const std::string exe = dir.File("tarmola");
  Touch(exe);
  Touch(dir.File("b.jpeg"));
  const std::string b = dir.File("b.jpeg");
  const TCase cases[] = {
      {"a lone quote", "\"", exe, ""},
      {"an unclosed quote around a file", "\"" + b, b, ""},
      {"an empty quoted text", "\"\" " + b, b, ""},
      {"a lone slash", "/", exe, ""},
      {"a switch at the end", b + " /W", b, ""},
      {"only blanks", "     ", exe, ""},
      {"a long run of words", std::string(20000, 'a') + " " + std::string(20000, ' ') + "x", exe, ""},
      {"control characters", "\x01\x02\t\x7f", exe, ""},
      {"a path climbing out of every folder", "../../../../../../../../../../etc/passwd.jpeg", exe, ""},
  };
  ExpectPicks(exe, cases);
}
