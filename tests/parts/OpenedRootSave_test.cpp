// A board opened with a root that is not an image part, converted and saved
// again: the file must not depend on how a blank picture of the root's box
// reached the temp file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "parts/ImageObjData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/StreamText.h"
#include "support/TempDir.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The root draws nothing of its own: it converts to the one transparent
// colour. A blank picture of its box stored afterwards goes to the temp file
// without being written byte by byte; the board saved then must be the file
// it is when every byte goes through the cache.
TEST(OpenedRootSave, ConvertedRootSavesTheBytesOfAPictureWrittenThroughTheCache) {
  TFileM fileM{64};
  TTempDir folder;
  const std::string source = folder.Path + "/part.brd";
  constexpr int kWidth = 320, kHeight = 240;  // a picture of many memory pages
  {
    TObj saved(nullptr, "r", kKindControl, 0);
    saved.Width = kWidth, saved.Height = kHeight;
    TObj* part = new TObj(&saved, "K", kKindControl, 0);
    part->Width = 20, part->Height = 10;
    Put(*saved.GetPFile(), part->GetPath() + "!0", std::string(70000, 'k'));
    ASSERT_EQ(saved.SaveBoard(source, false, -1), 0);
  }
  auto convertAndSave = [&](const std::string& target, bool rewritePicture) {
    std::unique_ptr<TObj> opened = TObj::OpenBoard(source);
    ASSERT_EQ(opened->Kind, kKindControl);
    MakeOpenedRootImage(*opened);
    ASSERT_EQ(opened->Kind, kKindImage);
    TPFile& file = *opened->GetPFile();
    const std::string name = opened->GetPath() + "!0";
    EXPECT_EQ(Read(file, name), std::string(4, '\0'));
    TImg blank(kWidth, kHeight);
    opened->GetTypeData<TImageObjData>()->SetFrameImage(0, &blank, nullptr);
    const std::string picture = Read(file, name);
    EXPECT_EQ(picture, std::string(std::size_t{kWidth} * kHeight * 4, '\0'));
    if (rewritePicture) {
      TVFile stream(&file, name);
      stream.Clear();
      for (std::size_t at = 0; at < picture.size(); at += 1000)
        stream.Write(picture.data() + at, static_cast<std::int32_t>(std::min<std::size_t>(1000, picture.size() - at)));
      EXPECT_EQ(Read(file, name), picture);
    }
    EXPECT_EQ(opened->SaveBoard(target, false, -1), 0);
  };
  convertAndSave(folder.Path + "/direct.brd", false);
  convertAndSave(folder.Path + "/cached.brd", true);
  const std::string direct = FileBytes(folder.Path + "/direct.brd");
  EXPECT_GT(direct.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_TRUE(direct == FileBytes(folder.Path + "/cached.brd"));
}
