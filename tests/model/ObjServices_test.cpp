// Part services: changing the kind, the stream to send, mouse modes and
// animation switches, and the hint text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Img.h"
#include "storage/ImgStream.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjServicesFixture.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/StreamText.h"

namespace {

// Reads the reported old value as a 32-bit integer. If the variant holds any other alternative the
// result is -1, so a report of another type fails the comparisons below.
std::int32_t OldInt(const TOldValue& value) {
  const auto* held = std::get_if<std::int32_t>(&value);
  return held ? *held : -1;
}

}  // namespace

// Converting a part with pen, paint and text children keeps all three when the target is a figure,
// and only the text child otherwise. Each dropped child reaches the hub as a replacement by
// nothing ("-") on page -1, and the figure pass adds no entries.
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
  // Four bytes per pixel make 32 bytes, the full frame for a 4 x 2 part. The 12-byte stream
  // matches neither that size nor the 3 bytes of the single-colour form.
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
  // A name that resolves to a raw or single-colour frame comes back with a leading "*", the
  // scratch stream holding its compressed copy. "!3i" and "!03" both give frame 3, and a name
  // without a number uses frame 0. Compact, empty, suffixless or kindless streams come back
  // unchanged.
  for (const TCase& c : cases) EXPECT_EQ(c.part->GetStreamForSending(c.name), c.sent) << c.name;

  // The scratch stream holds the compact form of the same pixels.
  TImg decoded(4, 2);
  TVFile scratch(board.GetPFile(), "*r/I!3");
  const std::string bytes = Read(*board.GetPFile(), "*r/I!3");
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\0\0\x64", 3));
  DecodeCompressed(decoded, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // All eight decoded pixels equal the raw 0x7F bytes, so the compressed copy keeps the colour
  // exactly.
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
  // The parent mode sits in the high nibble: setting 5 turns 0x31 into 0x51 and keeps the low
  // nibble 1.
  EXPECT_EQ(part->MouseModes, 0x51);
  EXPECT_EQ(hub.Changes, (std::vector<std::string>{"P:96"}));
  // The old value packs the modes above the flags: 0x31 << 8 | 0x04 gives 0x3104.
  EXPECT_EQ(OldInt(hub.LastOld), 0x3104);
  EXPECT_EQ(part->ChangeFlags, kChangedAll);

  part->SetMouseParentMode(5, nullptr);  // unchanged: no report
  part->SetMouseMode(2, nullptr);
  part->SetMouseDragMode(3, nullptr);
  EXPECT_EQ(part->MouseModes, 0x52);
  EXPECT_EQ(part->MouseFlags, 0x03);
  // SetMouseMode replaces the low nibble (0x51 to 0x52) and SetMouseDragMode replaces the flags
  // (0x04 to 0x03). The last report, from the drag mode, packs 0x52 with the old flags 0x04.
  EXPECT_EQ(OldInt(hub.LastOld), 0x5204);
  EXPECT_EQ(hub.Changes.size(), 3u);
  EXPECT_EQ(part->GetMouseMode(), 2);
  EXPECT_EQ(part->GetParentMouseMode(), 5);
}

TEST_F(ObjServices, ParentMouseModeOfABoardRoot) {
  board.MouseModes = 0x31;
  // For a board root, 0x31 yields 1 and 0x01 yields 0, not the high nibble a part reports.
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
  // Before the call only AutoZeroPage and StepAnim were set. They pack as 0b0101, one bit per flag
  // in argument order from the highest.
  EXPECT_EQ(OldInt(hub.LastOld), 0b0101);
  // Animation switches are reported to the hub but, unlike the mouse modes, leave ChangeFlags at
  // zero.
  EXPECT_EQ(part->ChangeFlags, 0);  // not marked changed
  part->SetAnimFlags(true, false, true, true, nullptr);
  // The same flags again send no second report.
  EXPECT_EQ(hub.Changes.size(), 1u);
}

TEST_F(ObjServices, ActiveMouseMode) {
  TRecordingRunEngine engine;
  TRecordingBoardHost boardEngine;
  TObj* part = new TObj(&board, "P", kKindControl, 0);
  part->InsertPage(1, "", -1);
  part->MouseModes = 0x21;
  part->AnimMode = 3;
  part->CurPage = 1;  // its last page
  boardEngine.PenOrEraser = true;  // a pen
  // On its last page with AnimMode 3, the part gives 0 while a pen is the tool. It gives its own
  // modes 0x21 with the cutter, or on any earlier page.
  EXPECT_EQ(part->GetActiveMouseMode(), 0);
  boardEngine.PenOrEraser = false;  // the cutter
  EXPECT_EQ(part->GetActiveMouseMode(), 0x21);
  boardEngine.PenOrEraser = true;
  part->CurPage = 0;
  EXPECT_EQ(part->GetActiveMouseMode(), 0x21);
  engine.SelectPart(&board);
  // Selecting the board in the run engine also makes the part's active mode 0.
  EXPECT_EQ(part->GetActiveMouseMode(), 0);
  engine.SelectPart(nullptr);
  board.MouseModes = 0x21;
  // For the board root itself, 0x21 yields 0x01.
  EXPECT_EQ(board.GetActiveMouseMode(), 0x01);
}

TEST_F(ObjServices, InfoText) {
  TObj* part = new TObj(&board, "Text1", kKindControl, 0);
  for (int i = 1; i < 5; ++i) part->InsertPage(i, "", -1);
  part->PagePos = 2.37;
  part->Memo = "  note\r\n";
  // PagePos 2.37 shows as 2.3, cut and not rounded, beside the page count 5. The memo follows a
  // newline, with its leading spaces and trailing CR LF removed.
  EXPECT_EQ(part->GetInfoText(), "\x0BText1 (2.3/5)\nnote");
  TObj* inner = new TObj(part, "In", kKindControl, 0);
  // A nested part is labelled by its path below the root, "Text1/In", without the root name. A
  // part with no inserted pages counts 0 of 1.
  EXPECT_EQ(inner->GetInfoText(), "\x09Text1/In (0/1)");
  EXPECT_EQ(board.GetInfoText(), "\x07r (0/1)");
  board.Memo = "m";
  EXPECT_EQ(board.GetInfoText(), "\x08r (0/1)\nm");
}
