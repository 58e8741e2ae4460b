// The record script editor: the speed box, the options, building the text
// and its messages, clearing the record and the end of an edit.

#include "ui/editors/RecEditF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/Prog.h"
#include "support/TestRunState.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The record part sits beside a control part named a, the part the scripts below address; form is
// declared after compiler, so it is built after it and destroyed before it.
class RecEdit : public testing::Test {
 protected:
  RecEdit() {
    new TObj(&root, "a", kKindControl, 0);
    rec = new TObj(&root, "rec", kKindRecord, 0);
    data = rec->GetTypeData<TRecObjData>();
    form.SetTargetPart(rec);
  }

  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* rec;
  TRecObjData* data;
  TRecEditF form;
};

// Speeds above 100 map linearly, angle = (100 - speed) * pi / 100, so 300 gives -2 pi. Speeds
// below 100 use angle = (100 / speed - 1) * pi, so 50 gives pi. 150000 is clamped to 99999 first,
// and 100 gives 0. Text that is not a number, and negative values, become speed 0, which is stored
// as -1e10.
TEST_F(RecEdit, SpeedBoxSetsTheAngle) {
  const struct {
    const char* Typed;
    const char* Shown;
    double Angle;
  } cases[] = {
      {"300", "300:高速", -2 * kPi}, {"50", "50:低速", kPi},          {"100:標準", "100:標準", 0},
      {"150000", "99999:高速", -99899 * kPi / 100}, {"abc", "0:低速", -1e10}, {"-20", "0:低速", -1e10},
  };
  form.FormShow();
  for (const auto& c : cases) {
    form.SpeedText = c.Typed;
    // Only leaving the box reads the typed text, rewrites it with its label and stores the angle
    // in the part.
    form.PlaySpeedComboBoxExit();
    EXPECT_EQ(form.SpeedText, c.Shown) << c.Typed;
    EXPECT_DOUBLE_EQ(rec->Angle, c.Angle) << c.Typed;
  }
  form.SpeedText = "175:高速";
  // Escape drops the typed 175 and shows the part's angle again; the previous case left that angle
  // at -1e10, so the box shows 0.
  form.PlaySpeedComboBoxEscape();
  EXPECT_EQ(form.SpeedText, "0:低速");
  EXPECT_EQ(rec->Angle, -1e10);
}

TEST_F(RecEdit, AnglesLoadAsSpeeds) {
  rec->Angle = -kPi / 2;
  form.FormShow();
  EXPECT_EQ(form.SpeedText, "150:高速");
  rec->Angle = kPi / 2;
  form.LoadFromPart();
  EXPECT_EQ(form.SpeedText, "67:低速");
  EXPECT_EQ(form.Caption, "記録 - rec");
  EXPECT_TRUE(form.PartControlsEnabled);
}

TEST_F(RecEdit, WithoutAPartTheControlsAreOff) {
  // With no target, the controls are off; typing a speed and hiding the form leave the part's
  // angle at its default of 0.
  form.SetTargetPart(nullptr);
  form.FormShow();
  EXPECT_EQ(form.Caption, "記録 - ");
  EXPECT_FALSE(form.PartControlsEnabled);
  EXPECT_TRUE(form.AutoRestoreCBox);
  form.SpeedText = "300";
  form.PlaySpeedComboBoxExit();
  form.FormHide();
  EXPECT_EQ(rec->Angle, 0);
}

