// Part services: changing the kind, the stream to send, mouse modes and
// animation switches, the hint text and the page text summary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/FramePixels.h"
#include "model/ModelDoubles.h"
#include "parts/TextObjData.h"
#include "model/Obj.h"
#include "model/StreamText.h"
#include "parts/ExeObjData.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

class TServicesHub : public TRecordingHub {
 public:
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Replaces.push_back((oldPart ? oldPart->Name : "-") + " " + (newPart ? newPart->Name : "-") + " " +
                       std::to_string(page));
    if (oldPart) SnapshotKind = oldPart->Kind;
  }
  std::vector<std::string> Replaces;
  int SnapshotKind = -1;
};

std::int32_t OldInt(const TOldValue& value) {
  const auto* held = std::get_if<std::int32_t>(&value);
  return held ? *held : -1;
}

class ObjServices : public ::testing::Test {
 protected:
  TFileM fileM_{64};
  TServicesHub hub;
  TObj board{nullptr, "r", kKindControl, 0};
};

}  // namespace

TEST_F(ObjServices, ConvertingEmptiesEveryOldStreamEvenAfterAGap) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  for (const char* name : {"r/P!0", "r/P!2", "r/P!3", "r/P!17", "r/P!Icon", "r/P/C!0", "r/PQ!0"})
    Put(*board.GetPFile(), name, name);
  part->ConvertToType(kKindText, nullptr);
  EXPECT_EQ(part->Kind, kKindText);
  EXPECT_NE(part->GetTypeData<TTextObjData>(), nullptr);
  for (const char* name : {"r/P!0", "r/P!1", "r/P!2", "r/P!3", "r/P!17", "r/P!Icon"})
    EXPECT_EQ(Read(*board.GetPFile(), name), "") << name;
  // The streams of descendants and of a sibling whose name begins alike stay.
  EXPECT_EQ(Read(*board.GetPFile(), "r/P/C!0"), "r/P/C!0");
  EXPECT_EQ(Read(*board.GetPFile(), "r/PQ!0"), "r/PQ!0");
  // Reported as a replacement of a snapshot of the image part.
  EXPECT_EQ(hub.Replaces, (std::vector<std::string>{"P P -1"}));
  EXPECT_EQ(hub.SnapshotKind, kKindImage);
}

TEST_F(ObjServices, BetweenImageKindsOnlyTheKindChanges) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  Put(*board.GetPFile(), "r/P!0", "frame");
  const TImageObjData* data = part->GetTypeData<TImageObjData>();
  part->ConvertToType(kKindImageCompressed, nullptr);
  EXPECT_EQ(part->Kind, kKindImageCompressed);
  EXPECT_EQ(part->GetTypeData<TImageObjData>(), data);
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!0"), "frame");
  EXPECT_TRUE(hub.Replaces.empty());
}

// The old kind's option bits (here an executable part's camera number) are
// no storage mark: read as mark 1 they would make the part raw at the next
// reopening of its streams.
TEST_F(ObjServices, APartBecomingAnImageStartsWithoutAStorageMark) {
  TObj* part = new TObj(&board, "P", kKindExe, 0);
  part->KindOption = 0x0201;
  part->ConvertToType(kKindImageCompressed, nullptr);
  EXPECT_EQ(part->KindOption, 0);
  part->ReopenStreams();
  EXPECT_EQ(part->Kind, kKindImageCompressed);
}

TEST_F(ObjServices, PenAndPaintChildrenStayOnlyInAFigure) {
  for (const int target : {kKindFigure, kKindControl}) {
    TObj* part = new TObj(&board, "F", kKindImage, 0);
    new TObj(part, "Pen", kKindPen, 0);
    new TObj(part, "Paint", kKindPaint, 0);
    new TObj(part, "Other", kKindText, 0);
    part->ConvertToType(target, part);  // on its own behalf: no snapshot
    EXPECT_EQ(part->Children.size(), target == kKindFigure ? 3u : 1u) << target;
    delete part;
  }
  // Only the deletions, last child first.
  EXPECT_EQ(hub.Replaces, (std::vector<std::string>{"Pen - -1", "Paint - -1"}));
}

