// Board roots made from board files and from container images.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "storage/FileM.h"
#include "storage/MemoryStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

class ObjOpen : public ::testing::Test {
 protected:
  TFileM fileM_{64};
  TProgF prog_;
  TExecDM exec_;
  TPrintF print_;
  TTempDir dir_;
  TRecordingDesktop desktop_;
};

// A board of two pages: a part "a" on both with a child "c" whose statement
// is compiled, and a part "1b" whose name begins with a digit.
struct TBoard {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a;
  TObj* b;
  TObj* c;

  TBoard() {
    root->InsertPage(1, "second", -1);
    a = new TObj(root.get(), "a", kKindControl, 0);
    b = new TObj(root.get(), "b", kKindControl, 0);
    b->Rename("1b", true);
    c = new TObj(a, "c", kKindControl, 0);
    a->X = 12.5;
    a->Memo = "メモ";
    c->Source = "n = 3;";
    ProgF->CompilePart(c, false);
    auto state = std::make_unique<TObjPageState>();
    state->Child = a;
    state->X = 40;
    root->Pages[1].States = std::make_unique<TStateList>();
    root->Pages[1].States->push_back(std::move(state));
    for (TObj* part : {root.get(), a, b, c}) part->RebuildPageIds();
  }

  // "/" written into the board's own container.
  void WriteTree() {
    TVFile stream(root->GetPFile(), "/");
    stream.Clear();
    stream.WriteInt(root->NumberObjects(0));
    root->WriteTree(stream);
  }

  std::string SaveAs(const std::string& path) {
    WriteTree();
    EXPECT_EQ(root->GetPFile()->SaveNative(path, false), 0);
    return path;
  }
};

