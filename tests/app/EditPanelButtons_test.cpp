// The edit panel as it is set up for a part or the board, its buttons, its
// mouse check, and the actions that open windows or post commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <typeindex>

#include "app/AppFixture.h"
#include "app/CommandQueue.h"
#include "support/FakeClock.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"
#include "ui/panels/AnimEditF.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

using B = TEditButton;

class EditPanelButtons : public AppTest {
 protected:
  // A 400×300 board with no parts; each test adds its own children.
  EditPanelButtons() { board = Board(400, 300); }
  TObj* Child(TObj* parent, int kind, const char* name) {
    // The part is created with parent as its parent and sized 20×20; the test never deletes it.
    auto* part = new TObj(parent, name, kind, -1);
    part->Width = part->Height = 20;
    return part;
  }
  // The panel set up as it is shown for target (the engine gives the board
  // for the board).
  TTmExePanel3F& Show(TObj* target) {
    // The fixture keeps one panel for the whole test. Each Show clears the previous choice, sets
    // Mode 6 and the target, then runs FormShow so every button is worked out again for the new
    // target.
    panel.ClearChoice();
    panel.Mode = 6;
    panel.TargetPart = target;
    panel.FormShow();
    return panel;
  }
  void Choose(int choice) {
    // Same as the panel answer in the other fixtures: the next TTmExePanel3F gets choice and
    // returns 1.
    desktop.AnswerPanel<TTmExePanel3F>([choice](TTmExePanel3F& p) {
      p.Choice = choice;
      return 1;
    });
  }
  bool Posted(TCommandCode code, TObj* argument) const {
    return std::any_of(main.Commands().Queued().begin(), main.Commands().Queued().end(), [&](const TEventData& item) {
      // A null argument matches a command of that code whatever its argument.
      return item.Code == code && (!argument || item.Argument.Part.Get() == argument);
    });
  }

  TObj* board = nullptr;
  TTmExePanel3F panel;
};

TEST_F(EditPanelButtons, APartOnTheCurrentPage) {
  TObj* part = Child(board, kKindText, "t");
  // MouseFlags 4 makes the part movable and answerable, which selects the "固定" and "有効" toggles in
  // the table below.
  part->MouseFlags = 4;
  Show(part);
  EXPECT_EQ(panel.Caption, "編集 - t");
  struct Case {
    B button;
    int code;
    const char* caption;
    bool enabled;
  };
  const Case cases[] = {
      {B::Delete, 7, "削除", true},
      {B::Dup, 10, "複写", true},
      {B::DrawFrontAndDelete, 8, "前面に描画して削除", true},
      {B::DrawBackAndDelete, 9, "背景に描画して削除", true},
      {B::PutObj, 11, "部品配置", false},  // no children
      {B::DrawObjToObj, 108, "画像部品に変換", true},  // not an image part
      {B::DupToNextPage, 12, "次ページ", true},
      {B::DragMove, 19, "固定", true},  // movable now: offers to fix it
      {B::Click, 24, "有効", true},     // no operation: offers to switch it on
      {B::ApplyMag, 20, "適用", false},  // not scaled
      {B::DeleteFromAllPage, 13, "全ページから削除", false},
      {B::DupToAllPage, 14, "全ページに複写", false},  // the board has one page
      {B::ColorEdit, 15, "色", true},
      {B::ObjInfo, 16, "部品情報", true},
      {B::AnimConfig, 17, "ｱﾆﾒｰｼｮﾝ設定", true},
      {B::SaveBhn, 22, "保存", true},
      {B::FindObj, 23, "検索", true},
      {B::ConnectorEdit, 26, "ｺﾈｸﾀ", true},
      {B::Copy, 34, "コピー", true},
      {B::Paste, 35, "貼付", false},  // the clipboard is empty
      {B::Close, 0, "キャンセル", true},
  };
  // Every row checks code, caption and enabled together. The Delete button has focus for a part on
  // the current page.
  for (const Case& c : cases) {
    const TEditButtonState& s = panel.Button(c.button);
    EXPECT_EQ(s.Code, c.code) << c.caption;
    EXPECT_EQ(s.Caption, c.caption);
    EXPECT_EQ(s.Enabled, c.enabled) << c.caption;
  }
  EXPECT_EQ(panel.Button(B::EditTextOrSound).Caption, "ﾃｷｽﾄ編集");
  EXPECT_EQ(panel.FocusButton(), B::Delete);
}

