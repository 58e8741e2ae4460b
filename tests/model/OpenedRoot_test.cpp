// A board opened with a root that is not an image part becomes an image part
// without copying the streams of the parts inside it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/ObjServicesFixture.h"
#include "model/OpenedRoot.h"
#include "storage/PFile.h"
#include "support/StreamText.h"
#include "support/TempDir.h"

namespace {

std::string Bytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 17) >> 3);
  return bytes;
}

}  // namespace

TEST_F(ObjServices, OpenedControlRootBecomesAnImageWithItsPartsStreamsUntouched) {
  constexpr std::size_t kStreamBytes = 100 * 1024;
  constexpr int kParts = 4;
  TTempDir folder;
  const std::string path = folder.Path + "/part.brd";
  std::vector<std::string> names;
  {
    TObj saved(nullptr, "r", kKindControl, 0);
    saved.Width = 64, saved.Height = 48;
    for (int i = 0; i < kParts; ++i) {
      TObj* part = new TObj(&saved, "K" + std::to_string(i), kKindControl, 0);
      part->Width = 20, part->Height = 10;
      names.push_back(part->GetPath() + "!0");
      Put(*saved.GetPFile(), names.back(), Bytes(kStreamBytes, i));
    }
    ASSERT_EQ(saved.SaveBoard(path, false, -1), 0);
  }

  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ASSERT_EQ(opened->Kind, kKindControl);
  ASSERT_EQ(opened->Children.size(), static_cast<std::size_t>(kParts));
  TPFile& file = *opened->GetPFile();
  const std::size_t blocksBefore = file.TempBlocks.size();
  hub.Replaces.clear();

  MakeOpenedRootImage(*opened);

  EXPECT_EQ(opened->Kind, kKindImage);
  for (int i = 0; i < kParts; ++i) EXPECT_EQ(Read(file, names[i]), Bytes(kStreamBytes, i)) << names[i];
  // Only the root's own picture is new: no stream of a part was copied, and
  // no change was reported that would keep a copy of the tree.
  EXPECT_LT(file.TempBlocks.size() - blocksBefore, kStreamBytes / TPFile::kBlockSize);
  EXPECT_TRUE(hub.Replaces.empty());
}