// Leaving the memo only rebuilds when the text differs after surrounding spaces and CRLF are
// trimmed. A real change stores the script and lists a summary line followed by one line per
// message.
TEST_F(RecEdit, LeavingTheTextBuildsOnlyRealChanges) {
  form.FormShow();
  EXPECT_EQ(form.MessageLines.at(0).first, "--構築前のためﾒｯｾｰｼﾞはありません-- (Ctrl+Enterで構築)");
  data->Script = "a/@x=1;";
  form.LoadFromPart();
  form.MemoText = "  a/@x=1;\r\n ";
  form.RecMemoExit();
  EXPECT_EQ(data->Script, "a/@x=1;");
  form.MemoText = "a/@x=2;#x;";
  form.RecMemoExit();
  EXPECT_EQ(data->Script, "a/@x=2;#x;");
  ASSERT_EQ(form.MessageLines.size(), 2u);
  EXPECT_EQ(form.MessageLines[0].first.rfind("--記録内容に警告が 1 あります ", 0), 0u) << form.MessageLines[0].first;
  EXPECT_NE(form.MessageLines[1].first.find("#の後に数値がありません。"), std::string::npos);
  // The message points into the memo: line 1, at the "x" after "#".
  const auto [position, length] = form.MessageSelection(1);
  EXPECT_EQ(position, 8);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(form.MessageSelection(0), (std::pair<int, int>{0, 0}));
  form.MemoText = "a/@x=3;";
  form.Build();
  EXPECT_EQ(form.MessageLines.size(), 1u);
  EXPECT_EQ(form.MessageLines[0].first.rfind("--記録内容に警告はありません -- ", 0), 0u);
}

TEST_F(RecEdit, NoMouseKeepsTheClickAction) {
  // The low nibble of MouseModes is the click action and the high nibble, 2, must survive. Turning
  // No Mouse off again restores a saved action of 4, while a saved 0 becomes 3.
  for (const auto& [before, after] : {std::pair{4, 4}, std::pair{0, 3}}) {
    rec->MouseModes = static_cast<std::uint8_t>(0x20 | before);
    form.FormShow();
    form.NoMouseCBox = true;
    form.RecObjDataCBoxClick();
    EXPECT_EQ(rec->GetMouseMode(), 0);
    form.NoMouseCBox = false;
    form.RecObjDataCBoxClick();
    EXPECT_EQ(rec->GetMouseMode(), after) << before;
    EXPECT_EQ(rec->MouseModes >> 4, 2);
  }
}

TEST_F(RecEdit, OptionsGoIntoThePart) {
  form.FormShow();
  form.LoopPlayCBox = true;
  form.UseAutoPlayCBox = false;
  form.AutoRestoreCBox = false;
  form.NotRestoreCBox = true;
  form.LocalCBox = true;
  form.RecObjDataCBoxClick();
  // A looping play is stored as negative X and Y scales.
  EXPECT_LT(rec->ScaleX, 0);
  EXPECT_LT(rec->ScaleY, 0);
  EXPECT_EQ(rec->AutoZeroPage, 1);
  EXPECT_EQ(rec->StepAnim, 0);
  EXPECT_EQ(rec->Local, 1);
  // While the controls are being loaded nothing is applied.
  form.Loading = true;
  form.LoopPlayCBox = false;
  form.RecObjDataCBoxClick();
  EXPECT_LT(rec->ScaleX, 0);
}

// Clearing empties the script and the journal and removes sound children only, so the image child
// $Pointer remains.
TEST_F(RecEdit, ClearingDeletesOnlySoundChildren) {
  data->Script = "a/@x=1;";
  new TObj(rec, "voice", kKindSound, 0);
  new TObj(rec, "$Pointer", kKindImage, 0);
  new TObj(rec, "voice2", kKindSound, 0);
  form.FormShow();
  form.ClearMItemClick();
  EXPECT_EQ(data->Script, "");
  EXPECT_TRUE(data->IsJournalEmpty());
  ASSERT_EQ(rec->Children.size(), 1u);
  EXPECT_EQ(rec->Children[0]->Name, "$Pointer");
}

// The script is emptied while a run is in progress, so hiding the form resets the playing state to
// Empty and drops the copy taken when the edit began.
TEST_F(RecEdit, ClosingAnEmptiedRecordDuringARunStopsIt) {
  data->Script = "a/@x=1;";
  data->State = TRecObjData::TRecState::Playing;
  form.FormShow();
  form.MemoText = "";
  form.RecMemoExit();
  TestRunState().InProgress = true;
  form.FormHide();
  TestRunState().InProgress = false;
  EXPECT_EQ(data->State, TRecObjData::TRecState::Empty);
  EXPECT_EQ(form.EditStartCopy, nullptr);
}

}  // namespace
