// The part information window: the shown part and its fallback to the board
// root, the name and page boxes, the flags, the attribute boxes with their
// steppers and menus, the statement memo's storing and building, and the
// window's stored size.

#include "ui/editors/HintEditF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "board/TmExeDM.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"
#include "support/NeutralChangeHub.h"
#include "support/NeutralEngineHost.h"
#include "ui/editors/HintEditHost.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps what the window reported, with the old values.
class TRecordingHub : public TNeutralChangeHub {
 public:
  // Takes the current hub as Previous before installing itself, and the destructor puts it back.
  TRecordingHub() : Previous(ChangeHub()) { SetChangeHub(this); }
  ~TRecordingHub() override { SetChangeHub(&Previous); }
  // Only the code and the old value are kept; the parts and index are ignored.
  void NotifyChange(TObj*, TChangeCode code, TObj*, const TOldValue& old, int) override {
    Changes.emplace_back(code, old);
  }
  void NotifyTextChange(TObj*, TChangeCode code, const std::string&, TObj*, int, const std::string& old) override {
    Changes.emplace_back(code, old);
  }
  // Counts the calls made before and after a part's information changes, and the undo steps
  // marked, so tests can check that an unchanged value reports nothing.
  void BeforePartInfoChange(TObj*, TObj*) override { ++Before; }
  void AfterPartInfoChange(TObj*, TObj*) override { ++After; }
  void MarkUndoStep() override { ++Marks; }
  std::vector<std::pair<TChangeCode, TOldValue>> Changes;
  int Before = 0, After = 0, Marks = 0;

 private:
  TChangeHub& Previous;
};

// Records each posted command's code with the part in its argument; Builds filters these for
// rebuilds.
class TPostingHost : public TNeutralEngineHost {
 public:
  void PostCommand(TCommandValue, TCommandValue argument, TCommandCode code) override {
    Posted.emplace_back(code, argument.Part.Get());
  }
  std::vector<std::pair<TCommandCode, TObj*>> Posted;
};

// Keeps only the most recent rename that was posted. Code holds its initial value until the first
// post.
class TRenameHost : public THintEditHost {
 public:
  void PostCommandText(TCommandValue, TCommandValue argument, const std::string& text, TCommandCode code) override {
    Code = code;
    Part = argument.Part.Get();
    Text = text;
  }
  void UpdateCaption() override {}
  TCommandCode Code = TCommandCode::ShowCommandDialog;
  TObj* Part = nullptr;
  std::string Text;
};

class HintEdit : public testing::Test {
 protected:
  // The hosts are installed before any part exists. RunRoot is the board the window falls back to.
  // Ball's 40×20 size is what the Width and Height boxes divide by.
  HintEdit() {
    SetEngineHost(&host);
    SetHintEditHost(&renames);
    sim.RunStarted = true;
    sim.RunRoot = &root;
    part = new TObj(&root, "Ball", kKindControl, 0);
    part->Width = 40;
    part->Height = 20;
    sibling = new TObj(&root, "Wall", kKindControl, 0);
    window.Visible = true;
    window.SetTargetPart(part);
  }
  // Clears the hosts in the reverse order of installing them.
  ~HintEdit() override {
    SetHintEditHost(nullptr);
    SetEngineHost(nullptr);
  }

  // Feeds text to the box as if it had been typed and committed.
  void Type(THintBox box, const std::string& text) { window.ApplyEditValue(box, text); }
  // Counts only RecompileAround commands aimed at Ball; other posted commands are ignored.
  int Builds() const {
    int n = 0;
    for (const auto& [code, target] : host.Posted) n += code == TCommandCode::RecompileAround && target == part;
    return n;
  }

  TPostingHost host;
  TRenameHost renames;
  TRecordingHub hub;
  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TObj* part;
  TObj* sibling;
  // Declared last, so it is destroyed first, before the root, the parts and the hub it reports to.
  THintEditF window;
};

