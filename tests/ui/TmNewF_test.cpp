// The new and add dialog: each button's part or command, the child box, the
// paste button, drags let go outside, and the command runner's instance.

#include "ui/panels/TmNewF.h"

#include <algorithm>

#include "media/sound/WaveM.h"
#include "model/Connector.h"
#include "platform/ModalResult.h"
#include "script/CommandHandlers.h"
#include "script/RunSelection.h"
#include "support/FakeCaptureWindows.h"
#include "ui/ShownBoardFixture.h"
#include "ui/capture/RecScreenF.h"
#include "ui/panels/NewPartMakers.h"
#include "ui/panels/SoundEdit.h"
#include "ui/tables/AddTableObjF.h"

namespace {

// Fixture for the new and add dialog on a 640 x 480 shown board, with the new part forms installed
// for each test and removed again by the destructor.
class NewDialog : public ShownBoardTest {
 protected:
  // InstallNewPartForms here is paired with UninstallNewPartForms in the destructor, so each test
  // installs and removes the forms exactly once.
  NewDialog() : ShownBoardTest(640, 480) {
    InstallNewPartForms();
  }
  ~NewDialog() override { UninstallNewPartForms(); }

  // The next table dialog makes an empty table of its first cell.
  void AnswerTableDialog() {
    // Queues an answer for the next TAddTableObjF panel: the lambda plays the dialog and returns
    // kModalOk as its modal result. Every test queues it before the click that opens the table
    // dialog.
    desktop.AnswerPanel<TAddTableObjF>([](TAddTableObjF& tables) {
      tables.FormShow();
      tables.TableObjBtnClick(TTableKindButton::EmptyTable);
      return kModalOk;
    });
  }

  // The children of parent that are not among before.
  static std::vector<TObj*> NewChildren(TObj* parent, const std::vector<TObj*>& before) {
    // Compares pointers only, so a child counts as new when its address is not in before. For
    // example, before {holder} and children {holder, table} give {table}.
    std::vector<TObj*> made;
    for (TObj* child : parent->Children)
      if (std::find(before.begin(), before.end(), child) == before.end()) made.push_back(child);
    return made;
  }