std::vector<std::uint8_t> TreeBytes(TObj& root) {
  TVFile stream(root.GetPFile(), "/");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// The same tree, compared through what the writer makes of it.
std::vector<std::uint8_t> Rewritten(TObj& root) {
  TPFile scratch("");
  TVFile stream(&scratch, "/");
  stream.WriteInt(root.NumberObjects(0));
  root.WriteTree(stream);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

void ExpectFailed(const TObj& root) {
  EXPECT_EQ(root.Kind, kKindBlank);
  EXPECT_EQ(root.GetPFile(), nullptr);
  EXPECT_TRUE(root.Children.empty());
}

TEST_F(ObjOpen, ASavedBoardOpensWithItsTreeAndContainer) {
  TBoard board;
  const std::string path = board.SaveAs(dir_.File("b.brd"));
  const std::vector<std::uint8_t> written = Rewritten(*board.root);

  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  EXPECT_TRUE(desktop_.boxes().empty());
  ASSERT_EQ(opened->Kind, kKindControl);
  ASSERT_NE(opened->GetPFile(), nullptr);
  EXPECT_EQ(opened->GetPFile()->Root, opened.get());
  EXPECT_EQ(opened->GetPFile()->FileName, path);
  EXPECT_EQ(opened->Root, opened.get());
  const TObj* c = opened->FindDescendant("a/c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Root, opened.get());
  EXPECT_EQ(c->Code, board.c->Code);
  // A current board keeps a name beginning with a digit.
  EXPECT_NE(opened->FindChild("1b"), nullptr);
  EXPECT_EQ(Rewritten(*opened), written);
}

TEST_F(ObjOpen, AJpegBoardOpensByItsVersion) {
  TBoard board;
  board.WriteTree();
  const std::string path = dir_.File("b.jpg");
  ASSERT_EQ(board.root->GetPFile()->SaveJpeg571(path, nullptr), 0);
  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ASSERT_EQ(opened->Kind, kKindControl);
  EXPECT_EQ(opened->GetPFile()->DataVersion, 1211);
  EXPECT_EQ(Rewritten(*opened), Rewritten(*board.root));
}

TEST_F(ObjOpen, AnEmptyTreeFailsWithoutAMessage) {
  TBoard board;
  const std::string path = dir_.File("empty.brd");
  ASSERT_EQ(board.root->GetPFile()->SaveNative(path, false), 0);
  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ExpectFailed(*opened);
  EXPECT_TRUE(desktop_.boxes().empty());
}

TEST_F(ObjOpen, AMissingFileFailsWithTheContainersMessageOnly) {
  std::unique_ptr<TObj> opened = TObj::OpenBoard(dir_.File("none.brd"));
  ExpectFailed(*opened);
  ASSERT_EQ(desktop_.boxes().size(), 1u);
  EXPECT_EQ(desktop_.boxes()[0].text.find("部品"), std::string::npos);
}

// A tree cut anywhere fails the open with one box naming the file, and
// leaves nothing of the tree behind.
TEST_F(ObjOpen, ADamagedTreeFailsWithTheMessageNamingTheFile) {
  TBoard board;
  board.WriteTree();
  const std::vector<std::uint8_t> bytes = TreeBytes(*board.root);
  for (std::size_t cut : {std::size_t{4}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 20}) {
    SCOPED_TRACE(cut);
    TRecordingDesktop desktop;
    {
      TVFile stream(board.root->GetPFile(), "/");
      stream.Clear();
      stream.Write(bytes.data(), static_cast<std::int32_t>(cut));
    }
    const std::string path = dir_.File("cut" + std::to_string(cut) + ".brd");
    ASSERT_EQ(board.root->GetPFile()->SaveNative(path, false), 0);
    std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
    ExpectFailed(*opened);
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text.rfind("部品が正しく読み込めません。", 0), 0u);
    EXPECT_NE(desktop.boxes()[0].text.find("\r\"" + path + "\""), std::string::npos);
  }
}

TEST_F(ObjOpen, AContainerImageOpensWithoutConversions) {
  TBoard board;
  board.WriteTree();
  TMemoryStream image;
  ASSERT_EQ(board.root->GetPFile()->SaveToStream(image), 0);
  image.Seek(image.Size());
  std::unique_ptr<TObj> opened = TObj::OpenFromStream(image);
  ASSERT_EQ(opened->Kind, kKindControl);
  ASSERT_NE(opened->GetPFile(), nullptr);
  EXPECT_EQ(opened->GetPFile()->Root, opened.get());
  EXPECT_NE(opened->FindChild("1b"), nullptr);
  EXPECT_EQ(Rewritten(*opened), Rewritten(*board.root));

  // The image of a container that holds no tree gives a failed root.
  TPFile empty("");
  TMemoryStream nothing;
  ASSERT_EQ(empty.SaveToStream(nothing), 0);
  ExpectFailed(*TObj::OpenFromStream(nothing));
  // Nor do bytes that are no container at all.
  TMemoryStream garbage(std::vector<std::uint8_t>(5000, 0x41));
  ExpectFailed(*TObj::OpenFromStream(garbage));
}

// The board's folder follows the file the board was read from or saved to;
// a board without one, also one read from a memory image (whose container
// lies in a temp file), answers the user's data folder.
TEST_F(ObjOpen, BoardFolderIsThatOfItsFileElseTheDataFolder) {
  TRecordingBoardHost host;
  host.Data = "/home/u/タルモラ";
  TBoard board;
  EXPECT_EQ(board.c->GetBoardFolder(), "/home/u/タルモラ/");

  const std::string path = board.SaveAs(dir_.File("b.brd"));
  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ASSERT_NE(opened->FindDescendant("a/c"), nullptr);
  EXPECT_EQ(opened->FindDescendant("a/c")->GetBoardFolder(), dir_.Path + "/");

  TMemoryStream image;
  ASSERT_EQ(board.root->GetPFile()->SaveToStream(image), 0);
  image.Seek(image.Size());
  std::unique_ptr<TObj> fromImage = TObj::OpenFromStream(image);
  ASSERT_NE(fromImage->GetPFile(), nullptr);
  EXPECT_EQ(fromImage->GetBoardFolder(), "/home/u/タルモラ/");

  // Saved under a new name, the board's folder is the new file's.
  const std::string elsewhere = dir_.File("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(opened->GetPFile()->SaveNative(elsewhere + "/b2.brd", true), 0);
  EXPECT_EQ(opened->GetBoardFolder(), elsewhere + "/");
}

TEST_F(ObjOpen, DigitNamesGetAPrefixAndTheirStatementsCompiled) {
  TBoard board;
  TObj* d = new TObj(board.a, "d", kKindControl, 0);
  d->Rename("2d", true);
  d->Source = "m = 4;";
  TObj* e = new TObj(board.a, "e", kKindControl, 0);
  board.root->PrefixDigitNames();
  EXPECT_EQ(board.b->Name, "_1b");
  EXPECT_EQ(d->Name, "_2d");
  EXPECT_EQ(e->Name, "e");
  EXPECT_EQ(board.a->Name, "a");
  // Compiled and run: the statement's variable holds its value.
  const int m = ProgF->FindVariable(d, "m");
  ASSERT_GE(m, 0);
  EXPECT_EQ(d->Variables[static_cast<std::size_t>(m / 2)].Variable()->RealAt(0), 4);
}

}  // namespace
