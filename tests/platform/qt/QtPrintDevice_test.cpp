// The printers are asked for when a job needs one, not when the program
// starts: asking loads the desktop's print system and talks to its server.

#include "platform/qt/QtPrintDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>


namespace {

// Qt's print-system plug-ins lie in a folder of this name.
constexpr const char* kPrintPlugins = "/printsupport/";

bool PrintSystemLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(kPrintPlugins) != std::string::npos) return true;
  return false;
}

bool PrintSystemInstalled() {
  std::error_code error;
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/qt6/plugins/printsupport", "/usr/lib/qt6/plugins/printsupport"})
    if (std::filesystem::is_directory(folder, error) && !std::filesystem::is_empty(folder, error)) return true;
  return false;
}

TEST(QtPrintDevice, ThePrintersAreAskedForWhenTheFirstJobNeedsThemNotBefore) {
  // Nothing else in this program asks for printers; were the system already
  // loaded, what follows could not tell who loaded it.
  ASSERT_FALSE(PrintSystemLoaded());
  TQtPrintDevice device(true);
  EXPECT_FALSE(PrintSystemLoaded());

  int width = 0, height = 0;
  ASSERT_TRUE(device.PaperSize(width, height));
  // A4 less the margins, in whole millimetres.
  EXPECT_GT(width, 150);
  EXPECT_LE(width, 210);
  EXPECT_GT(height, 250);
  EXPECT_LE(height, 297);
  EXPECT_EQ(device.Name(), "PDF");
  if (PrintSystemInstalled()) {
    EXPECT_TRUE(PrintSystemLoaded());
  }
}

}  // namespace