TEST_F(EditPanelButtons, ThePartsOwnStateChoosesTheToggles) {
  TObj* fixed = Child(board, kKindImage, "f");
  fixed->MouseFlags = 0;
  // MouseFlags 0 with mouse mode 1 makes the part fixed and clickable, so the toggles swap to
  // codes 18 and 25. ScaleX 2 enables the apply-scale button.
  fixed->SetMouseMode(1, nullptr);
  fixed->ScaleX = 2;
  Show(fixed);
  EXPECT_EQ(panel.Button(B::DragMove).Code, 18);
  EXPECT_EQ(panel.Button(B::DragMove).Caption, "移動");
  EXPECT_EQ(panel.Button(B::Click).Code, 25);
  EXPECT_EQ(panel.Button(B::Click).Caption, "無効");
  EXPECT_TRUE(panel.Button(B::ApplyMag).Enabled);
  // An image part without children has nothing to convert.
  EXPECT_FALSE(panel.Button(B::DrawObjToObj).Enabled);
  EXPECT_EQ(panel.Button(B::EditTextOrSound).Caption, "ﾃｷｽﾄ作成");
  // Drag mode 5 is fixed as well; a half-opaque control part answers the pointer.
  TObj* control = Child(board, kKindControl, "c");
  // MouseFlags 5 also counts as fixed. At Alpha 128 the control part answers the pointer; at 127
  // it does not, so the Click toggle goes back to 24.
  control->MouseFlags = 5;
  control->Alpha = 128;
  Show(control);
  EXPECT_EQ(panel.Button(B::DragMove).Code, 18);
  EXPECT_EQ(panel.Button(B::Click).Code, 25);
  control->Alpha = 127;
  Show(control);
  EXPECT_EQ(panel.Button(B::Click).Code, 24);
}

TEST_F(EditPanelButtons, APartShownOnlyOnAnotherPage) {
  TObj* part = Child(board, kKindSound, "s");
  board->InsertPage(1, "", -1);
  board->SetPagePosition(1);
  // The sound part is only on page 0 while page 1 is shown. Every action that edits it on the
  // current page is disabled, and focus moves to the sound editor button.
  ASSERT_FALSE(board->ContainsOnCurrentPage(part));
  Show(part);
  for (B b : {B::Delete, B::Dup, B::DrawFrontAndDelete, B::DrawBackAndDelete, B::PutObj, B::DrawObjToObj,
              B::DupToNextPage, B::ApplyMag, B::DeleteFromAllPage, B::DupToAllPage})
    EXPECT_FALSE(panel.Button(b).Enabled) << static_cast<int>(b);
  for (B b : {B::DragMove, B::Click, B::SaveBhn}) EXPECT_TRUE(panel.Button(b).Enabled) << static_cast<int>(b);
  EXPECT_EQ(panel.Button(B::EditTextOrSound).Caption, "ｻｳﾝﾄﾞ編集");
  EXPECT_EQ(panel.FocusButton(), B::EditTextOrSound);
}

TEST_F(EditPanelButtons, APartOnThreePagesCanBeDeletedFromAll) {
  board->InsertPage(1, "", -1);
  board->InsertPage(2, "", -1);
  board->SetPagePosition(0);
  TObj* part = Child(board, kKindImage, "p");
  Show(part);
  EXPECT_FALSE(panel.Button(B::DeleteFromAllPage).Enabled);
  EXPECT_TRUE(panel.Button(B::DupToAllPage).Enabled);
  // Choice 14 copies the part to all three pages. Only afterwards does delete-from-all become
  // enabled.
  Choose(14);
  RunEditPanel(dm, part, -1);
  // Page 0 is selected again before the panel is re-shown.
  board->SetPagePosition(0);
  Show(part);
  EXPECT_TRUE(panel.Button(B::DeleteFromAllPage).Enabled);
  // A part inside another part: the caption tells so.
  TObj* inner = Child(part, kKindImage, "q");
  Show(inner);
  // A part inside another part gets a different caption for drawing back and deleting.
  EXPECT_EQ(panel.Button(B::DrawBackAndDelete).Caption, "部品に描画して削除");
}

