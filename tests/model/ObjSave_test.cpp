#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForRun.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "core/DecodedImage.h"
#include "core/Effect.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "journal/CommToBLink.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "model/SameParts.h"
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

TConnector* AddConnector(TObj* part, double x, double y, int kind) {
  auto c = std::make_unique<TConnector>();
  c->Owner = part;
  c->X = x;
  c->Y = y;
  c->Kind = static_cast<std::int8_t>(kind);
  c->Radius = 6;
  c->UpdateWorldPosition();
  part->Connectors.push_back(std::move(c));
  return part->Connectors.back().get();
}

// The values of a part's own variable, which the compile made.
TValues& OwnVariable(TObj* part, const std::string& name) {
  for (TVariableEntry& entry : part->Variables)
    if (entry.Name == name && entry.Value) return entry.Value->Values;
  ADD_FAILURE() << "no variable " << name;
  static TValues none;
  return none;
}

// Moves a part and its connectors, as the board engine does.
void MoveTo(TObj* part, double x, double y) {
  part->SetX(x);
  part->SetY(y);
  for (const auto& connector : part->Connectors) connector->UpdateWorldPosition();
}

void PlaceOn(TObj* child, int page, double x) {
  auto& list = child->Parent->Pages[static_cast<std::size_t>(page)].States;
  if (!list) list = std::make_unique<TStateList>();
  auto state = std::make_unique<TObjPageState>();
  state->Child = child;
  state->X = x;
  state->Alpha = 90;
  state->TargetPage = 1;
  list->push_back(std::move(state));
}

// The raw stream of a w x h picture, its left half one colour and its right
// half another.
TBytes RawPicture(int w, int h, std::uint32_t left, std::uint32_t right) {
  TBytes bytes;
  for (int i = 0; i < w * h; ++i) {
    const std::uint32_t colour = i % w < w / 2 ? left : right;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(colour >> shift));
  }
  return bytes;
}

// A drawing layer of w x h whose pixels depend on the seed.
std::vector<std::uint8_t> Layer(int w, int h, int seed) {
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(w) * (h + 2), 0);
  for (int i = 0; i < w * h; ++i)
    if ((i + seed) % 7 < 3) layer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xC0 | ((i * seed) & 0x3F));
  return layer;
}

// A board of three pages with everything the tree stores: parts on two
// pages, linked connectors, own variables and references to another part's
// variable and to a part, an equation, compiled statements, an event table
// whose handler is written after the table, page times and page effects; and
// in the container part streams (one full of 0xFF), an effect record and the
// drawing layers of pages 0 and 2.
struct TBoard {
  TProgF Prog;
  std::unique_ptr<TObj> Root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* A;
  TObj* B;
  TObj* C;
  TObj* T;

