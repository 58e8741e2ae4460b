// A board with text parts saved and opened again shows the same page. The
// board is the one tried by hand in the program: with
// TARMOLA_TEXT_TRIAL_BOARD set, it is also saved at that path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/RichText.h"
#include "parts/TextObjData.h"
#include "parts/TwoColourText.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// The board is 1024 by 768 pixels. Page draws an image of these sides centred on the origin, and
// the comparison loops walk all 786432 pixels.
constexpr int kBoardWidth = 1024;
constexpr int kBoardHeight = 768;

// Creates a text part as a child of the board at (x, y) and returns its type data. The pointer is
// not kept here, so the test finds each part again by name after reopening.
TTextObjData* AddText(TObj& board, const std::string& name, double x, double y) {
  TObj* part = new TObj(&board, name, kKindText, 0);
  part->SetX(x);
  part->SetY(y);
  return part->GetTypeData<TTextObjData>();
}

// A 50-point text, a vertical one, a centred two-colour one with a striped
// frame and a shadow, and one turned 30 degrees.
void AddTexts(TObj& board) {
  // The 50-point size given here is read back with GetFontSize after the board is reopened.
  AddText(board, "Big", -250, 270)->SetText("50ポイント Text", 50, nullptr);

  TTextObjData* down = AddText(board, "Down", 420, 60);
  // Vertical is set before SetText, so the text is laid out in columns. The value 1 is checked
  // after reopening.
  down->Vertical = 1;
  down->SetText("縦書き「テキスト」\r\nです。ABC", 32, nullptr);

  TTextObjData* card = AddText(board, "Card", -150, 20);
  // Builds the two-colour text: a centred break, then two red characters, with the last line
  // closed as centred.
  TRichText engine = TwoColourText();
  engine.AddBreak(engine.Format(0, 3), TTextAlign::Centre);
  for (const char32_t c : std::u32string(U"中央")) engine.AddChar(c, TwoColourRed());
  engine.FinishLastLine(TwoColourRed(), TTextAlign::Centre);
  // Stores the engine's text into the part's data, then copies the stored text to the part's text
  // attribute so both hold the same string.
  card->StoreFromRichEdit(&engine, true, nullptr);
  card->Part->SetText(card->GetText());
  card->SetBackgroundColor(0xFFFFFFF0);
  // Edits the page-0 decoration record in place. FrameType 2 is the value checked after reopening.
  TTextBkColorData& frame = *card->Page0Decoration;
  frame.FrameType = 2;
  frame.FrameWidth = 9;
  frame.FrameColor1 = 0xFF2040A0;
  frame.FrameColor2 = 0xFFF0C000;
  frame.MarginLeft = frame.MarginRight = frame.MarginTop = frame.MarginBottom = 10;
  frame.ShadowLength = 8;
  frame.ShadowColor = 0x80000000;
  // Saves the part's data after the decoration edits, so the record holds them before the board is
  // written.
  card->Save(nullptr);

  TTextObjData* turned = AddText(board, "Turned", 150, -230);
  turned->SetText("30度回った文字", 36, nullptr);
  // pi / 6 radians is the 30 degrees the comment above names.
  turned->Part->SetAngle(std::numbers::pi / 6);
}

// Draws the whole board onto opaque white. The before and after pictures are made by this same
// call, so any difference comes from the save and reopen.
TImg Page(TObj& board) {
  TImg image(TRect{-kBoardWidth / 2, -kBoardHeight / 2, kBoardWidth / 2, kBoardHeight / 2});
  image.Fill(0xFFFFFFFF);
  board.Draw(&board, image, -1, 1, 1);
  return image;
}

TEST(TextBoard, SavedAndOpenedAgainItShowsTheSamePage) {
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TTempDir dir;
  auto board = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);
  board->Width = kBoardWidth;
  board->Height = kBoardHeight;
  AddTexts(*board);
  const TImg before = Page(*board);

  // The trial copy is written only when the variable is set. It must also succeed, or the test
  // stops.
  if (const char* trial = std::getenv("TARMOLA_TEXT_TRIAL_BOARD")) {
    ASSERT_EQ(board->SaveBoard(trial, false, -1), 0);
  }
  const std::string path = dir.File("texts.bhn");
  ASSERT_EQ(board->SaveBoard(path, false, -1), 0);
  // Destroys the original board, so the reopened board can only get its parts from the file.
  board.reset();

  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  // A board file must be attached to the reopened board, or the checks below would not be reading
  // saved data.
  ASSERT_NE(opened->GetPFile(), nullptr);
  for (const char* name : {"Big", "Down", "Card", "Turned"}) ASSERT_NE(opened->FindChild(name), nullptr) << name;
  EXPECT_EQ(opened->FindChild("Down")->GetTypeData<TTextObjData>()->Vertical, 1);
  EXPECT_EQ(opened->FindChild("Card")->GetTypeData<TTextObjData>()->Page0Decoration->FrameType, 2);
  EXPECT_EQ(opened->FindChild("Big")->GetTypeData<TTextObjData>()->GetFontSize(), 50);
  const TImg after = Page(*opened);
  int differing = 0;
  // Counts differing pixels instead of stopping at the first one, so a failure reports how much of
  // the page changed.
  for (int i = 0; i < kBoardWidth * kBoardHeight; ++i) differing += before.Pixels[i] != after.Pixels[i];
  EXPECT_EQ(differing, 0);
  int inked = 0;
  for (int i = 0; i < kBoardWidth * kBoardHeight; ++i) inked += after.Pixels[i] != 0xFFFFFFFF;
  // Guards against both pictures being blank, in which case the equality check above would pass
  // with nothing drawn.
  EXPECT_GT(inked, 20000);
}

}  // namespace
