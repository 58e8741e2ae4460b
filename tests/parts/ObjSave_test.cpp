#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BusyGuard.h"
#include "core/DecodedImage.h"
#include "core/Effect.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "model/Connector.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "model/SameParts.h"
#include "parts/ObjSaveFixture.h"
#include "parts/PictureStream.h"
#include "model/EquationData.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "script/run/SimMain.h"
#include "storage/ContainerFixture.h"
#include "storage/DrawData.h"
#include "storage/MemoryStream.h"

namespace {

using namespace ContainerFormat;
using namespace saving;

class TWatchingHub : public THubDouble {
 public:
  bool StopAllPlaying() override {
    ++StopPlayingCalls;
    return Playing;
  }
  void StopRecordingUnder(TObj* part, const std::string& path) override {
    StoppedUnder.push_back(part->Name + " " + path);
  }
  bool Playing = false;
  int StopPlayingCalls = 0;
  std::vector<std::string> StoppedUnder;
};

TEST_F(ObjSave, EveryFormReopensEqualAttributeByAttributeAndStreamByStream) {
  struct TForm {
    const char* Name;
    const char* File;
    std::function<int(TObj&, const std::string&)> Save;
  };
  const TForm forms[] = {
      {"native", "board.tmr", [](TObj& b, const std::string& p) { return b.SaveBoard(p, false, -1); }},
      {"JPEG board", "board.jpeg", [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"older JPEG board", "old.jpg", [](TObj& b, const std::string& p) { return b.SaveAsOldJpeg(p); }},
      {"executable", "board.exe", [](TObj& b, const std::string& p) { return b.SaveAsExe(p); }},
      {"tree", "tree.tmr", [](TObj& b, const std::string& p) { return b.SaveTreeAs(p, &b); }},
  };
  for (const TForm& form : forms) {
    SCOPED_TRACE(form.Name);
    TBoard board;
    // The board carries what the test is about.
    ASSERT_EQ(board.A->Equations.size(), 1u);
    ASSERT_TRUE(std::any_of(board.A->Variables.begin(), board.A->Variables.end(),
                            [](const TVariableEntry& e) { return e.ForeignValue != nullptr; }));
    ASSERT_TRUE(std::any_of(board.B->Variables.begin(), board.B->Variables.end(),
                            [](const TVariableEntry& e) { return e.Referenced.Get() != nullptr; }));
    const std::string path = Dir.File(form.File);
    ASSERT_EQ(form.Save(*board.Root, path), 0);
    const TExpected expected = LetGo(*board.Root);
    std::unique_ptr<TObj> read = Reopen(path);
    ASSERT_TRUE(read);
    ExpectSameBoard(*board.Root, expected, *read);
    // The drawing layers came along.
    std::int32_t w = 0, h = 0;
    EXPECT_EQ(DecodeDrawData(*read->GetPFile(), 2, w, h), Layer(64, 48, 5));
    EXPECT_EQ(w, 64);
    EXPECT_TRUE(DecodeDrawData(*read->GetPFile(), 1, w, h).empty());
    EXPECT_EQ(BusyGuard().Depth(), 0);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ObjSave, MemoryImageOpensAsTheBoardAndAnEmptyBoardHoldsOneObject) {
  TBoard board;
  TMemoryStream image;
  ASSERT_EQ(board.Root->SaveToMemory(image, -1), 0);
  std::unique_ptr<TObj> read = Reopen(image);
  ASSERT_TRUE(read);
  ExpectSameBoard(*board.Root, Expected(*board.Root), *read);

  TObj empty(nullptr, "empty", kKindControl, 0);
  TMemoryStream emptyImage;
  ASSERT_EQ(empty.SaveToMemory(emptyImage, -1), 0);
  std::unique_ptr<TObj> readEmpty = Reopen(emptyImage);
  ASSERT_TRUE(readEmpty);
  TVFile tree(readEmpty->GetPFile(), "/");
  std::int32_t count = 0;
  tree.ReadInt(count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(readEmpty->Name, "empty");
  EXPECT_TRUE(readEmpty->Children.empty());
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ObjSave, JpegBoardShowsTheBoardAndSavesInPlace) {
  TPartPainter previous = SetPartPainter(PaintRed);
  TBoard board;
  // 2000 x 1000 on blue; a part covers the left half.
  board.Root->Width = 2000;
  board.Root->Height = 1000;
  PutU32(board.Root->GetPFile()->Header.data() + kColorField, 0x0000FF);
  for (TObj* part : {board.A, board.B, board.T}) part->Alpha = 0;
  TObj* half = new TObj(board.Root.get(), "half", kKindExe, 0);
  half->Width = half->Height = 1000;
  half->SetX(-500);
  half->RebuildPageIds();
  const std::string path = Dir.File("board.jpeg");
  ASSERT_EQ(board.Root->SaveAsJpeg(path), 0);
  // The container stays bound to where it was.
  EXPECT_NE(board.Root->GetPFile()->FileName, path);

  TDecodedImage picture;
  const TBytes bytes = FileBytes(path);
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), picture));
  ASSERT_EQ(picture.Width, 512);
  ASSERT_EQ(picture.Height, 256);
  auto near = [](std::uint32_t pixel, std::uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  EXPECT_TRUE(near(picture.Pixels[128 * 512 + 100], 0xFF0000));
  EXPECT_TRUE(near(picture.Pixels[128 * 512 + 400], 0x0000FF));
  SetPartPainter(previous);

  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  {
    std::unique_ptr<TObj> read = Reopen(path);
    ASSERT_TRUE(read);
    ExpectSameBoard(*board.Root, Expected(*board.Root), *read);
    ASSERT_TRUE(read->GetPFile()->BackingIsJpeg571);
    // Changed on both sides, then saved under its own name.
    for (TObj* root : {board.Root.get(), read.get()}) {
      MoveTo(root->FindDescendant("a"), 99, -3.25);
      root->FindDescendant("b")->Memo = "変更";
      WriteStream(*root->GetPFile(), "board/b!9", TBytes(20000, 0x5A));
    }
    ASSERT_EQ(read->SaveAsJpeg(path), 0);
    EXPECT_EQ(read->GetPFile()->FileName, path);
  }
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  std::unique_ptr<TObj> again = Reopen(path);
  ASSERT_TRUE(again);
  ExpectSameBoard(*board.Root, Expected(*board.Root), *again);
  EXPECT_EQ(again->FindDescendant("a")->X, 99);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ObjSave, SaveBoardWritesItsOwnFileOrAdoptsTheNewPath) {
  TBoard board;
  TPFile& file = *board.Root->GetPFile();
  const std::string first = Dir.File("first.tmr"), second = Dir.File("second.tmr");
  ASSERT_EQ(board.Root->SaveBoard(first, true, -1), 0);
  EXPECT_EQ(file.FileName, first);

  // Under its own name (empty path) the fast save rewrites the file in place.
  struct stat before {}, after {};
  ASSERT_EQ(stat(first.c_str(), &before), 0);
  MoveTo(board.A, 7, -3.25);
  WriteStream(file, "board/a!0", RawPicture(200, 100, 0xFF00FF00u, 0xFF0000FFu));
  ASSERT_EQ(board.Root->SaveBoard("", true, -1), 0);
  ASSERT_EQ(stat(first.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const TExpected inPlace = Expected(*board.Root);

  // Another path is written whole, even when fast is asked for, and adopted;
  // the first file is let go.
  MoveTo(board.B, 0, -4);
  ASSERT_EQ(board.Root->SaveBoard(second, true, 90), 0);
  EXPECT_EQ(file.FileName, second);
  EXPECT_EQ(board.Root->ChangeFlags, 0);
  std::unique_ptr<TObj> read = Reopen(first);
  ASSERT_TRUE(read);
  ExpectSameBoard(inPlace, *read);
  EXPECT_EQ(read->FindDescendant("a")->X, 7);
  read.reset();

  // The pictures went into the file at the quality asked for.
  EXPECT_EQ(board.A->Kind, kKindImageCompressed);
  const TExpected expected = LetGo(*board.Root);
  read = Reopen(second);
  ASSERT_TRUE(read);
  ExpectSameBoard(*board.Root, expected, *read);
  EXPECT_EQ(read->FindDescendant("b")->Y, -4);
  TVFile frame(read->GetPFile(), "board/a!0");
  EXPECT_EQ(StoredQuality(frame), 90);
  EXPECT_TRUE(MessageTexts().empty());
}

// An image part's storage mark goes into the file with it: 2 for frames
// compressed for good by a save with a quality, 1 for a part that has the
// compressed kind only for the file (its streams reopened, it is raw again).
// A copy of the part takes the mark as well.
TEST_F(ObjSave, ImagePartsKeepTheirStorageMark) {
  struct TCase {
    const char* Name;
    const char* File;
    std::function<int(TObj&, const std::string&)> Save;
    int Mark;
    int KindAfterReopen;
  };
  const TCase cases[] = {
      {"native, quality 90", "q.tmr", [](TObj& b, const std::string& p) { return b.SaveBoard(p, false, 90); }, 2,
       kKindImageCompressed},
      {"executable, reduced", "q.exe", [](TObj& b, const std::string& p) { return b.SaveAsExe(p); }, 1, kKindImage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoard board;
    // The executable's pictures are reduced to quality 90.
    PutU32(board.Root->GetPFile()->Header.data() + kSettings3Field, 0x10002);
    const std::string path = Dir.File(c.File);
    ASSERT_EQ(c.Save(*board.Root, path), 0);
    LetGo(*board.Root);
    std::unique_ptr<TObj> read = Reopen(path);
    ASSERT_TRUE(read);
    TObj* a = read->FindDescendant("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Kind, kKindImageCompressed);
    EXPECT_EQ(a->KindOption & 3, c.Mark);
    std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, a, false, -1));
    EXPECT_EQ(copy->KindOption & 3, c.Mark);
    read->ReopenStreams();
    EXPECT_EQ(a->Kind, c.KindAfterReopen);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

// A part saved as a board of its own: its subtree, its statements and
// streams, and the drawings of the board it was taken from; the board itself
// stays as it was.
TEST_F(ObjSave, PartCopySavedAsABoardOfItsOwn) {
  TRecordingBoardHost main;
  TBoard board;
  const TBytes tree = TreeBytes(*board.Root);
  const std::string path = Dir.File("part.tmr");
  ASSERT_EQ(board.A->SaveCopyAs(path), 0);
  EXPECT_EQ(TreeBytes(*board.Root), tree);
  EXPECT_EQ(board.Root->GetPFile()->FileName, "");

  std::unique_ptr<TObj> read = Reopen(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Name, "a");
  EXPECT_EQ(read->Kind, kKindImage);
  EXPECT_EQ(read->Source, board.A->Source);
  EXPECT_FALSE(read->Code.empty());
  ASSERT_EQ(read->Equations.size(), 1u);
  TObj* c = read->FindDescendant("c");
  ASSERT_TRUE(c);
  // The reference to the child's variable is the copied child's.
  EXPECT_TRUE(std::any_of(read->Variables.begin(), read->Variables.end(), [&](const TVariableEntry& e) {
    return e.ForeignValue && e.ForeignValue->Owner == c;
  }));
  // b stayed behind, and so did the link to its connector.
  ASSERT_EQ(read->Connectors.size(), 2u);
  EXPECT_TRUE(read->Connectors[0]->Links.empty());
  EXPECT_EQ(ReadStream(*read->GetPFile(), "a!0"), ReadStream(*board.Root->GetPFile(), "board/a!0"));
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(DecodeDrawData(*read->GetPFile(), 0, w, h), Layer(64, 48, 3));
  EXPECT_TRUE(DecodeDrawData(*read->GetPFile(), 1, w, h).empty());
  EXPECT_TRUE(MessageTexts().empty());
}

// A detached tree takes the drawing layers of the board it came from, page
// by page; a layer the board does not have is not kept.
TEST_F(ObjSave, DetachedTreeCarriesTheSourceBoardsDrawings) {
  TRecordingBoardHost main;
  TBoard source;
  TObj tree(nullptr, "copy", kKindControl, 0);
  tree.InsertPage(1, "", -1);
  TPFile& file = *tree.GetPFile();
  const std::vector<std::uint8_t> stale = Layer(8, 8, 1);
  EncodeDrawData(file, 0, 8, 8, stale.data());
  EncodeDrawData(file, 1, 8, 8, stale.data());
  const std::string path = Dir.File("copy.tmr");
  ASSERT_EQ(tree.SaveTreeAs(path, source.A), 0);
  // The tree stays bound to its own storage.
  EXPECT_EQ(file.FileName, "");
  std::unique_ptr<TObj> read = Reopen(path);
  ASSERT_TRUE(read);
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(DecodeDrawData(*read->GetPFile(), 0, w, h), Layer(64, 48, 3));
  EXPECT_TRUE(DecodeDrawData(*read->GetPFile(), 1, w, h).empty());
  EXPECT_FALSE(read->GetPFile()->Exists("DrawData.2"));
  read.reset();

  // A play-only board hands on no drawings.
  main.Editor = false;
  TObj other(nullptr, "other", kKindControl, 0);
  EncodeDrawData(*other.GetPFile(), 0, 8, 8, stale.data());
  ASSERT_EQ(other.SaveTreeAs(path, source.A), 0);
  read = Reopen(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(DecodeDrawData(*read->GetPFile(), 0, w, h), stale);
  EXPECT_TRUE(MessageTexts().empty());
}

// The third settings word asks for reduced pictures in the files of the
// executable and JPEG savers: 100 less 5 for each step of its low byte, never
// below 0. The file gets the reduced copies; the board keeps its own.
TEST_F(ObjSave, FilesTakeReducedPicturesAndTheBoardKeepsItsOwn) {
  struct TCase {
    const char* Name;
    std::uint32_t Word;
    int Quality;  // -1: the picture goes into the file as it is
    std::function<int(TObj&, const std::string&)> Save;
  };
  const TCase cases[] = {
      {"JPEG, step 3", 0x10003, 85, [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"JPEG, step 25", 0x10019, 0, [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"JPEG, no step", 0x00003, -1, [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"older JPEG, step 4", 0x10004, 80, [](TObj& b, const std::string& p) { return b.SaveAsOldJpeg(p); }},
      {"executable, step 2", 0x10002, 90, [](TObj& b, const std::string& p) { return b.SaveAsExe(p); }},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoard board;
    TPFile& file = *board.Root->GetPFile();
    PutU32(file.Header.data() + kSettings3Field, c.Word);
    const TShadow before = ReadAllStreams(file);
    const std::string path = Dir.File("q" + std::to_string(n++) + (c.Name[0] == 'e' ? ".exe" : ".jpeg"));
    ASSERT_EQ(c.Save(*board.Root, path), 0);

    for (const auto& [name, list] : file.Streams) EXPECT_NE(name[0], ':') << name;
    for (const char* frame : {"board/a!0", "board/a!1"}) EXPECT_EQ(ReadStream(file, frame), before.at(frame)) << frame;
    EXPECT_EQ(board.A->Kind, kKindImage);
    std::unique_ptr<TObj> read = Reopen(path);
    ASSERT_TRUE(read);
    TObj* a = read->FindDescendant("a");
    ASSERT_TRUE(a);
    if (c.Quality < 0) {
      EXPECT_EQ(a->Kind, kKindImage);
      EXPECT_EQ(ReadStream(*read->GetPFile(), "board/a!0"), before.at("board/a!0"));
    } else {
      EXPECT_EQ(a->Kind, kKindImageCompressed);
      TVFile frame(read->GetPFile(), "board/a!0");
      EXPECT_EQ(StoredQuality(frame), c.Quality);
    }
  }
  TMemoryStream image;
  TBoard board;
  ASSERT_EQ(board.Root->SaveToMemory(image, 70), 0);
  EXPECT_FALSE(board.Root->GetPFile()->Exists(":board/a!0"));
  std::unique_ptr<TObj> read = Reopen(image);
  ASSERT_TRUE(read);
  TVFile frame(read->GetPFile(), "board/a!0");
  EXPECT_EQ(StoredQuality(frame), 70);
  EXPECT_TRUE(MessageTexts().empty());
}

// A JPEG board that stores reduced pictures, saved in place again and
// again: the file holds the reduced copies only, never the full-quality
// pictures the board keeps for itself while the copies are written.
TEST_F(ObjSave, AJpegBoardSavedInPlaceStoresOnlyTheReducedPictures) {
  TBoard board;
  PutU32(board.Root->GetPFile()->Header.data() + kSettings3Field, 0x10003);
  const TBytes frame = ReadStream(*board.Root->GetPFile(), "board/a!0");
  ASSERT_GT(frame.size(), 50000u);
  const std::string path = Dir.File("reduced.jpeg");
  ASSERT_EQ(board.Root->SaveAsJpeg(path), 0);
  const std::size_t fresh = FileBytes(path).size();
  std::unique_ptr<TObj> read = Reopen(path);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->GetPFile()->BackingIsJpeg571);
  // Pictures the board holds at full quality again, as after an edit.
  WriteStream(*read->GetPFile(), "board/a!0", frame);
  WriteStream(*read->GetPFile(), "board/a!1", frame);
  read->FindDescendant("a")->Kind = kKindImage;
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    ASSERT_EQ(read->SaveAsJpeg(path), 0);
    EXPECT_EQ(read->GetPFile()->FileName, path);
    // The new copies take new blocks while the old ones stay for the board on
    // disk; the full pictures would add a frame's size each.
    EXPECT_LT(FileBytes(path).size(), fresh + frame.size()) << FileBytes(path).size() - fresh;
  }
  read.reset();
  std::unique_ptr<TObj> again = Reopen(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->FindDescendant("a")->Kind, kKindImageCompressed);
  EXPECT_TRUE(MessageTexts().empty());
}

// The icon at the head of a board file shows its current page on the board's
// colour.
TEST_F(ObjSave, HeaderIconShowsTheCurrentPage) {
  TPartPainter previous = SetPartPainter(PaintRed);
  TBoard board;
  board.Root->Width = 2000;
  board.Root->Height = 1000;
  for (TObj* part : {board.A, board.B, board.T}) part->Alpha = 0;
  TObj* half = new TObj(board.Root.get(), "half", kKindExe, 0);
  half->Width = half->Height = 1000;
  half->SetX(-500);
  half->RebuildPageIds();
  PutU32(board.Root->GetPFile()->Header.data() + kColorField, 0x0000FF);
  TVFile(board.Root->GetPFile(), DrawDataStreamName(0)).Clear();
  const std::string path = Dir.File("icon.tmr");
  ASSERT_EQ(board.Root->SaveBoard(path, false, -1), 0);
  SetPartPainter(previous);
  const TBytes bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), 4096u);
  // Colour table entries (blue, green, red, 0), then one index a pixel, rows
  // from the bottom.
  auto colour = [&](int x, int y) {
    const std::uint8_t index = bytes[62 + 1024 + (31 - y) * 32 + x];
    const std::uint8_t* entry = &bytes[62 + 4 * index];
    return std::uint32_t(entry[2]) << 16 | std::uint32_t(entry[1]) << 8 | entry[0];
  };
  EXPECT_EQ(colour(4, 16), 0xFF0000u);
  EXPECT_EQ(colour(28, 16), 0x0000FFu);
  EXPECT_EQ(colour(4, 2), 0x0000FFu);  // above the fitted page
}

TEST_F(ObjSave, ReadOnlyTargetIsRefusedAndLeftAlone) {
  TBoard board;
  const std::string path = Dir.File("locked.tmr");
  PutFileBytes(path, {1, 2, 3});
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(board.Root->SaveBoard(path, false, -1), 2);
  ASSERT_EQ(Desktop.boxes().size(), 1u);
  EXPECT_EQ(Desktop.boxes()[0].text,
            "このﾌｧｲﾙは、書込み禁止なので保存出来ません。\r名前を付けて保存で別のﾌｧｲﾙに保存して下さい。\r\r");
  EXPECT_EQ(FileBytes(path), (TBytes{1, 2, 3}));
  EXPECT_EQ(board.Root->GetPFile()->FileName, "");
  EXPECT_EQ(BusyGuard().Depth(), 0);
}

// A JPEG board saved in place over a file that is read-only, or that it
// could only open for reading: one box, saying why, and the file untouched.
TEST_F(ObjSave, AReadOnlyJpegBoardIsRefusedInOneBoxSayingWhy) {
  TBoard board;
  const std::string path = Dir.File("locked.jpeg");
  ASSERT_EQ(board.Root->SaveAsJpeg(path), 0);
  const TBytes bytes = FileBytes(path);
  for (const bool openedForReading : {false, true}) {
    SCOPED_TRACE(openedForReading ? "opened for reading" : "read-only file");
    std::unique_ptr<TObj> read = Reopen(path);
    ASSERT_TRUE(read);
    if (openedForReading)
      read->GetPFile()->OpenedReadOnly = 1;
    else
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    MoveTo(read->FindDescendant("a"), 50, 50);
    const std::size_t boxes = Desktop.boxes().size();
    EXPECT_EQ(read->SaveAsJpeg(path), 2);
    ASSERT_EQ(Desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(Desktop.boxes().back().text,
              "このﾌｧｲﾙは、書込み禁止なので保存出来ません。\r名前を付けて保存で別のﾌｧｲﾙに保存して下さい。\r\r" + path);
    EXPECT_EQ(FileBytes(path), bytes);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }
  EXPECT_EQ(BusyGuard().Depth(), 0);
}

// A target another open board holds is refused before anything is written;
// the older JPEG form under the name of the open JPEG board is one.
TEST_F(ObjSave, TargetHeldByAnOpenBoardIsRefusedUntouched) {
  TBoard other;
  const std::string held = Dir.File("held.jpeg");
  ASSERT_EQ(other.Root->SaveAsJpeg(held), 0);
  std::unique_ptr<TObj> open = Reopen(held);
  ASSERT_TRUE(open);
  const TBytes bytes = FileBytes(held);

  struct TCase {
    const char* Name;
    std::function<int(TObj&)> Save;
  };
  const TCase cases[] = {
      {"older JPEG over the open board", [&](TObj& b) { return b.SaveAsOldJpeg(held); }},
      {"its own older JPEG form", [&](TObj&) { return open->SaveAsOldJpeg(held); }},
      {"JPEG", [&](TObj& b) { return b.SaveAsJpeg(held); }},
      {"executable", [&](TObj& b) { return b.SaveAsExe(held); }},
      {"tree", [&](TObj& b) { return b.SaveTreeAs(held, nullptr); }},
  };
  TBoard board;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t boxes = Desktop.boxes().size();
    EXPECT_EQ(c.Save(*board.Root), 1);
    ASSERT_EQ(Desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(Desktop.boxes().back().text, "ﾌｧｲﾙを書き込みﾓｰﾄﾞで開けません。\r\r" + held + "\r");
    EXPECT_EQ(FileBytes(held), bytes);
    EXPECT_FALSE(IsProgressActive());
    EXPECT_EQ(MessagePumpGuardCount(), 0);
  }
}

// An existing target keeps its old content until the new file is complete:
// the test for writing never empties it.
TEST_F(ObjSave, ExistingTargetStaysWholeWhileTheNewFileIsWritten) {
  struct TCase {
    const char* Name;
    const char* File;
    std::function<int(TObj&, const std::string&)> Save;
  };
  const TCase cases[] = {
      {"JPEG board", "t.jpeg", [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"older JPEG board", "t.jpg", [](TObj& b, const std::string& p) { return b.SaveAsOldJpeg(p); }},
      {"executable", "t.exe", [](TObj& b, const std::string& p) { return b.SaveAsExe(p); }},
      {"tree", "t.tmr", [](TObj& b, const std::string& p) { return b.SaveTreeAs(p, nullptr); }},
      {"board", "b.tmr", [](TObj& b, const std::string& p) { return b.SaveBoard(p, false, -1); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoard board;
    const std::string path = Dir.File(c.File);
    const TBytes old(5000, 0x33);
    PutFileBytes(path, old);
    bool watched = false;
    Desktop.Watch([&] {
      watched = true;
      EXPECT_EQ(FileBytes(path), old);
    });
    ASSERT_EQ(c.Save(*board.Root, path), 0);
    EXPECT_TRUE(watched);
    EXPECT_GT(std::filesystem::file_size(path), old.size());
    board.Root->PFile.reset();
    EXPECT_TRUE(Reopen(path));
  }
  EXPECT_TRUE(MessageTexts().empty());
}

// While a board is written the run loop waits, the pump is blocked, nothing
// is selected and no record part records inside it; afterwards everything is
// as it was. A record part that was playing leaves the board marked changed.
TEST_F(ObjSave, TheInterfaceIsQuietDuringTheWriteAndRestoredAfterIt) {
  TWatchingHub hub;
  TSimMainF engine;
  struct TCase {
    const char* Name;
    const char* File;
    bool BlocksPump;
    std::function<int(TObj&, const std::string&)> Save;
  };
  const TCase cases[] = {
      {"board", "q.tmr", false, [](TObj& b, const std::string& p) { return b.SaveBoard(p, false, -1); }},
      {"JPEG board", "q.jpeg", true, [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"executable", "q.exe", true, [](TObj& b, const std::string& p) { return b.SaveAsExe(p); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoard board;
    engine.SelectPart(board.B);
    hub.Playing = true;
    hub.StoppedUnder.clear();
    const std::string path = Dir.File(c.File);
    bool watched = false;
    Desktop.Watch([&] {
      watched = true;
      EXPECT_GT(BusyGuard().Depth(), 0);
      // The board's own save leaves the pump to its writer.
      EXPECT_EQ(MessagePumpGuardCount() > 0, c.BlocksPump);
      EXPECT_EQ(engine.SelectedPart, nullptr);
      EXPECT_TRUE(IsProgressActive());
    });
    ASSERT_EQ(c.Save(*board.Root, path), 0);
    EXPECT_TRUE(watched);
    EXPECT_EQ(hub.StoppedUnder, std::vector<std::string>{"board " + path});
    EXPECT_EQ(BusyGuard().Depth(), 0);
    EXPECT_EQ(MessagePumpGuardCount(), 0);
    EXPECT_FALSE(IsProgressActive());
    EXPECT_EQ(engine.SelectedPart, board.B);
    EXPECT_EQ(Desktop.screenCursor, kCursorDefault);
  }
  // Only the board's own save stops the playing record parts, and marks the
  // board changed again when one was playing.
  EXPECT_EQ(hub.StopPlayingCalls, 1);
  TBoard board;
  ASSERT_EQ(board.Root->SaveBoard(Dir.File("p.tmr"), false, -1), 0);
  EXPECT_EQ(board.Root->ChangeFlags, kChangedAll);
  hub.Playing = false;
  ASSERT_EQ(board.Root->SaveBoard("", false, -1), 0);
  EXPECT_EQ(board.Root->ChangeFlags, 0);
  EXPECT_TRUE(MessageTexts().empty());
}

// What arrives while a board is written (a pen's move, a timer, another
// window's click) waits until the save is over: the pumps inside the save
// serve the progress window alone, so that nothing changes the board
// between two steps of its write.
TEST_F(ObjSave, WhatArrivesDuringTheSaveWaitsForItsEnd) {
  struct TCase {
    const char* Name;
    const char* File;
    std::function<int(TObj&, const std::string&)> Save;
  };
  const TCase cases[] = {
      {"board", "w.tmr", [](TObj& b, const std::string& p) { return b.SaveBoard(p, false, -1); }},
      {"board in place", "w.tmr", [](TObj& b, const std::string&) { return b.SaveBoard("", true, -1); }},
      {"JPEG board", "w.jpeg", [](TObj& b, const std::string& p) { return b.SaveAsJpeg(p); }},
      {"executable", "w.exe", [](TObj& b, const std::string& p) { return b.SaveAsExe(p); }},
      {"tree", "t.tmr", [](TObj& b, const std::string& p) { return b.SaveTreeAs(p, nullptr); }},
  };
  // Progress is pumped while the main window is disabled.
  Desktop.mainFormDisabled = true;
  TBoard board;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Dir.File(c.File);
    bool handled = false;
    Desktop.OnNextPump([&] {
      handled = true;
      board.A->X += 1;
    });
    const double x = board.A->X;
    const int pumps = Desktop.pumps();
    const int progressPumps = Desktop.progressPumps();
    ASSERT_EQ(c.Save(*board.Root, path), 0);
    EXPECT_FALSE(handled) << "an event was handled inside the save";
    EXPECT_EQ(Desktop.pumps(), pumps);
    EXPECT_GT(Desktop.progressPumps(), progressPumps) << "the progress window was not served";
    // A board saved natively keeps its file open: a copy is read back.
    const std::string copy = Dir.File(std::string("copy-") + c.File);
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<TObj> saved = Reopen(copy);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Children[0]->X, x);
    // The next pump outside the save takes it.
    ProcessMessagesGuarded();
    EXPECT_TRUE(handled);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ObjSave, NoNameIsRefused) {
  TBoard board;
  EXPECT_EQ(board.Root->SaveAsJpeg(""), 1);
  EXPECT_EQ(board.Root->SaveAsOldJpeg(""), 1);
  EXPECT_EQ(board.Root->SaveAsExe(""), 1);
  EXPECT_EQ(board.Root->SaveTreeAs("", nullptr), 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>(4, "ﾌｧｲﾙを書き込みﾓｰﾄﾞで開けません。\r\r\r"));
}

TEST_F(ObjSave, BoardWithoutContainerIsNotSaved) {
  TObj board(nullptr, "loose", kKindControl, 0);
  board.PFile.reset();
  const std::string path = Dir.File("loose.tmr");
  EXPECT_EQ(board.SaveBoard(path, false, -1), 1);
  EXPECT_EQ(board.SaveAsJpeg(path), 1);
  EXPECT_EQ(board.SaveAsExe(path), 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>(3, "Obj Save No PFile"));
  TMemoryStream image;
  EXPECT_EQ(board.SaveToMemory(image, -1), 1);
  EXPECT_EQ(image.Size(), 0u);
}

}  // namespace