  TBoard() {
    Root->Width = 640;
    Root->Height = 480;
    Root->InsertPage(1, "second", -1);
    Root->InsertPage(2, "third", -1);
    A = new TObj(Root.get(), "a", kKindImage, 0);
    B = new TObj(Root.get(), "b", kKindControl, 0);
    C = new TObj(A, "c", kKindControl, 0);
    T = new TObj(Root.get(), "テキスト", kKindText, 0);
    A->InsertPage(1, "a2", -1);
    A->X = 12.5;
    A->Y = -3.25;
    A->Angle = 0.5;
    A->ScaleX = -2;
    A->Alpha = 128;
    A->Width = 200;
    A->Height = 100;
    A->Lock = 1;
    A->Tag16 = 0xBEEF;
    A->Memo = "メモ";
    A->Text = "本文";
    A->DataLines = {"1,2", "3,4"};
    A->JumpPage = -2;
    A->DefaultPageTime = 2500;
    PlaceOn(A, 1, 40);
    PlaceOn(B, 2, -60);

    TConnector* ca = AddConnector(A, 1, 2, kConnectorJoinFixed);
    AddConnector(A, 3, 4, kConnectorDeform);
    ca->LinkQuiet(AddConnector(B, 5, 6, kConnectorJoinAuto));

    // Compiled statements: own variables, a reference to a child's variable
    // and to the part's own attribute, and an equation.
    C->Source = "n = 3;";
    A->Source = "v = c@n + 2.5; 2*x + 3*y = 12;";
    B->Source = "w = -1; s = @y;";
    for (TObj* part : {C, A, B}) Prog.CompilePart(part, false);
    OwnVariable(A, "v").Reals = {2.5};
    OwnVariable(B, "w").Reals = {-7.5};
    // The root's table comes before any child's record in "/".
    Root->EventTable.push_back(TEventEntry{CodeNumber(TChangeCode::X), TObjRef(C), 0});

    Root->PageTimes = std::vector<std::int32_t>{500, 700, 900};
    Root->PageEffects = std::vector<std::uint32_t>{0x1000005, 7, 0x3000000};
    A->PageTimes = std::vector<std::int32_t>{40, 60};
    A->PageEffects = std::vector<std::uint32_t>{0x2000001, 9};
    for (TObj* part : {Root.get(), A, B, C, T}) part->RebuildPageIds();

    TPFile& file = *Root->GetPFile();
    // No picture is reduced for the file (the third settings word asks for
    // no quality step).
    PutU32(file.Header.data() + kSettings3Field, 0x804D0000u & ~0x10000u);
    // a's frames: raw pictures, the second all 0xFF bytes.
    WriteStream(file, "board/a!0", RawPicture(200, 100, 0xFF2040C0u, 0xFFC04020u));
    WriteStream(file, "board/a!1", RawPicture(200, 100, 0xFFFFFFFFu, 0xFFFFFFFFu));
    A->ReopenStreams();
    std::mt19937 rng(8);
    WriteStream(file, "board/b!9", RandomBytes(rng, 5000));
    TEffect effect;
    effect.ShadowOn = true;
    effect.ShadowDistance = 9;
    effect.ColorTexts[0] = "赤";
    TVFile effectStream(&file, "board/テキスト!3");
    effect.Save(effectStream);
    for (int page : {0, 2}) {
      const std::vector<std::uint8_t> layer = Layer(64, 48, page + 3);
      EncodeDrawData(file, page, 64, 48, layer.data());
    }
  }
};

// The tree bytes a part writes: everything its record stores.
TBytes TreeBytes(TObj& root) {
  TPFile scratch("");
  TVFile out(&scratch, "/");
  out.WriteInt(root.NumberObjects(0));
  root.WriteTree(out);
  return ReadStream(scratch, "/");
}

// Paints a part's box in red where the part has type data.
void PaintRed(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int opacity) {
  TImg box(rect);
  if (!box.HasPixels()) return;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const double lx = m.ia * (x + 0.5) + m.ib * (y + 0.5) + m.ic;
      const double ly = m.id * (x + 0.5) + m.ie * (y + 0.5) + m.if_;
      if (std::abs(lx) <= part.Width / 2.0 && std::abs(ly) <= part.Height / 2.0)
        box.Pixels[std::int64_t{y - rect.top} * box.Width + (x - rect.left)] = 0xFFFF0000u;
    }
  box.DrawTo(target, rect, opacity);
}

// Runs an action the first time the writers report their progress: while
// the file is being written.
class TWatchingDesktop : public TRecordingDesktop {
 public:
  void ProgressChanged(const TProgressF& form) override {
    TRecordingDesktop::ProgressChanged(form);
    if (WhileWriting && form.LabelText().find("保存ﾃﾞｰﾀ作成中") != std::string::npos) {
      auto action = std::move(WhileWriting);
      WhileWriting = nullptr;
      action();
    }
  }
  // The progress label is shared: it is reset so that the writers' first
  // report is seen as a change.
  void Watch(std::function<void()> action) {
    UpdateProgressNoPump("", 0);
    WhileWriting = std::move(action);
  }
  std::function<void()> WhileWriting;
};