  TWaveM mixer;
  // Its area runs from the origin to 1280 x 800, the same size as the screen the first test sets
  // up.
  TFakeCaptureWindows captureWindows{{0, 0, 1280, 800}};
};

TEST_F(NewDialog, EachPartButtonMakesItsKindAtTheMiddleOfTheBoard) {
  // Without a screen image the picture capture fails, as the capture test further down shows. This
  // filled 1280 x 800 screen lets the RecImg case capture something.
  desktop.screen = std::make_unique<TImg>(1280, 800);
  desktop.screen->Fill(0xFF336699);
  struct TCase {
    TNewButton button;
    std::int8_t kind;
  };
  // Only these four buttons each add one part on their own. Sound opens an editor and Paste posts
  // a command instead, so both are tested separately.
  for (const TCase& c : {TCase{TNewButton::Text, kKindText}, TCase{TNewButton::Table, kKindTable},
                         TCase{TNewButton::Rec, kKindRecord}, TCase{TNewButton::RecImg, kKindImage}}) {
    SCOPED_TRACE(static_cast<int>(c.button));
    // Only the RecImg case needs the capture panel answered. Its simple image button is pressed
    // and 1 is returned as the panel's result.
    if (c.button == TNewButton::RecImg)
      desktop.AnswerPanel<TRecScreenF>([](TRecScreenF& form) {
        form.GetSimpleImageBtnClick();
        return 1;
      });
    // Snapshot of the board's children taken before any answer or click, so that NewChildren
    // yields only the part this case made.
    const std::vector<TObj*> before = board->Children;
    if (c.button == TNewButton::Table) AnswerTableDialog();
    TTmNewF dialog;
    dialog.FormShow();
    dialog.Click(c.button);
    EXPECT_TRUE(dialog.CloseRequested);
    const std::vector<TObj*> made = NewChildren(board, before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Kind, c.kind);
    // An X and Y of 0 is the middle of the board, as the test's name states, so positions count
    // from the board's centre.
    EXPECT_EQ(made[0]->X, 0);
    EXPECT_EQ(made[0]->Y, 0);
    EXPECT_EQ(made[0]->MouseFlags & 0x0F, 4);  // movable
  }
}

TEST_F(NewDialog, ARecordPartPlaysByItselfWithItsTwoConnectorsAndItsOutput) {
  TTmNewF dialog;
  // The dialog is never shown here, and the click still makes the part.
  dialog.Click(TNewButton::Rec);
  const std::vector<TObj*> made = NewChildren(board, {});
  ASSERT_EQ(made.size(), 1u);
  TObj* rec = made[0];
  // rfind with a start of 0 only matches at the front, so this checks that the name begins with
  // "Rec" whatever follows it.
  EXPECT_EQ(rec->Name.rfind("Rec", 0), 0u);
  EXPECT_EQ(rec->ScaleY, -1.0);
  EXPECT_EQ(rec->DispAnim, 1);
  EXPECT_EQ(rec->Source, "Out;\r\n");
  EXPECT_EQ(SelectedPart(), rec);
  ASSERT_EQ(rec->Connectors.size(), 2u);
  EXPECT_EQ(rec->Connectors[0]->Kind, kConnectorFixedInput);
  // The two connectors sit at the left and right edges. With a width of 40 they are at -20 and 20.
  // The division is integer, so a width of 41 also gives -20 and 20.
  EXPECT_EQ(rec->Connectors[0]->X, -(rec->Width / 2));
  EXPECT_EQ(rec->Connectors[1]->Kind, kConnectorJoinFixed);
  EXPECT_EQ(rec->Connectors[1]->X, rec->Width / 2);
}

TEST_F(NewDialog, TheTextButtonOpensTheEditorOnItsNewPart) {
  TTmNewF dialog;
  dialog.Click(TNewButton::Text);
  // Opening the editor is posted to the command queue, not run at once. back() is the last command
  // posted.
  ASSERT_FALSE(main.CommandQueue.empty());
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::ShowTextEditor);
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(dm.TextEditorPart.Get(), board->Children[0]);
}

// No answer is queued for the sound editor, so it is not closed by OK. The test expects one
// TSoundEditF panel and no new child.
TEST_F(NewDialog, ASoundPartWhoseEditorIsNotClosedByOkGoesAgain) {
  const std::size_t before = board->Children.size();
  TTmNewF dialog;
  dialog.Click(TNewButton::Sound);
  ASSERT_EQ(desktop.panels().size(), 1u);
  EXPECT_EQ(desktop.panels()[0], typeid(TSoundEditF));
  EXPECT_EQ(board->Children.size(), before);
}

// This test sets no desktop.screen, so the grab fails. One message box then shows the desktop's
// grabFailure text.
TEST_F(NewDialog, ACaptureWithoutAScreenSaysWhyAndAddsNothing) {
  const std::size_t before = board->Children.size();
  TTmNewF dialog;
  dialog.Click(TNewButton::RecImg);
  EXPECT_EQ(board->Children.size(), before);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, desktop.grabFailure);
}

TEST_F(NewDialog, TheChildBoxFollowsTheSelectionAndPutsTheNewPartInsideIt) {
  TTmNewF dialog;
  dialog.FormShow();
  EXPECT_FALSE(dialog.ChildEnabled);
  EXPECT_FALSE(dialog.ChildChecked);

  // A control part selected below makes the child box enabled at the next showing.
  TObj* holder = new TObj(board, "Holder", kKindControl, 0);
  SelectPart(holder);
  dialog.ChildChecked = true;
  dialog.FormShow();
  EXPECT_TRUE(dialog.ChildEnabled);
  EXPECT_FALSE(dialog.ChildChecked);  // unchecked at every showing
  // Ticked again because FormShow has just cleared it. The table made next must land inside
  // holder.
  dialog.ChildChecked = true;
  AnswerTableDialog();
  dialog.Click(TNewButton::Table);
  ASSERT_EQ(holder->Children.size(), 1u);
  EXPECT_EQ(holder->Children[0]->Kind, kKindTable);
}