// The name list holds the root first, then each child with a leading space.
TEST_F(HintEdit, WithNothingSelectedTheBoardRootShows) {
  window.SetTargetPart(nullptr);
  EXPECT_EQ(window.TargetPart.Get(), &root);
  EXPECT_EQ(window.KindLabel, "ﾎﾞｰﾄﾞ");
  EXPECT_FALSE(window.LayerEnabled);
  ASSERT_EQ(window.NameEntries.size(), 3u);
  EXPECT_EQ(window.NameEntries[0].first, "board");
  EXPECT_EQ(window.NameEntries[1].first, " Ball");
  EXPECT_EQ(window.NameEntries[2].first, " Wall");
  // The layer box does nothing for the root.
  Type(THintBox::PosZ, "1");
  EXPECT_EQ(window.BoxText(THintBox::PosZ), "   0");
}

// After the part is deleted, one timer tick is enough for the window to notice and show the root.
TEST_F(HintEdit, APartThatLeavesTheBoardGivesWayToTheRoot) {
  TObj* gone = new TObj(&root, "Gone", kKindControl, 0);
  window.SetTargetPart(gone);
  EXPECT_EQ(window.TargetPart.Get(), gone);
  delete gone;
  window.UpdateDispTimerTimer();
  EXPECT_EQ(window.TargetPart.Get(), &root);
  // A part of another board is not shown either.
  TObj other(nullptr, "other", kKindControl, 0);
  window.SetTargetPart(new TObj(&other, "x", kKindControl, 0));
  EXPECT_EQ(window.TargetPart.Get(), &root);
}

// "2:Intro" turns the part to page 2 and names that page. The hub gets two changes, each with its
// old value: page 0, then the empty name. The box then reads "2(", and the text contains
// "/3:Intro".
TEST_F(HintEdit, PageBoxTurnsAndNamesPages) {
  part->InsertPage(1, "", -1);
  part->InsertPage(2, "", -1);
  window.RefreshPartInfo();
  hub.Changes.clear();
  window.PageText = "2:Intro";
  window.PageCBoxEnter();
  EXPECT_EQ(part->CurPage, 2);
  EXPECT_EQ(part->GetPageName(2), "Intro");
  ASSERT_EQ(hub.Changes.size(), 2u);
  EXPECT_EQ(hub.Changes[0].first, TChangeCode::PageUid);
  EXPECT_EQ((std::get<std::array<double, 2>>(hub.Changes[0].second)[0]), 0.0);
  EXPECT_EQ(hub.Changes[1].first, TChangeCode::PageName);
  EXPECT_EQ(std::get<std::string>(hub.Changes[1].second), "");
  EXPECT_EQ(window.PageEntries.size(), 3u);
  EXPECT_EQ(window.PageText.substr(0, 2), "2(");
  EXPECT_NE(window.PageText.find("/3:Intro"), std::string::npos);

  // A name alone renames the current page only.
  window.PageText = "Outro";
  window.PageCBoxEnter();
  EXPECT_EQ(part->CurPage, 2);
  EXPECT_EQ(part->GetPageName(2), "Outro");
  EXPECT_EQ(part->GetPageName(0), "");
}

// Spaces and "@" are dropped, so " a b@c" becomes "abc". A name a sibling already has gets a
// number, and the box shows it with the list's leading space.
TEST_F(HintEdit, RenamingSanitisesAndPostsAUniqueName) {
  window.NameText = " a b@c";
  window.ObjNameCBoxEnter();
  EXPECT_EQ(renames.Code, TCommandCode::RenamePart);
  EXPECT_EQ(renames.Part, part);
  EXPECT_EQ(renames.Text, "abc");
  // A sibling's name gets a number.
  window.NameText = "Wall";
  window.ObjNameCBoxEnter();
  EXPECT_EQ(renames.Text, "Wall1");
  EXPECT_EQ(window.NameText, " Wall1");
}

