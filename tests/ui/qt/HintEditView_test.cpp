// The part information window on the screen: Ctrl+Enter in the statement
// memo, the message list left alone by a refresh that changes nothing, the
// attribute boxes' keys, the find dialog over the memo, the watch toggle at
// the list's left edge, F1 and the reference menu of a right-button release.

#include "ui/editors/qt/HintEditView.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "support/NeutralEngineHost.h"
#include "support/qt/FocusKeys.h"
#include "ui/editors/HintEditHost.h"
#include "ui/editors/qt/FindView.h"

namespace {

// Records the code of each posted command and ignores its two values, so a test can count how
// often a code such as RecompileAround or ShowHelp was posted.
class TPostingHost : public TNeutralEngineHost {
 public:
  void PostCommand(TCommandValue, TCommandValue, TCommandCode code) override { Posted.push_back(code); }
  std::vector<TCommandCode> Posted;
};

// The host is installed before the form is pointed at the part, and a run is marked started with
// root as its root, so the part sits under the running board before the form sees it.
class HintEditViewTest : public testing::Test {
 protected:
  HintEditViewTest() {
    SetEngineHost(&host);
    sim.RunStarted = true;
    sim.RunRoot = &root;
    part = new TObj(&root, "Ball", kKindControl, 0);
    part->Width = 40;
    part->Height = 20;
    form.Visible = true;
    form.SetTargetPart(part);
  }
  // The engine host is cleared because host is destroyed with the fixture; a pointer left
  // installed would outlive it.
  ~HintEditViewTest() override { SetEngineHost(nullptr); }

  // Declared first, so it is built before and destroyed after sim, root and form, being a member.
  TPostingHost host;
  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TObj* part;
  THintEditF form;
};

// Ctrl+Enter must store the memo's text as the part's source, post exactly one RecompileAround and
// leave the memo's text without a line break.
TEST_F(HintEditViewTest, CtrlEnterBuildsOnceAndInsertsNoLineBreak) {
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  QPlainTextEdit* memo = view.StatementMemo();
  memo->setFocus();
  QTest::keyClicks(memo, "x = 5;");
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText(), "x = 5;");
  EXPECT_EQ(part->Source, "x = 5;");
  // A count of exactly one also catches the build being started twice by the same key.
  EXPECT_EQ(std::count(host.Posted.begin(), host.Posted.end(), TCommandCode::RecompileAround), 1);
  // A plain Enter still breaks the line.
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->toPlainText(), "x = 5;\n");
}

// One font size set on the form reaches both memos and the message list; at 22 pixels each list
// line is expected to be 24 high, both in its size hint and as drawn.
TEST_F(HintEditViewTest, TheEditorFontSizeReachesBothMemosAndTheListsLines) {
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  form.SetEditorFontSize(22);
  EXPECT_EQ(view.StatementMemo()->font().pixelSize(), 22);
  EXPECT_EQ(view.PartMemo()->font().pixelSize(), 22);
  QListWidget* list = view.MessageList();
  EXPECT_EQ(list->font().pixelSize(), 22);
  ASSERT_GT(list->count(), 0);
  EXPECT_EQ(list->item(0)->sizeHint().height(), 24);
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 24);
}

// A refresh whose lines match the shown ones must not touch the list model at all: no data change,
// insert or remove signal, and the same item object stays in row 0.
TEST_F(HintEditViewTest, ARefreshWithTheSameLinesLeavesTheListAlone) {
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  QListWidget* list = view.MessageList();
  ASSERT_GT(list->count(), 0);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("--文法エラーはありません -- (Ctrl+Enterで構築と実行)"));
  EXPECT_EQ(list->item(0)->foreground().color(), QColor(0, 128, 0));
  QListWidgetItem* first = list->item(0);
  int touched = 0;
  // These three model signals cover every way a rebuild could touch the rows; any of them firing
  // raises touched.
  QObject::connect(list->model(), &QAbstractItemModel::dataChanged, [&] { ++touched; });
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&] { ++touched; });
  QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, [&] { ++touched; });
  form.UpdateDispTimerTimer();
  form.RefreshPartInfo();
  EXPECT_EQ(touched, 0);
  EXPECT_EQ(list->item(0), first);
  // A compile message changes the list: red under its header.
  root.CompileErrors.push_back({"** ｴﾗｰ ** board/Ball (1,3) \"=\" << x >>", part});
  form.RefreshPartInfo();
  EXPECT_GT(touched, 0);
  ASSERT_GE(list->count(), 2);
  EXPECT_TRUE(list->item(0)->text().startsWith(QString::fromUtf8("--エラーが 1 あります ")));
  EXPECT_EQ(list->item(1)->foreground().color(), QColor(255, 0, 0));
}

