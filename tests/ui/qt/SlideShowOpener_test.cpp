// A presentation handed to the desktop's program: opened only where the
// desktop names a program for its kind, so that a file nothing can show is
// reported instead of vanishing into the opener.

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/seethrough/SlideShowDesktop.h"
#include "ui/seethrough/qt/X11SlideShow.h"

namespace {

namespace fs = std::filesystem;

void Script(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ASSERT_EQ(chmod(path.c_str(), 0700), 0);
}

std::string Read(const std::string& path) {
  std::string line;
  std::getline(std::ifstream(path), line);
  return line;
}

TEST(SlideShowOpener, TheDesktopsOpenerIsAskedOnlyWhereItNamesAProgram) {
  struct TCase {
    const char* what;
    std::optional<std::string> named;  // what the desktop's list answers; none: no list to ask
    bool opened;
  } cases[] = {
      {"no program for presentations", std::string(), false},
      {"a program for presentations", std::string("impress.desktop"), true},
      {"a desktop that cannot be asked", std::nullopt, true},
  };
  const char* path = getenv("PATH");
  const std::string kept = path ? path : "";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir folder;
    const std::string lesson = folder.File("lesson.pptx");
    std::ofstream(lesson) << "slides";
    const std::string opened = folder.File("opened");
    Script(folder.File("xdg-open"), "echo \"$1\" > '" + opened + "'");
    if (c.named) Script(folder.File("xdg-mime"), "echo '" + *c.named + "'");
    setenv("PATH", folder.Path.c_str(), 1);
    InstallSlideShowDesktop("no-such-slide-show-program");
    const bool started = SlideShowDesktop().OpenWithDesktop(lesson);
    setenv("PATH", kept.c_str(), 1);
    SetSlideShowDesktop(nullptr);
    EXPECT_EQ(started, c.opened);
    if (c.opened) {
      EXPECT_TRUE(WaitUntil([&] { return Read(opened) == lesson; }));
    } else {
      EXPECT_FALSE(fs::exists(opened));
    }
  }
}

}  // namespace