TEST_F(EditPanelButtons, TheBoardWithAndWithoutParts) {
  Show(board);
  EXPECT_EQ(panel.Caption, "編集 - (ボード)");
  struct Case {
    B button;
    int code;
    const char* caption;
    bool enabled;
  };
  const Case empty[] = {
      {B::Delete, 1, "削除", true},
      {B::Dup, 4, "複写", true},
      {B::DrawFrontAndDelete, 2, "部品を前面に描画", false},
      {B::DrawBackAndDelete, 3, "部品を背景に描画", false},
      {B::PutObj, 5, "ﾍﾟｰｼﾞを部品に変換", false},  // nothing drawn, no background
      {B::DupToNextPage, 6, "新ページ", true},
      {B::DragMove, 19, "(固定)", false},
      {B::Click, 24, "(有効) ", true},
      {B::ApplyMag, 20, "(適用)", false},
      {B::DeleteFromAllPage, 13, "全ページから削除", false},
      {B::DupToAllPage, 14, "全ページに複写", false},
  };
  for (const Case& c : empty) {
    const TEditButtonState& s = panel.Button(c.button);
    EXPECT_EQ(s.Code, c.code) << c.caption;
    EXPECT_EQ(s.Caption, c.caption);
    EXPECT_EQ(s.Enabled, c.enabled) << c.caption;
  }
  // The convert-to-image button is hidden for the board, not just disabled.
  EXPECT_FALSE(panel.Button(B::DrawObjToObj).Visible);
  EXPECT_EQ(panel.Button(B::EditTextOrSound).Caption, "ﾃｷｽﾄ作成");

  // A drawing on the page can become a part.
  dm.SelectPageDrawData();
  ASSERT_NE(dm.DrawBuffer, nullptr);
  // One nonzero byte in the page's drawing buffer is enough to enable the page-to-part button. It
  // is reset afterwards, so later Shows see an empty drawing.
  dm.DrawBuffer[10] = 0xC3;
  Show(board);
  EXPECT_TRUE(panel.Button(B::PutObj).Enabled);
  dm.DrawBuffer[10] = 0;

  // Parts: a fixed one, one answering the pointer, a scaled one; pens do not count.
  Child(board, kKindPen, "pen")->MouseFlags = 0;
  Show(board);
  EXPECT_FALSE(panel.Button(B::DrawFrontAndDelete).Enabled);
  TObj* part = Child(board, kKindImage, "p");
  part->MouseFlags = 0;
  part->SetMouseMode(1, nullptr);
  // A fixed, clickable image part scaled by 0.5 enables drawing in front, the bracketed move
  // toggle and apply-scale on the board.
  part->ScaleY = 0.5;
  Show(board);
  EXPECT_TRUE(panel.Button(B::DrawFrontAndDelete).Enabled);
  EXPECT_TRUE(panel.Button(B::DragMove).Enabled);
  EXPECT_EQ(panel.Button(B::DragMove).Caption, "(移動)");
  EXPECT_EQ(panel.Button(B::Click).Caption, "(無効)");
  EXPECT_TRUE(panel.Button(B::ApplyMag).Enabled);
}

TEST_F(EditPanelButtons, PasteFollowsTheClipboard) {
  desktop.clipboard["text/plain"] = "x";
  // With text on the clipboard, Paste is enabled even for a null target.
  Show(nullptr);
  EXPECT_TRUE(panel.Button(B::Paste).Enabled);
}

TEST_F(EditPanelButtons, CancelTheEditorButtonAndDisabledButtons) {
  TObj* sound = Child(board, kKindSound, "s");
  TObj* text = Child(board, kKindText, "t");
  Show(text);
  // Close gives choice 0 and asks the panel to close.
  panel.EditDialogBtnClick(B::Close);
  EXPECT_EQ(panel.Choice, 0);
  EXPECT_TRUE(panel.CloseRequested);

  Show(text);
  // On a text part the edit button remembers the part as EditPart, clears MediaPart, and leaves
  // the choice at -1. A sound part fills MediaPart instead.
  panel.EditTextOrSoundBtnClick();
  EXPECT_EQ(panel.EditPart.Get(), text);
  EXPECT_EQ(panel.MediaPart.Get(), nullptr);
  EXPECT_EQ(panel.Choice, -1);

  Show(sound);
  panel.EditTextOrSoundBtnClick();
  EXPECT_EQ(panel.MediaPart.Get(), sound);
  EXPECT_EQ(panel.EditPart.Get(), nullptr);
  EXPECT_EQ(panel.Choice, -1);

  // A disabled button chooses nothing.
  Show(text);
  // Clicking a disabled button neither sets a choice nor closes the panel.
  panel.EditDialogBtnClick(B::PutObj);
  EXPECT_EQ(panel.Choice, -1);
  EXPECT_FALSE(panel.CloseRequested);
}