// The angle is typed in degrees and stored in radians, so 45 becomes pi / 4; the shown text is
// padded with leading spaces and must match exactly, spaces included.
TEST_F(HintEditViewTest, BoxKeysApplyAndStep) {
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  QLineEdit* angle = view.Box(THintBox::Angle);
  angle->setFocus();
  angle->selectAll();
  QTest::keyClicks(angle, "45");
  QTest::keyClick(angle, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(part->Angle, std::numbers::pi / 4);
  EXPECT_EQ(angle->text(), "  45.0");
  QLineEdit* x = view.Box(THintBox::PosX);
  x->setFocus();
  // The text is set without Enter; the Up key steps from the typed 12.5 and lands on 14, so the
  // step reads the box's text rather than waiting for it to be applied.
  x->setText("12.5");
  QTest::keyClick(x, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(part->X, 14);
  EXPECT_EQ(x->text(), "   14.0");
  // Shift: steps of ten, from 14 rounded to 10 first.
  QTest::keyClick(x, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(part->X, 0);
}

// Keeps only the texts of RenamePart commands, in order; UpdateCaption does nothing so the rename
// needs no caption.
class TRenameHost : public THintEditHost {
 public:
  void PostCommandText(TCommandValue, TCommandValue, const std::string& text, TCommandCode code) override {
    if (code == TCommandCode::RenamePart) Renames.push_back(text);
  }
  void UpdateCaption() override {}
  std::vector<std::string> Renames;
};

// Enter in the name box renames the part; the window stays, showing the
// typed name.
TEST_F(HintEditViewTest, EnterInTheNameBoxRenamesThePart) {
  TRenameHost renames;
  // Installed for this test only, before the view is built, and cleared again at its end.
  SetHintEditHost(&renames);
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  ASSERT_NE(GiveFocus(view.NameBox()), nullptr);
  view.NameBox()->lineEdit()->selectAll();
  TypeOnFocus("Kite");
  PressOnFocus(Qt::Key_Return);
  EXPECT_EQ(renames.Renames, std::vector<std::string>{"Kite"});
  EXPECT_TRUE(view.isVisible());
  SetHintEditHost(nullptr);
}

// Enter in the page box turns the part to the typed page, and names the
// page with what follows a colon.
TEST_F(HintEditViewTest, EnterInThePageBoxTurnsAndNamesThePage) {
  // Pages are inserted at 1 and 2 and the form refreshed before the view is built, so the page box
  // starts out knowing them.
  part->InsertPage(1, "", -1);
  part->InsertPage(2, "", -1);
  form.RefreshPartInfo();
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  ASSERT_NE(GiveFocus(view.PageBox()), nullptr);
  view.PageBox()->lineEdit()->selectAll();
  TypeOnFocus("2");
  PressOnFocus(Qt::Key_Return);
  EXPECT_EQ(part->PagePos, 2);
  // Selecting the text again makes the second entry replace the first rather than add to it.
  view.PageBox()->lineEdit()->selectAll();
  TypeOnFocus("1:Sea");
  PressOnFocus(Qt::Key_Return);
  EXPECT_EQ(part->PagePos, 1);
  EXPECT_EQ(part->GetPageName(1), "Sea");
}

// The memo holds fullwidth letters at 0 and 1, "ab" at 3 and "AB" at 6: "AB" from 0 finds 3,
// skipping the fullwidth pair, "ab" from 4 finds 6, a fullwidth lowercase b finds the fullwidth B
// at 1, and "ab" from 7 finds nothing.
TEST_F(HintEditViewTest, FindFoldsLetterCaseButNotWidths) {
  QPlainTextEdit memo;
  memo.setPlainText(QString::fromUtf8("ＡＢ ab AB"));
  TPlainTextFindTarget target(memo);
  int length = 0;
  EXPECT_EQ(target.Find("AB", 0, length), 3);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(target.Find("ab", 4, length), 6);
  EXPECT_EQ(target.Find("ｂ", 0, length), 1);
  EXPECT_EQ(target.Find("ab", 7, length), -1);
  // Replacements go through the edit's undo.
  TFindF find;
  TFindView dialog(find, memo, nullptr);
  find.FindText = "ab";
  find.ReplaceText = "x";
  // ReplaceAll turns both halfwidth matches, in either case, into x and leaves the fullwidth pair
  // alone.
  find.FindBtnClick(TFindF::TAction::ReplaceAll);
  EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("ＡＢ x x"));
  // A single undo must change the text back at least in part, which shows the replacements entered
  // the memo's own undo history.
  memo.undo();
  EXPECT_NE(memo.toPlainText(), QString::fromUtf8("ＡＢ x x"));
}

}  // namespace

namespace {

// Compiling the part gives the list a message line in row 1; a press 40 pixels right of its centre
// only selects it, while one 4 pixels from the left edge marks it with a leading '?' and a bold
// font.
TEST_F(HintEditViewTest, APressAtTheLeftEdgeWatchesTheLineAndF1AsksForHelp) {
  TProgF compiler;
  part->Source = "x = 5;";
  compiler.CompilePart(part, false);
  form.RefreshPartInfo();
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  QListWidget* list = view.MessageList();
  ASSERT_GE(list->count(), 2);
  const QRect line = list->visualItemRect(list->item(1));
  // A press further right only selects the line.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, line.center() + QPoint(40, 0));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, line.center() + QPoint(40, 0));
  EXPECT_FALSE(list->item(1)->text().startsWith('?'));
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(4, line.center().y()));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(4, line.center().y()));
  EXPECT_TRUE(list->item(1)->text().startsWith('?')) << list->item(1)->text().toStdString();
  EXPECT_TRUE(list->item(1)->font().bold());

  // Cleared so that only what the F1 key posts is counted.
  host.Posted.clear();
  QTest::keyClick(view.StatementMemo(), Qt::Key_F1);
  EXPECT_EQ(std::count(host.Posted.begin(), host.Posted.end(), TCommandCode::ShowHelp), 1);
}

