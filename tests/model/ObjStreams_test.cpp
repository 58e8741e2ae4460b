// The board root's container and the part streams that follow renames,
// deletions and deleted board pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

using TContents = std::map<std::string, std::string>;

void Put(TPFile& file, const std::string& name, const std::string& text) {
  TVFile stream(&file, name);
  stream.Clear();
  stream.Write(text.data(), static_cast<std::int32_t>(text.size()));
}

// Every stream with its bytes; empty streams are left out, since emptied and
// missing streams read alike.
TContents Contents(TPFile& file) {
  std::vector<std::string> names;
  for (const auto& [name, list] : file.Streams) names.push_back(name);
  TContents all;
  for (const std::string& name : names) {
    TVFile stream(&file, name);
    std::string text(static_cast<std::size_t>(stream.Size()), '\0');
    stream.Read(text.data(), static_cast<std::int32_t>(text.size()));
    if (!text.empty()) all[name] = text;
  }
  return all;
}

class ObjStreams : public ::testing::Test {
 protected:
  TFileM fileM_{64};
};

// A board r with a part A (child C), a sibling AB, and streams for each; the
// stream bytes name the stream they were written as.
struct TBoard {
  TObj root{nullptr, "r", kKindControl, 0};
  TObj* a = new TObj(&root, "A", kKindControl, 0);
  TObj* c = new TObj(a, "C", kKindControl, 0);
  TObj* ab = new TObj(&root, "AB", kKindControl, 0);

  TBoard() {
    for (const char* name : {"r/A!0", "r/A!1", "r/A/C!0", "r/AB!0", "r!0"}) Put(*root.GetPFile(), name, name);
  }
};

}  // namespace

TEST_F(ObjStreams, RootOwnsItsContainerAndPartsReachIt) {
  TPFile* file = nullptr;
  {
    TObj root(nullptr, "r", kKindControl, 0);
    file = root.GetPFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Root, static_cast<TPFileRoot*>(&root));
    EXPECT_TRUE(file->FileName.empty());  // backed only by its temp file
    TObj* a = new TObj(&root, "A", kKindControl, 0);
    TObj* c = new TObj(a, "C", kKindControl, 0);
    EXPECT_EQ(c->GetPFile(), file);
    const auto& open = FileM->OpenFiles();
    EXPECT_NE(std::find(open.begin(), open.end(), file), open.end());

    // The container asks the root for its page count: layers of pages past
    // the last are stale.
    root.InsertPage(1, "", -1);
    Put(*file, "DrawData.1", "kept");
    Put(*file, "DrawData.2", "stale");
    file->PurgeTemporaryStreams();
    file->DropEmptyStreams();
    EXPECT_EQ(Contents(*file), (TContents{{"DrawData.1", "kept"}}));
    EXPECT_FALSE(file->Exists("DrawData.2"));
  }
  const auto& open = FileM->OpenFiles();
  EXPECT_EQ(std::find(open.begin(), open.end(), file), open.end());
}

TEST(ObjStreamsWithoutFileService, RootHasNoContainerAndRenamesStillWork) {
  ASSERT_EQ(FileM, nullptr);
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&root, "A", kKindControl, 0);
  EXPECT_EQ(root.GetPFile(), nullptr);
  EXPECT_EQ(a->Rename("B", false), 0);
  EXPECT_EQ(a->GetPath(), "r/B");
  a->DeleteFromPage(-1, nullptr);
  EXPECT_TRUE(root.Children.empty());
}

TEST_F(ObjStreams, RenameMovesThePartsStreamsWithItsDescendants) {
  struct Case {
    const char* part;  // path below the root
    const char* name;
    TContents expected;  // name -> the name the bytes were written as
  } cases[] = {
      {"A", "B", {{"r/B!0", "r/A!0"}, {"r/B!1", "r/A!1"}, {"r/B/C!0", "r/A/C!0"}, {"r/AB!0", "r/AB!0"}, {"r!0", "r!0"}}},
      // Made unique among the siblings first: the streams take the final name.
      {"A", "AB", {{"r/AB1!0", "r/A!0"}, {"r/AB1!1", "r/A!1"}, {"r/AB1/C!0", "r/A/C!0"}, {"r/AB!0", "r/AB!0"}, {"r!0", "r!0"}}},
      {"A/C", "D", {{"r/A!0", "r/A!0"}, {"r/A!1", "r/A!1"}, {"r/A/D!0", "r/A/C!0"}, {"r/AB!0", "r/AB!0"}, {"r!0", "r!0"}}},
      {"AB", "Z", {{"r/A!0", "r/A!0"}, {"r/A!1", "r/A!1"}, {"r/A/C!0", "r/A/C!0"}, {"r/Z!0", "r/AB!0"}, {"r!0", "r!0"}}},
      // The root's name is the prefix of every stream of the board.
      {"", "s", {{"s/A!0", "r/A!0"}, {"s/A!1", "r/A!1"}, {"s/A/C!0", "r/A/C!0"}, {"s/AB!0", "r/AB!0"}, {"s!0", "r!0"}}},
  };
  for (const Case& c : cases) {
    TBoard board;
    TObj* part = board.root.FindDescendant(c.part);
    ASSERT_NE(part, nullptr) << c.part;
    const std::string oldPath = part->GetPath();
    EXPECT_EQ(part->Rename(c.name, false), 0);
    EXPECT_FALSE(board.root.GetPFile()->Exists(oldPath + "!0")) << oldPath;
    EXPECT_EQ(Contents(*board.root.GetPFile()), c.expected) << c.part << " -> " << c.name;
    EXPECT_EQ(board.root.FindByPath(part->GetPath()), part) << part->GetPath();
  }
}