TEST_F(EditPanelButtons, TheMouseCheckRule) {
  TFakeClock clock;
  Show(nullptr);
  const TDesktopRect frame{100, 100, 300, 250};
  const int shown = clock.Now();
  // Each tick passes the pointer, the panel frame (100,100)-(300,250) and a time measured from
  // when it was shown, and reports whether the panel asked to close.
  const auto tick = [&](int x, int y, int elapsed) {
    panel.DialogMouseCheckTimerTimer({x, y}, frame, shown + elapsed);
    return panel.CloseRequested;
  };
  // At 700 the pointer is inside, but PointerEntered stays false; at 900 the same position sets
  // it, so the delay ends between those two times.
  EXPECT_FALSE(tick(150, 150, 700));  // inside, but too early to count
  EXPECT_FALSE(panel.PointerEntered);
  EXPECT_FALSE(tick(400, 400, 800));  // never entered: stays
  EXPECT_FALSE(tick(150, 150, 900));
  EXPECT_TRUE(panel.PointerEntered);
  // The frame's right edge is at 300: x 320 (20 pixels out) keeps the panel, and x 340 (40 pixels
  // out) closes it, with choice -1 as for a cancel.
  EXPECT_FALSE(tick(320, 150, 1000));  // 20 pixels out
  EXPECT_TRUE(tick(340, 150, 1100));   // 40 pixels out
  EXPECT_EQ(panel.Choice, -1);

  Show(nullptr);
  const int again = clock.Now();
  panel.DialogMouseCheckTimerTimer({150, 150}, frame, again + 800);
  // After the pointer has been inside, a right button press closes the panel without any choice.
  desktop.mouseButtons.right.pressedSince = true;
  panel.DialogMouseCheckTimerTimer({150, 150}, frame, again + 900);
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(panel.Choice, -1);
}

TEST_F(EditPanelButtons, PlacementFollowsTheFocusAndTheSubMode) {
  TObj* part = Child(board, kKindText, "t");
  Show(part);
  // For a part, with the Delete button focused, a 300×200 panel is offset by (100, 70). SubMode 3
  // changes this to (86, 36), and SubMode 2 gives y 0.
  EXPECT_EQ(panel.PlacementOffset(300, 200).x, 100);
  EXPECT_EQ(panel.PlacementOffset(300, 200).y, 70);
  panel.SubMode = 3;
  EXPECT_EQ(panel.PlacementOffset(300, 200).x, 86);
  EXPECT_EQ(panel.PlacementOffset(300, 200).y, 36);
  panel.SubMode = 2;
  EXPECT_EQ(panel.PlacementOffset(300, 200).y, 0);
}

TEST_F(EditPanelButtons, ActionsThatOpenWindows) {
  // The animation editor's window, which stays open beside the board.
  struct TCountingWindow : TAnimEditWindow {
    // Counts shows instead of opening a window, so the test can check that the animation editor
    // was shown once.
    void ShowWindow() override { ++shows; }
    int shows = 0;
  } animWindow;
  SetAnimEditWindow(&animWindow);
  TObj* part = Child(board, kKindText, "t");
  Choose(15);
  RunEditPanel(dm, part, -1);
  Choose(17);
  RunEditPanel(dm, part, -1);
  // The local window is unregistered before the checks, so no global keeps pointing at it.
  SetAnimEditWindow(nullptr);
  const std::vector<std::type_index> expected{typeid(TTmExePanel3F), typeid(TColorEditDialogF),
                                              typeid(TTmExePanel3F)};
  // Only the colour editor opens as a panel between the two edit panels; the animation editor is
  // shown through the registered window and gets the part as its target.
  EXPECT_EQ(desktop.panels(), expected);
  EXPECT_EQ(animWindow.shows, 1);
  EXPECT_EQ(AnimEditF().TargetPart.Get(), part);

  HintEditF().Visible = false;
  Choose(16);
  RunEditPanel(dm, part, -1);
  EXPECT_TRUE(HintEditF().Visible);
  EXPECT_EQ(HintEditF().TargetPart.Get(), part);
  // Shown already: it comes again for the part.
  Choose(16);
  RunEditPanel(dm, part, -1);
  EXPECT_TRUE(HintEditF().Visible);
  HintEditF().Visible = false;

  const bool findShown = FindObjF().Visible;
  Choose(23);
  RunEditPanel(dm, part, -1);
  // Choice 23 flips the find window's visibility, whichever state it started in.
  EXPECT_NE(FindObjF().Visible, findShown);
}

TEST_F(EditPanelButtons, ActionsThatPostCommands) {
  TObj* part = Child(board, kKindText, "t");
  // Each choice is answered by a separate run of the panel, and each run queues its command
  // without running it.
  for (int choice : {22, 26, 34, 35}) {
    Choose(choice);
    RunEditPanel(dm, part, -1);
  }
  EXPECT_TRUE(Posted(TCommandCode::Save, part));
  EXPECT_TRUE(Posted(TCommandCode::EditConnector, part));
  EXPECT_TRUE(Posted(TCommandCode::CopyToClipboard, nullptr));
  EXPECT_TRUE(Posted(TCommandCode::PasteFromClipboard, nullptr));
  const auto save = std::find_if(main.Commands().Queued().begin(), main.Commands().Queued().end(),
                                 [](const TEventData& item) { return item.Code == TCommandCode::Save; });
  // The Save command carries the number 1 in its data.
  EXPECT_EQ(save->Data.Number, 1);
}

}  // namespace