// Wall reads Ball's v, so Ball's message list gets a line naming <@Wall>; right-clicking that line
// offers one entry, and taking it moves the form to Wall with the reading line selected.
TEST_F(HintEditViewTest, ARightButtonReleaseOffersTheReadersOfTheValue) {
  TProgF compiler;
  TObj* wall = new TObj(&root, "Wall", kKindControl, 0);
  part->Source = "v = 5;";
  compiler.CompilePart(part, false);
  wall->Source = "w = @Ball@v;";
  compiler.CompilePart(wall, false);
  form.RefreshPartInfo();
  THintEditView view(form, nullptr);
  view.ShowWindow(false);
  QListWidget* list = view.MessageList();
  int row = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().contains("<@Wall>")) row = i;
  ASSERT_GE(row, 0);

  // The menu is modal: a poll takes its entry once it is open.
  QStringList shown;
  // The menu runs its own event loop inside the mouse release, so the 10 ms timer is what inspects
  // and closes it; polling stops once a menu is seen or the 10 second deadline passes, and with no
  // menu, shown stays empty and the expectation fails.
  QTimer poll;
  const QDeadlineTimer deadline(10000);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu && !deadline.hasExpired()) return;
    poll.stop();
    if (!menu) return;
    for (QAction* action : menu->actions()) shown << action->text();
    // Triggering the first entry is what moves the form's target; closing the menu then lets the
    // release call return.
    if (!menu->actions().isEmpty()) menu->actions().front()->trigger();
    menu->close();
  });
  poll.start(10);
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
  EXPECT_EQ(shown, QStringList{QString::fromUtf8("<@Wall> へ移動")});
  EXPECT_EQ(form.TargetPart.Get(), wall);
  ASSERT_GE(list->currentRow(), 0);
  EXPECT_TRUE(list->currentItem()->text().contains("@Ball@v")) << list->currentItem()->text().toStdString();
}

}  // namespace
