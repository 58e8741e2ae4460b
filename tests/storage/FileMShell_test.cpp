#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Shell.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

class ShellText : public testing::Test {
 protected:
  void SetUp() override { InstallShell(&Shell); }
  void TearDown() override { InstallShell(nullptr); }
  TRecordingShell Shell;
};

TEST_F(ShellText, RefusesNothingAndLibrariesAndPassesTheRest) {
  struct TCase {
    const char* File;
    const char* Arguments;
    bool Opens;
    const char* OpenedFile;
    const char* OpenedArguments;
  };
  const TCase cases[] = {
      {"", "x", false, "", ""},
      {"/opt/lib/Helper.DLL", "", false, "", ""},
      {"driver.sys", "", false, "", ""},
      {"/home/t/page.html", "", true, "/home/t/page.html", ""},
      {"/usr/bin/tool", "  \t ", true, "/usr/bin/tool", ""},  // blank arguments are none
      {"/usr/bin/tool", " -a b ", true, "/usr/bin/tool", " -a b "},
      {"*", "/home/t/教材", true, "/home/t/教材", ""},  // "*" opens the folder given
      {"sysinfo.txt", "", true, "sysinfo.txt", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    Shell.Calls.clear();
    EXPECT_EQ(OpenWithShellText(c.File, c.Arguments), "");
    if (c.Opens) {
      ASSERT_EQ(Shell.Calls.size(), 1u);
      EXPECT_EQ(Shell.Calls[0].first, c.OpenedFile);
      EXPECT_EQ(Shell.Calls[0].second, c.OpenedArguments);
    } else {
      EXPECT_TRUE(Shell.Calls.empty());
    }
  }
}

TEST_F(ShellText, LongArgumentsAreCutWithinWholeCharacters) {
  // 1022 ASCII bytes and a three-byte character crossing the limit of 1023.
  std::string arguments = std::string(1022, 'a') + "字" + "tail";
  OpenWithShellText("/usr/bin/tool", arguments);
  ASSERT_EQ(Shell.Calls.size(), 1u);
  EXPECT_EQ(Shell.Calls[0].second, std::string(1022, 'a'));
}

TEST_F(ShellText, FailureNamesTheReasonTheFileAndTheArguments) {
  Shell.Result = TShellResult::FileNotFound;
  EXPECT_EQ(OpenWithShellText("/tmp/なし.txt", "-p 1"),
            "子プロセスの起動に失敗しました。\r\n指定されたファイルが見つかりませんでした。\r\r"
            "ﾌｧｲﾙ名 : /tmp/なし.txt\r引数   : -p 1");
  Shell.Result = TShellResult::NoAssociation;
  EXPECT_NE(OpenWithShellText("/tmp/a.xyz", "").find(
                "指定されたファイル名拡張子には､ アプリケーションが関連付けられていません。"),
            std::string::npos);
}

// The desktop shell for real: programs are started with their arguments
// split as a command line; missing files and folders give their reasons.
class DesktopShell : public testing::Test {
 protected:
  TTempDir Dir;
};

TEST_F(DesktopShell, StartsAProgramWithSplitArguments) {
  const std::string program = Dir.File("record.sh");
  const std::string out = Dir.File("args.txt");
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << out
           << ".part'\nmv '" << out << ".part' '" << out << "'\n";
  }
  chmod(program.c_str(), 0700);
  EXPECT_EQ(CurrentShell().Open(program, R"(one "two words" three\"q)"), TShellResult::Opened);
  std::string got;
  WaitUntil([&] {
    std::ifstream in(out);
    std::getline(in, got);
    return !got.empty();
  });
  EXPECT_EQ(got, "[one][two words][three\"q]");
}

// An executable file that is no program (a document on a stick that marks
// every file executable) is not started: without a desktop opener it fails
// as having no handler, not as a bad program.
TEST_F(DesktopShell, ExecutableDocumentsAreNotStarted) {
  const std::string document = Dir.File("notes.txt");
  std::ofstream(document) << "plain text";
  chmod(document.c_str(), 0700);
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", Dir.Path.c_str(), 1);  // no xdg-open to be found
  TShellResult result = CurrentShell().Open(document, "");
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(result, TShellResult::NoAssociation);
}

// Without any opener on the desktop, the user is told which kind of program
// is missing: a file manager for a folder, a browser for a page (the help),
// named with the page to open.
TEST_F(DesktopShell, WithoutAnOpenerTheMissingKindOfProgramIsNamed) {
  const std::string page = Dir.File("index.html");
  std::ofstream(page) << "<html></html>";
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", Dir.Path.c_str(), 1);  // no xdg-open to be found
  const std::string folder = OpenWithShellText("*", Dir.Path);
  const std::string file = OpenWithShellText(page, "");
  const std::string address = OpenWithShellText("file://" + page + "#pen", "");
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(folder, "ﾌｫﾙﾀﾞ " + Dir.Path + " を開けません。\rﾌｫﾙﾀﾞを開くﾌﾟﾛｸﾞﾗﾑ(ﾌｧｲﾙﾏﾈｰｼﾞｬｰ)がありません。");
  const std::string browser = "ﾍﾟｰｼﾞを表示するにはﾌﾞﾗｳｻﾞが必要です。ﾌﾞﾗｳｻﾞをｲﾝｽﾄｰﾙして下さい。\r\rﾍﾟｰｼﾞ : ";
  EXPECT_EQ(file, browser + page);
  EXPECT_EQ(address, browser + "file://" + page + "#pen");
}

TEST_F(DesktopShell, MissingFilesAndFoldersAreNamedAsSuch) {
  EXPECT_EQ(CurrentShell().Open(Dir.File("none.txt"), ""), TShellResult::FileNotFound);
  EXPECT_EQ(CurrentShell().Open(Dir.File("nodir/none.txt"), ""), TShellResult::PathNotFound);
}

}  // namespace