TEST_F(ObjServices, StreamForSending) {
  TObj* image = new TObj(&board, "I", kKindImage, 0);
  image->Width = 4, image->Height = 2;
  TObj* text = new TObj(&board, "T", kKindText, 0);
  text->Width = 4, text->Height = 2;
  TObj* control = new TObj(&board, "K", kKindControl, 0);
  const std::string raw(32, '\x7F');   // 4 x 2 pixels
  const std::string compact(12, 'c');  // neither raw nor one colour
  Put(*board.GetPFile(), "r/I!3", raw);
  Put(*board.GetPFile(), "r/I!4", compact);
  Put(*board.GetPFile(), "r/I!0", std::string(3, '\x40'));  // one colour
  Put(*board.GetPFile(), "r/T!1", raw);
  Put(*board.GetPFile(), "r/T!2", raw);
  Put(*board.GetPFile(), "r/K!0", raw);

  struct TCase {
    TObj* part;
    const char* name;
    const char* sent;
  } cases[] = {
      {image, "r/I!3i", "*r/I!3"},   // the frame behind a cache suffix, compressed
      {image, "r/I!03", "*r/I!3"},
      {image, "r/I!4", "r/I!4"},     // compact already
      {image, "r/I!5", "r/I!5"},     // empty
      {image, "r/I!Icon", "*r/I!0"}, // no number: frame 0, one colour
      {text, "r/T!1", "*r/T!1"},
      {text, "r/T!2", "r/T!2"},      // only "!1" of a text part
      {control, "r/K!0", "r/K!0"},   // no kind of its own
      {image, "r/I", "r/I"},         // no suffix
  };
  for (const TCase& c : cases) EXPECT_EQ(c.part->GetStreamForSending(c.name), c.sent) << c.name;

  // The scratch stream holds the compact form of the same pixels.
  TImg decoded(4, 2);
  TVFile scratch(board.GetPFile(), "*r/I!3");
  const std::string bytes = Read(*board.GetPFile(), "*r/I!3");
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\0\0\x64", 3));
  DecodeCompressed(decoded, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(decoded.Pixels[i], 0x7F7F7F7Fu);
  // The frame itself is not changed.
  EXPECT_EQ(Read(*board.GetPFile(), "r/I!3"), raw);
}

TEST_F(ObjServices, MouseModesReportTheOldModesAndFlags) {
  TObj* part = new TObj(&board, "P", kKindControl, 0);
  part->MouseModes = 0x31;
  part->MouseFlags = 0x04;
  part->ChangeFlags = 0;
  part->SetMouseParentMode(5, nullptr);
  EXPECT_EQ(part->MouseModes, 0x51);
  EXPECT_EQ(hub.Changes, (std::vector<std::string>{"P:96"}));
  EXPECT_EQ(OldInt(hub.LastOld), 0x3104);
  EXPECT_EQ(part->ChangeFlags, kChangedAll);

  part->SetMouseParentMode(5, nullptr);  // unchanged: no report
  part->SetMouseMode(2, nullptr);
  part->SetMouseDragMode(3, nullptr);
  EXPECT_EQ(part->MouseModes, 0x52);
  EXPECT_EQ(part->MouseFlags, 0x03);
  EXPECT_EQ(OldInt(hub.LastOld), 0x5204);
  EXPECT_EQ(hub.Changes.size(), 3u);
  EXPECT_EQ(part->GetMouseMode(), 2);
  EXPECT_EQ(part->GetParentMouseMode(), 5);
}

TEST_F(ObjServices, ParentMouseModeOfABoardRoot) {
  board.MouseModes = 0x31;
  EXPECT_EQ(board.GetParentMouseMode(), 1);
  board.MouseModes = 0x01;
  EXPECT_EQ(board.GetParentMouseMode(), 0);
}

TEST_F(ObjServices, AnimationFlagsAreReportedPacked) {
  TObj* part = new TObj(&board, "P", kKindControl, 0);
  part->AutoZeroPage = 1;
  part->StepAnim = 1;
  part->ChangeFlags = 0;
  part->SetAnimFlags(true, false, true, true, nullptr);
  EXPECT_EQ(part->DispAnim, 1);
  EXPECT_EQ(part->AutoZeroPage, 0);
  EXPECT_EQ(part->LoopAnim, 1);
  EXPECT_EQ(part->StepAnim, 1);
  EXPECT_EQ(hub.Changes, (std::vector<std::string>{"P:99"}));
  EXPECT_EQ(OldInt(hub.LastOld), 0b0101);
  EXPECT_EQ(part->ChangeFlags, 0);  // not marked changed
  part->SetAnimFlags(true, false, true, true, nullptr);
  EXPECT_EQ(hub.Changes.size(), 1u);
}

TEST_F(ObjServices, ActiveMouseMode) {
  TSimMainF engine;
  TTmExeDM boardEngine;
  TObj* part = new TObj(&board, "P", kKindControl, 0);
  part->InsertPage(1, "", -1);
  part->MouseModes = 0x21;
  part->AnimMode = 3;
  part->CurPage = 1;  // its last page
  boardEngine.CurrentTool = ToolButtonCode::Pen0;  // a pen
  EXPECT_EQ(part->GetActiveMouseMode(), 0);
  boardEngine.CurrentTool = ToolButtonCode::Scissors;  // the cutter
  EXPECT_EQ(part->GetActiveMouseMode(), 0x21);
  boardEngine.CurrentTool = ToolButtonCode::Pen0;
  part->CurPage = 0;
  EXPECT_EQ(part->GetActiveMouseMode(), 0x21);
  engine.SelectPart(&board);
  EXPECT_EQ(part->GetActiveMouseMode(), 0);
  engine.SelectPart(nullptr);
  board.MouseModes = 0x21;
  EXPECT_EQ(board.GetActiveMouseMode(), 0x01);
}

TEST_F(ObjServices, InfoText) {
  TObj* part = new TObj(&board, "Text1", kKindControl, 0);
  for (int i = 1; i < 5; ++i) part->InsertPage(i, "", -1);
  part->PagePos = 2.37;
  part->Memo = "  note\r\n";
  EXPECT_EQ(part->GetInfoText(), "\x0BText1 (2.3/5)\nnote");
  TObj* inner = new TObj(part, "In", kKindControl, 0);
  EXPECT_EQ(inner->GetInfoText(), "\x09Text1/In (0/1)");
  EXPECT_EQ(board.GetInfoText(), "\x07r (0/1)");
  board.Memo = "m";
  EXPECT_EQ(board.GetInfoText(), "\x08r (0/1)\nm");
}

TEST_F(ObjServices, PageTextSummaryInReadingOrder) {
  auto text = [this](TObj* parent, const char* name, double x, double y) {
    TObj* part = new TObj(parent, name, kKindText, 0);
    part->X = x, part->Y = y, part->Text = name;
    return part;
  };
  text(&board, "Low", 0, -100);
  text(&board, "Right", 50, 100);
  text(&board, "Left", -50, 100);
  TObj* table = new TObj(&board, "Table", kKindTable, 0);
  text(table, "Caption", 0, 0);
  // Top to bottom, left to right; the caption inside the table is the
  // table's, and a table without summary text adds nothing.
  EXPECT_EQ(board.GetPageTextSummary(), "Left\r\nRight\r\nLow\r\n");
}

TEST_F(ObjServices, RecordPartsOnTheCurrentPage) {
  TObj* group = new TObj(&board, "G", kKindControl, 0);
  TObj* record = new TObj(group, "Rec", kKindRecord, 0);
  new TObj(&board, "Other", kKindText, 0);
  record->ChangeFlags = 0;
  EXPECT_EQ(board.RefreshRecordParts(true), 2);
  EXPECT_EQ(record->ChangeFlags, kChangedAll);
  EXPECT_EQ(board.RefreshRecordParts(false), 2);
}

TEST_F(ObjServices, ReloadClearsTheRequestsOfThePart) {
  TObj* part = new TObj(&board, "P", kKindText, 0);
  TObj* other = new TObj(&board, "Q", kKindText, 0);
  std::vector<std::pair<std::string, TObjRef>> requests{{"r/P!0", part}, {"r/Q!0", other}, {"r/P!1", part}};
  part->ChangeFlags = 0;
  part->ReloadTypeData("r/P!0", requests);
  EXPECT_FALSE(requests[0].second);
  EXPECT_EQ(requests[1].second, other);
  EXPECT_FALSE(requests[2].second);
  EXPECT_EQ(part->ChangeFlags, kChangedAll);
}

TEST_F(ObjServices, ConvertingToAPictureKindKeepsWhatThePartShowed) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  part->Width = 4, part->Height = 2;
  part->InsertPage(1, "", -1);
  part->InsertPage(2, "", -1);
  StoreSolidFrame(part, 0, 0xFF00FF00);
  StoreSolidFrame(part, 2, 0xFFFF0000);
  part->SetPagePosition(2);

  part->ConvertToType(kKindExe, nullptr);
  TExeObjData* exe = part->GetTypeData<TExeObjData>();
  ASSERT_NE(exe, nullptr);
  std::unique_ptr<TImg> shown = exe->LoadImage(TRect{0, 0, 4, 2});
  ASSERT_TRUE(shown && shown->HasPixels());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shown->Pixels[i], 0xFFFF0000u) << i;
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!2"), "");  // the old frames went

  part->ConvertToType(kKindImage, nullptr);
  // Back to an image: the picture is frame 0, the only frame with content.
  EXPECT_EQ(FramePixel(part, 0, 3, 1), 0xFFFF0000u);
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!1"), "");
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!2"), "");
}

TEST_F(ObjServices, BlankImage) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  part->Width = 4, part->Height = 4;
  StoreSolidFrame(part, 0, 0x00FFFFFF);  // colour without alpha
  EXPECT_TRUE(part->IsBlankImage(true));
  TImg dot(4, 4);
  dot.Fill(0);
  dot.Pixels[5] = 0x01000000;
  part->GetTypeData<TImageObjData>()->SetFrameImage(0, &dot, nullptr);
  EXPECT_FALSE(part->IsBlankImage(true));

  TObj* empty = new TObj(&board, "E", kKindImage, 0);
  EXPECT_TRUE(empty->IsBlankImage(true));
  new TObj(empty, "Child", kKindControl, 0);
  EXPECT_FALSE(empty->IsBlankImage(true));
  EXPECT_TRUE(empty->IsBlankImage(false));
  EXPECT_FALSE((new TObj(&board, "T", kKindText, 0))->IsBlankImage(false));
  EXPECT_FALSE(board.IsBlankImage(false));
}