// The third click repeats a value already set, so it is not reported; Before and After each stay
// at 2.
TEST_F(HintEdit, FlagsAreReportedAroundTheChange) {
  window.ChkBoxClick(THintEditF::TFlag::Local, true);
  window.ChkBoxClick(THintEditF::TFlag::Clip, true);
  window.ChkBoxClick(THintEditF::TFlag::Clip, true);  // unchanged: nothing
  EXPECT_EQ(part->Local, 1);
  EXPECT_EQ(part->Clip, 1);
  EXPECT_EQ(hub.Before, 2);
  EXPECT_EQ(hub.After, 2);
  EXPECT_TRUE(window.LocalChkBox);
}

// Angles are given in radians. In degrees, 7 becomes 401.07, shown as "   401", and 1.5 becomes
// 85.94, shown as "  85.9". In radians, π/2 is shown as " 1.571". Each text is six characters
// wide, and the number of decimals shrinks as the value grows.
TEST_F(HintEdit, AngleBoxFormats) {
  const struct {
    double Angle;
    bool Radian;
    const char* Text;
  } cases[] = {
      {7, false, "   401"}, {1.5, false, "  85.9"}, {kPi / 2, true, " 1.571"}, {7, true, "  7.00"}, {-1.5, false, " -85.9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAngle(c.Angle, c.Radian), c.Text) << c.Angle;
}

// "90" is taken as degrees and stored as π/2. The hub records the old angle, 0.
TEST_F(HintEdit, TypedValuesGoThroughTheSettersWithTheirOldValues) {
  hub.Changes.clear();
  Type(THintBox::Angle, "90");
  EXPECT_DOUBLE_EQ(part->Angle, kPi / 2);
  ASSERT_EQ(hub.Changes.size(), 1u);
  EXPECT_EQ(hub.Changes[0].first, TChangeCode::Angle);
  EXPECT_EQ(std::get<double>(hub.Changes[0].second), 0.0);
  window.ChangeMItemClick(THintMenuEntry::RadianDisplay);
  EXPECT_EQ(window.BoxText(THintBox::Angle), " 1.571");

  const struct {
    THintBox Box;
    const char* Typed;
    double Expected;
  } cases[] = {
      {THintBox::DrawRate, "300", 255}, {THintBox::DrawRate, "-5", 0},     {THintBox::DrawRate, "12.9", 12},
      {THintBox::PosX, " 12.5abc", 12.5}, {THintBox::PosX, "abc", 0},    {THintBox::Width, "80", 2},
      {THintBox::Height, "10", 0.5},      {THintBox::MagY, "3", 3},       {THintBox::PosY, "nan", 0},
  };
  for (const auto& c : cases) {
    Type(c.Box, c.Typed);
    // MagY and Height both land in the last branch, since both set ScaleY.
    const double value = c.Box == THintBox::DrawRate ? part->Alpha
                         : c.Box == THintBox::PosX   ? part->X
                         : c.Box == THintBox::PosY   ? part->Y
                         : c.Box == THintBox::Width  ? part->ScaleX
                                                     : part->ScaleY;
    EXPECT_DOUBLE_EQ(value, c.Expected) << c.Typed;
  }
}

// A part 0 wide has no size to divide by, so typing 50 leaves ScaleX at 1. NaN and infinity are
// refused by every box tried, and none of these reports a change.
TEST_F(HintEdit, SizesOfAnEmptyPartAndNonFiniteValuesAreRefused) {
  part->Width = 0;
  window.RefreshPartInfo();
  hub.Changes.clear();
  Type(THintBox::Width, "50");
  EXPECT_EQ(part->ScaleX, 1.0);
  EXPECT_TRUE(std::isfinite(part->ScaleX));
  for (THintBox box : {THintBox::PosX, THintBox::Angle, THintBox::MagX, THintBox::Height})
    EXPECT_FALSE(ApplyBoxValue(*part, box, std::numeric_limits<double>::quiet_NaN(), false));
  EXPECT_FALSE(ApplyBoxValue(*part, THintBox::PosY, std::numeric_limits<double>::infinity(), false));
  EXPECT_TRUE(hub.Changes.empty());
}

// From 12.5, 14 up and 12 down are one whole step either side of 13. Ctrl steps by 0.1, giving
// 12.6. For MagX, both plain and Ctrl step by 0.1, and Shift steps to 2.
TEST_F(HintEdit, SteppingFollowsTheShownDecimals) {
  const struct {
    THintBox Box;
    double Start;
    bool Ctrl, Shift;
    double Expected;
  } cases[] = {
      {THintBox::PosX, 12.5, false, false, 14}, {THintBox::PosX, 12.5, true, false, 12.6},
      {THintBox::MagX, 1.0, false, false, 1.1}, {THintBox::MagX, 1.0, true, false, 1.1},
      {THintBox::MagX, 1.0, false, true, 2},
  };
  for (const auto& c : cases) {
    part->X = c.Start;
    part->ScaleX = c.Start;
    window.RefreshPartInfo();
    // The last two flags are Ctrl and Shift.
    window.StepBox(c.Box, true, true, c.Ctrl, c.Shift);
    EXPECT_NEAR(c.Box == THintBox::PosX ? part->X : part->ScaleX, c.Expected, 1e-9)
        << c.Start << " ctrl " << c.Ctrl << " shift " << c.Shift;
  }
  // The up-down button ignores the modifiers.
  part->X = 12.5;
  window.RefreshPartInfo();
  window.StepBox(THintBox::PosX, false, false, true, true);
  EXPECT_NEAR(part->X, 12, 1e-9);
}

// With 40 more siblings, LayerTop has to move Ball past them all. LayerBottom gives z order 0,
// LayerUp then gives 1, and the layer box shows that.
TEST_F(HintEdit, ToTheFrontPutsThePartOnTopOfAnyPage) {
  for (int i = 0; i < 40; ++i) new TObj(&root, "P" + std::to_string(i), kKindControl, 0);
  window.ChangeMItemClick(THintMenuEntry::LayerTop);
  EXPECT_TRUE(part->IsTopmost());
  window.ChangeMItemClick(THintMenuEntry::LayerBottom);
  EXPECT_EQ(part->GetZOrder(0), 0);
  window.ChangeMItemClick(THintMenuEntry::LayerUp);
  EXPECT_EQ(part->GetZOrder(0), 1);
  EXPECT_EQ(window.BoxText(THintBox::PosZ), "   1");
}

// The press returns true, which is what keeps the line break out. The build runs on the key
// release, which only builds after a press. The first build stores the source once (Before 1) and
// marks one undo step.
TEST_F(HintEdit, CtrlEnterBuildsWithoutALineBreak) {
  window.EquMemoText = "x = 5;";
  ASSERT_TRUE(window.EquMemoCtrlEnterPress());
  window.EquMemoKeyRelease();
  EXPECT_EQ(part->Source, "x = 5;");
  EXPECT_EQ(Builds(), 1);
  EXPECT_EQ(hub.Before, 1);
  // The build is an undo step of its own: a change made next is undone alone.
  EXPECT_EQ(hub.Marks, 1);
  // Unchanged text builds again, storing nothing.
  window.EquMemoCtrlEnterPress();
  window.EquMemoKeyRelease();
  EXPECT_EQ(Builds(), 2);
  EXPECT_EQ(hub.Before, 1);
  // A release without the press builds nothing.
  window.EquMemoKeyRelease();
  EXPECT_EQ(Builds(), 2);
}

// Trailing blank lines alone count as no change. A change in leading whitespace is stored but not
// built. Only a change to the statements themselves triggers a build.
TEST_F(HintEdit, LeavingTheMemoStoresAndBuildsOnlyRealChanges) {
  part->Source = "x = 5;";
  window.RefreshPartInfo();
  window.EquMemoText = "x = 5;\r\n\r\n";
  window.EquMemoExit();
  EXPECT_EQ(part->Source, "x = 5;");
  EXPECT_EQ(hub.Before, 0);
  EXPECT_EQ(Builds(), 0);
  window.EquMemoText = "\r\n  x = 5;";
  window.EquMemoExit();
  EXPECT_EQ(part->Source, "\r\n  x = 5;");
  EXPECT_EQ(hub.Before, 1);
  EXPECT_EQ(Builds(), 0);
  window.EquMemoText = "x = 6;";
  window.EquMemoExit();
  EXPECT_EQ(part->Source, "x = 6;");
  EXPECT_EQ(Builds(), 1);
}

// Leaving Ball stores both pending memos. Trailing spaces and the line break are cut from the
// note, and the new source is built once. The statement memo then shows Wall's empty source.
TEST_F(HintEdit, SwitchingPartsStoresTheMemoOfThePartShownBefore) {
  window.EquMemoText = "y = 1;";
  window.ObjMemoText = "note  \r\n";
  window.SetTargetPart(sibling);
  EXPECT_EQ(part->Source, "y = 1;");
  EXPECT_EQ(part->Memo, "note");
  EXPECT_EQ(Builds(), 1);
  EXPECT_EQ(window.EquMemoText, "");
}

TEST_F(HintEdit, WhatChangedThePartMeanwhileIsNotWrittenBack) {
  window.EquMemoText = "x = 5;";
  window.EquMemoCtrlEnterPress();
  window.EquMemoKeyRelease();
  window.ObjMemoText = "note";
  window.ObjMemoChange();
  const int before = hub.Before;
  const int builds = Builds();
  // An undo puts the part back as it was, under the window's unchanged memos;
  // the window then lets go of the part (the undo cleared the selection).
  part->Source.clear();
  part->Memo.clear();
  window.SetTargetPart(sibling);
  EXPECT_EQ(part->Source, "");
  EXPECT_EQ(part->Memo, "");
  EXPECT_EQ(hub.Before, before);
  EXPECT_EQ(Builds(), builds);
}

TEST_F(HintEdit, ShowEquationPositionSelectsToTheLineEnd) {
  part->Source = "a = 1;\r\nb = 2;\r\nccc = 345;\r\n";
  window.ShowEquationPosition(part, 3, 0);
  EXPECT_EQ(window.EquSelection.Start, 14);
  EXPECT_EQ(window.EquSelection.Length, 10);
  window.ShowEquationPosition(part, 3, 5);
  EXPECT_EQ(window.EquSelection.Start, 18);
  EXPECT_EQ(window.EquSelection.Length, 6);
  // Beyond the text: only the part shows.
  window.ShowEquationPosition(sibling, 9, 1);
  EXPECT_EQ(window.TargetPart.Get(), sibling);
  EXPECT_EQ(window.EquSelection.Length, 0);
}

// Clicking the icon selects the part and posts InsertOrEditPart as the last command.
TEST_F(HintEdit, TheIconOpensTheEditPanelForThePart) {
  window.IconImgPaintBoxClick();
  EXPECT_EQ(sim.SelectedPart, part);
  ASSERT_FALSE(host.Posted.empty());
  EXPECT_EQ(host.Posted.back().first, TCommandCode::InsertOrEditPart);
}

// The stored size packs the width above bit 16 and the height below it, so 3000×2000 is cut to the
// 1280×1024 work area. A split of 20, and one of 390 that leaves 10 pixels, both fall back to 110;
// 150 is kept.
TEST_F(HintEdit, StoredSizeIsCutToTheWorkArea) {
  TTmExeDM dm;
  dm.InfoWindowSize = (3000 << 16) + 2000;
  dm.InfoWindowSplit = 20;
  THintWindowSize size = window.FormShow(1280, 1024, 400);
  EXPECT_EQ(size.Width, 1280);
  EXPECT_EQ(size.Height, 1024);
  EXPECT_EQ(size.MessageHeight, 110);
  dm.InfoWindowSize = (500 << 16) + 300;
  dm.InfoWindowSplit = 390;  // leaves under 32 pixels of a 400 client
  size = window.FormShow(1280, 1024, 400);
  EXPECT_EQ(size.Width, 500);
  EXPECT_EQ(size.Height, 300);
  EXPECT_EQ(size.MessageHeight, 110);
  dm.InfoWindowSplit = 150;
  EXPECT_EQ(window.FormShow(1280, 1024, 400).MessageHeight, 150);
}

}  // namespace