class TWatchingHub : public TCommToBLinkF {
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

class ObjSave : public ::testing::Test {
 protected:
  TWatchingDesktop Desktop;
  TFileM FileService;
  TTempDir Dir;

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Desktop.boxes()) texts.push_back(box.text);
    return texts;
  }

  // The board at path, or in a container image, as the program opens it;
  // none when it did not open.
  static std::unique_ptr<TObj> Opened(std::unique_ptr<TObj> board) {
    if (board->Kind == kKindBlank || !board->GetPFile()) return nullptr;
    return board;
  }
  static std::unique_ptr<TObj> Reopen(const std::string& path) { return Opened(TObj::OpenBoard(path)); }
  static std::unique_ptr<TObj> Reopen(TMemoryStream& image) { return Opened(TObj::OpenFromStream(image)); }

  // What the board's file must hold: its tree and its other streams.
  struct TExpected {
    TBytes Tree;
    TShadow Streams;
  };
  static TExpected Expected(TObj& board) {
    TExpected expected{TreeBytes(board), ReadAllStreams(*board.GetPFile())};
    expected.Streams.erase("/");
    return expected;
  }
  // A board saved natively holds its file; the test lets go of it to open
  // the file again.
  static TExpected LetGo(TObj& board) {
    TExpected expected = Expected(board);
    board.PFile.reset();
    return expected;
  }

  // Written again, the tree read gives the same bytes.
  static void ExpectSameBoard(const TExpected& expected, TObj& read) {
    EXPECT_EQ(ReadStream(*read.GetPFile(), "/"), expected.Tree);
    // The tree reader takes "/" to its last byte.
    TVFile tree(read.GetPFile(), "/");
    std::unique_ptr<TObj> again = TObj::CreateBlank();
    ASSERT_TRUE(again->ReadWholeTree(tree));
    EXPECT_EQ(tree.Position, tree.Size());
    EXPECT_EQ(TreeBytes(read), expected.Tree);
    TShadow streams = ReadAllStreams(*read.GetPFile());
    streams.erase("/");
    EXPECT_EQ(streams, expected.Streams);
    // The handler named before its record was read is the part itself.
    ASSERT_EQ(read.EventTable.size(), 1u);
    EXPECT_EQ(read.EventTable[0].Handler.Get(), read.FindDescendant("a/c"));
  }
  static void ExpectSameBoard(TObj& saved, const TExpected& expected, TObj& read) {
    ExpectSamePart(saved, read);
    ExpectSameBoard(expected, read);
  }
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
    EXPECT_EQ(BusyDepth, 0);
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
  TMainForRunF main;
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
  TMainForRunF main;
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
  main.EditorMode = false;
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

// The board the engine shows is saved with the drawings the engine still
// holds and with the engine's configuration; a play-only board keeps the
// configuration it has.
TEST_F(ObjSave, ShownBoardTakesTheEnginesDrawingsAndConfiguration) {
  TMainForRunF main;
  main.DataFolder = Dir.Path;
  TBoard board;
  TTmExeDM engine;
  TObj* root = board.Root.get();
  engine.AttachBoard(root);
  engine.HighResolutionDrawing = 0;
  engine.ResizeBoard(nullptr, {0, 0, 64, 48}, 64, 48);
  TTmDrawDataCache* drawing = engine.GetPageDrawData(1);
  ASSERT_TRUE(drawing && drawing->HasPlane());
  drawing->ColourPlane()[5] = 0xC1;
  drawing->Dirty = true;
  engine.StartTool = 9;
  const std::string path = Dir.File("shown.tmr");
  ASSERT_EQ(root->SaveBoard(path, false, -1), 0);
  std::int32_t w = 0, h = 0;
  const TBytes saved = DecodeDrawData(*root->GetPFile(), 1, w, h);
  ASSERT_EQ(w, root->Width);
  EXPECT_EQ(saved[5], 0xC1);
  const TBytes config = ReadStream(*root->GetPFile(), "TmExeConfig.dat");
  engine.StartTool = 6;
  TVFile stream(root->GetPFile(), "TmExeConfig.dat");
  ASSERT_TRUE(engine.ReadBoardConfig(stream));
  EXPECT_EQ(engine.StartTool, 9);

  // Play-only: nothing of the engine's goes into the board.
  main.EditorMode = false;
  engine.StartTool = 3;
  drawing = engine.GetPageDrawData(2);
  drawing->ColourPlane()[0] = 0xC2;
  drawing->Dirty = true;
  const TBytes layer = ReadStream(*root->GetPFile(), "DrawData.2");
  ASSERT_EQ(root->SaveBoard("", false, -1), 0);
  EXPECT_EQ(ReadStream(*root->GetPFile(), "TmExeConfig.dat"), config);
  EXPECT_EQ(ReadStream(*root->GetPFile(), "DrawData.2"), layer);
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
  EXPECT_EQ(BusyDepth, 0);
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
      EXPECT_GT(BusyDepth, 0);
      // The board's own save leaves the pump to its writer.
      EXPECT_EQ(MessagePumpGuardCount() > 0, c.BlocksPump);
      EXPECT_EQ(engine.SelectedPart, nullptr);
      EXPECT_TRUE(IsProgressActive());
    });
    ASSERT_EQ(c.Save(*board.Root, path), 0);
    EXPECT_TRUE(watched);
    EXPECT_EQ(hub.StoppedUnder, std::vector<std::string>{"board " + path});
    EXPECT_EQ(BusyDepth, 0);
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
