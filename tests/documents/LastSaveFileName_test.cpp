#include "documents/LastSaveFileName.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

class LastSaveFileName : public ::testing::Test {
 protected:
  TTempDir Home;
  TScopedEnv OwnSettings{"XDG_CONFIG_HOME", Home.Path};
};

// Kept in the settings file under the name earlier versions used, beside the
// other settings, and read back exactly, whatever the path holds.
TEST_F(LastSaveFileName, KeptInTheSettingsFileBesideOtherSettings) {
  EXPECT_EQ(ReadLastSaveFileName(), "");
  ASSERT_TRUE(WriteSetting("Other", "1"));
  const std::string path = "/home/先生/授業 1\n=2.jpeg";
  WriteLastSaveFileName(path);
  EXPECT_EQ(ReadLastSaveFileName(), path);
  EXPECT_EQ(ReadSetting("LastSaveFileName"), path);
  EXPECT_EQ(ReadSetting("Other"), "1");
  WriteLastSaveFileName("/b.jpeg");
  EXPECT_EQ(ReadLastSaveFileName(), "/b.jpeg");
  std::ifstream in(SettingsFilePath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("LastSaveFileName=/b.jpeg"), std::string::npos);
}

}  // namespace