TEST_F(NewDialog, PasteIsOfferedForTextPicturesAndFilesOnlyAndPostsThePaste) {
  struct TCase {
    const char* type;
    bool enabled;
  };
  // The cases are an empty clipboard, plain text, a URI list (files) and an unknown type; only the
  // middle two enable Paste.
  for (const TCase& c : {TCase{nullptr, false}, TCase{"text/plain", true}, TCase{"text/uri-list", true},
                         TCase{"application/x-unknown", false}}) {
    SCOPED_TRACE(c.type ? c.type : "empty");
    // The desktop's clipboard outlives each dialog, so it is cleared at the start of every case.
    desktop.clipboard.clear();
    if (c.type) desktop.clipboard[c.type] = "x";
    TTmNewF dialog;
    dialog.FormShow();
    EXPECT_EQ(dialog.PasteEnabled, c.enabled);
  }
  TObj* part = new TObj(board, "P", kKindText, 0);
  SelectPart(part);
  TTmNewF dialog;
  dialog.FormShow();
  dialog.Click(TNewButton::Paste);
  EXPECT_EQ(SelectedPart(), nullptr);  // a paste lands beside the selection
  ASSERT_FALSE(main.CommandQueue.empty());
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::PasteFromClipboard);
}

TEST_F(NewDialog, ADragLetGoOutsideClosesWithoutAddingAndInsideRunsTheButton) {
  const std::size_t before = board->Children.size();
  TTmNewF dialog;
  // False means the drag was let go outside. The dialog still closes, but the table button does
  // not run.
  dialog.BtnEndDrag(TNewButton::Table, false);
  EXPECT_TRUE(dialog.CloseRequested);
  EXPECT_EQ(board->Children.size(), before);
  // A fresh dialog, with the table dialog answered first, because letting go inside runs the
  // button and opens it.
  TTmNewF again;
  AnswerTableDialog();
  again.BtnEndDrag(TNewButton::Table, true);
  EXPECT_EQ(board->Children.size(), before + 1);
}

// The runner presses the button with the child box off, so the table goes on the board even though
// holder is selected.
TEST_F(NewDialog, TheRunnersCodesReachTheButtonsWithTheChildBoxOff) {
  TObj* holder = new TObj(board, "Holder", kKindControl, 0);
  SelectPart(holder);
  AnswerTableDialog();
  EXPECT_TRUE(RunNewDialogButton(ToolButtonCode::NewTable));
  EXPECT_TRUE(holder->Children.empty());
  // Holder is passed as the old child, so only the table made by the runner remains.
  const std::vector<TObj*> made = NewChildren(board, {holder});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->Kind, kKindTable);

  struct TCase {
    ToolButtonCode code;
    TCommandCode posted;
  };
  // These codes post a command and make no part. Each case expects exactly one command posted.
  for (const TCase& c : {TCase{ToolButtonCode::NewBoard, TCommandCode::ShowEditPanel},
                         TCase{ToolButtonCode::Paste, TCommandCode::PasteFromClipboard},
                         TCase{ToolButtonCode::AddQaPage, TCommandCode::ShowActionPage}}) {
    SCOPED_TRACE(static_cast<int>(c.code));
    // Cleared for each case, so the size of 1 counts only this run's command.
    main.CommandQueue.clear();
    EXPECT_TRUE(RunNewDialogButton(c.code));
    ASSERT_EQ(main.CommandQueue.size(), 1u);
    EXPECT_EQ(main.CommandQueue[0].Code, c.posted);
  }
  // Delete runs no new-dialog button. NewCamera maps to no button at all, so it has no value.
  EXPECT_FALSE(RunNewDialogButton(ToolButtonCode::Delete));
  EXPECT_FALSE(NewDialogButtonOf(ToolButtonCode::NewCamera).has_value());
}

}  // namespace

// A button whose command nothing runs is shown disabled.
TEST_F(NewDialog, TheTeachingPageButtonIsOfferedOnlyWhenItsCommandRuns) {
  // QAPageEnabled must match whether ShowActionPage has a handler, so either state passes as long
  // as the two agree.
  TTmNewF dialog;
  dialog.FormShow();
  EXPECT_EQ(dialog.QAPageEnabled, CommandHasHandler(TCommandCode::ShowActionPage));
}