TEST_F(ObjStreams, RenameToTheSameNameOrARefusedNameLeavesStreams) {
  TBoard board;
  const TContents before = Contents(*board.root.GetPFile());
  EXPECT_EQ(board.a->Rename("A", false), 0);
  EXPECT_EQ(board.a->Rename("", true), -1);
  EXPECT_EQ(board.a->Rename("x/y", true), -1);
  EXPECT_EQ(Contents(*board.root.GetPFile()), before);
}

TEST_F(ObjStreams, DeletingAPartRemovesItsStreamsAndItsDescendantsOnly) {
  TBoard board;
  board.a->DeleteFromPage(-1, nullptr);
  EXPECT_EQ(Contents(*board.root.GetPFile()), (TContents{{"r/AB!0", "r/AB!0"}, {"r!0", "r!0"}}));
  EXPECT_FALSE(board.root.GetPFile()->Exists("r/A!0"));
  EXPECT_FALSE(board.root.GetPFile()->Exists("r/A/C!0"));
}

TEST_F(ObjStreams, RemovingAPartFromOnePageKeepsItsStreams) {
  TBoard board;
  board.root.InsertPage(1, "", -1);
  // A also stands on page 1: taking it off page 0 keeps it and its streams.
  auto state = std::make_unique<TObjPageState>();
  state->Child = board.a;
  board.root.Pages[1].States = std::make_unique<TStateList>();
  board.root.Pages[1].States->push_back(std::move(state));
  const TContents before = Contents(*board.root.GetPFile());
  board.a->DeleteFromPage(0, nullptr);
  ASSERT_EQ(board.root.FindChild("A"), board.a);
  EXPECT_EQ(Contents(*board.root.GetPFile()), before);
  // Deleting page 1, its last page, deletes it with its streams.
  board.root.DeletePage(1, nullptr);
  EXPECT_EQ(board.root.FindChild("A"), nullptr);
  EXPECT_FALSE(board.root.GetPFile()->Exists("r/A!0"));
  EXPECT_TRUE(board.root.GetPFile()->Exists("r/AB!0"));
}

TEST_F(ObjStreams, DeletingABoardPageMovesTheLaterDrawingLayersDown) {
  struct Case {
    int pages;
    std::vector<int> layers;  // pages that have a drawing; its bytes are the page number
    int deleted;
    TContents expected;
  } cases[] = {
      {4, {0, 1, 2, 3}, 1, {{"DrawData.0", "0"}, {"DrawData.1", "2"}, {"DrawData.2", "3"}}},
      {4, {0, 1, 2, 3}, 0, {{"DrawData.0", "1"}, {"DrawData.1", "2"}, {"DrawData.2", "3"}}},
      {4, {0, 1, 2, 3}, 3, {{"DrawData.0", "0"}, {"DrawData.1", "1"}, {"DrawData.2", "2"}}},
      // A page without drawing leaves its place without drawing.
      {4, {0, 2, 3}, 0, {{"DrawData.1", "2"}, {"DrawData.2", "3"}}},
      {4, {0, 1, 3}, 1, {{"DrawData.0", "0"}, {"DrawData.2", "3"}}},
      // The only page is emptied, with its drawing.
      {1, {0}, 0, {}},
      // Out of range: nothing changes.
      {2, {0, 1}, 2, {{"DrawData.0", "0"}, {"DrawData.1", "1"}}},
  };
  for (const Case& c : cases) {
    TObj root(nullptr, "r", kKindControl, 0);
    TPFile& file = *root.GetPFile();
    while (root.PageCount() < c.pages) root.InsertPage(root.PageCount(), "", -1);
    for (int page : c.layers) Put(file, "DrawData." + std::to_string(page), std::to_string(page));
    root.DeletePage(c.deleted, nullptr);
    EXPECT_EQ(Contents(file), c.expected) << c.pages << " pages, deleting " << c.deleted;
  }
}

TEST_F(ObjStreams, DeletingAPageOfAPartLeavesTheBoardsDrawingLayers) {
  TObj root(nullptr, "r", kKindControl, 0);
  root.InsertPage(1, "", -1);
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  part->InsertPage(1, "", -1);
  Put(*root.GetPFile(), "DrawData.0", "0");
  Put(*root.GetPFile(), "DrawData.1", "1");
  part->DeletePage(0, nullptr);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(Contents(*root.GetPFile()), (TContents{{"DrawData.0", "0"}, {"DrawData.1", "1"}}));
}
