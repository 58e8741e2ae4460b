/*
 * Tests how a TFileDialogRequest is turned into a QFileDialog and how the dialog's result is read
 * back. Filter text made of "description|pattern" pairs becomes name filters with patterns that
 * ignore letter case. filterIndex counts from 1, and an index out of range shows the first entry.
 * RunFileDialog is driven through WhenModalOpens by typing into the non-native dialog's name field
 * as a user would, against files made in a temporary folder.
 */
#include "platform/qt/QtFileDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "core/Messages.h"
#include "platform/FileFilter.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/QtDesktop.h"
#include "support/TempDir.h"
#include "support/qt/WhenModalOpens.h"

namespace {

// Three description and pattern pairs with a trailing "|"; the second and third share the pattern
// "*.jpeg".
const char* const kBoardFilter =
    "記録ﾌｧｲﾙ (*.tmr)|*.tmr|JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|古いバージョン用(12.10)JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|";

// Picks the combo box holding as many entries as there are name filters, and gives an empty list
// when none does.
QStringList ComboTexts(const QFileDialog& dialog) {
  for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (texts.size() == dialog.nameFilters().size() && !texts.isEmpty()) return texts;
  }
  return {};
}

// Enters a name into the dialog's name field and presses Enter, as a user would.
void TypeNameAndEnter(QFileDialog& dialog, const QString& name) {
  // "fileNameEdit" is the name field of Qt's own non-native dialog, which RunFileDialog uses, as a
  // later test checks.
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  // Typing goes to the focused edit; the dialog's list follows only such edits.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Writing one byte creates the file, or overwrites it if it already exists.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(QtFileDialog, FilterTextGivesTheTypeListAndTheEntryShown) {
  struct TCase {
    int index;
    int shown;
  };
  // Indexes 0 and 4 lie outside the three entries and fall back to entry 1; 1 to 3 are shown as
  // given.
  for (const TCase c : {TCase{2, 2}, TCase{3, 3}, TCase{1, 1}, TCase{0, 1}, TCase{4, 1}}) {
    SCOPED_TRACE(c.index);
    QFileDialog dialog;
    TFileDialogRequest request;
    request.filter = kBoardFilter;
    request.filterIndex = c.index;
    PrepareFileDialog(dialog, request);
    // Each name filter adds a case-free form of its pattern in parentheses: "*.tmr" becomes
    // "*.[tT][mM][rR]".
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{"記録ﾌｧｲﾙ (*.tmr) (*.[tT][mM][rR])", "JPEG部品ﾌｧｲﾙ (*.jpeg) (*.[jJ][pP][eE][gG])",
                           "古いバージョン用(12.10)JPEG部品ﾌｧｲﾙ (*.jpeg) (*.[jJ][pP][eE][gG])"}));
    // The list shows each description as the filter text writes it.
    EXPECT_EQ(ComboTexts(dialog), (QStringList{"記録ﾌｧｲﾙ (*.tmr)", "JPEG部品ﾌｧｲﾙ (*.jpeg)",
                                               "古いバージョン用(12.10)JPEG部品ﾌｧｲﾙ (*.jpeg)"}));
    // The filter shown is reported even when the dialog is rejected.
    EXPECT_EQ(FileDialogAnswer(dialog, QDialog::Rejected).filterIndex, c.shown);
  }
}

TEST(QtFileDialog, PatternsLetNamesOfEitherCaseThrough) {
  // Each letter becomes a bracket of both cases; "a.jpg" still fails because the pattern keeps its
  // length and order.
  const QStringList jpeg{QString::fromStdString(CaseFreePattern("*.jpeg"))};
  EXPECT_TRUE(QDir::match(jpeg, "写真.JPEG"));
  EXPECT_TRUE(QDir::match(jpeg, "a.Jpeg"));
  EXPECT_FALSE(QDir::match(jpeg, "a.jpg"));
  // The pattern given for "*.*" must also match names with no dot, such as README.
  const QStringList all{QString::fromStdString(ParseFileFilter("全て|*.*")[0].patterns[0])};
  EXPECT_TRUE(QDir::match(all, "README"));
}

TEST(QtFileDialog, OpensInTheStartFolderAndAnswersTheFilePicked) {
  TTempDir folder;
  Touch(folder.File("板書.JPEG"));
  Touch(folder.File("other.tmr"));
  TQtDesktop desktop;
  QString openedIn, title, proposed;
  bool tracked = false;
  bool nonNative = false;
  WhenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
    openedIn = dialog.directory().absolutePath();
    title = dialog.windowTitle();
    nonNative = dialog.testOption(QFileDialog::DontUseNativeDialog);
    // While the dialog runs, the desktop tracks it as the current modal window.
    tracked = CurrentModalWindow() == ControlRef(&dialog);
    proposed = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
    // Picks the existing file by the name it has on disk, capital extension included.
    TypeNameAndEnter(dialog, "板書.JPEG");
  });
  TFileDialogRequest request;
  request.title = "開く - ﾌｧｲﾙを開いて追加します";
  request.filter = kBoardFilter;
  request.filterIndex = 2;
  request.folder = folder.Path;
  request.fileName = "other.tmr";
  const TFileDialogAnswer answer = desktop.RunFileDialog(request);
  EXPECT_EQ(openedIn, QString::fromStdString(folder.Path));
  EXPECT_EQ(title, "開く - ﾌｧｲﾙを開いて追加します");
  EXPECT_EQ(proposed, "other.tmr");
  EXPECT_TRUE(nonNative);
  EXPECT_TRUE(tracked);
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.paths, std::vector<std::string>{folder.File("板書.JPEG")});
  // The filter index asked for stays selected, since the callback never changes it.
  EXPECT_EQ(answer.filterIndex, 2);
}

TEST(QtFileDialog, OpenTakesSeveralFilesWhenAsked) {
  TTempDir folder;
  Touch(folder.File("a.jpeg"));
  Touch(folder.File("b.jpeg"));
  TQtDesktop desktop;
  WhenModalOpens<QFileDialog>(
      [](QFileDialog& dialog) { TypeNameAndEnter(dialog, "\"a.jpeg\" \"b.jpeg\""); });
  TFileDialogRequest request;
  request.filter = "JPEG|*.jpeg";
  request.folder = folder.Path;
  request.multiple = true;
  const TFileDialogAnswer answer = desktop.RunFileDialog(request);
  EXPECT_TRUE(answer.accepted);
  // Paths come back in the order the names were typed, each joined to the folder.
  EXPECT_EQ(answer.paths, (std::vector<std::string>{folder.File("a.jpeg"), folder.File("b.jpeg")}));
}

TEST(QtFileDialog, SaveAddsTheDefaultExtensionAndTellsTheTypeChosen) {
  TTempDir folder;
  TQtDesktop desktop;
  WhenModalOpens<QFileDialog>([](QFileDialog& dialog) {
    // Selects the second name filter (zero-based 1), which the answer reports as 2 because it
    // counts from 1.
    dialog.selectNameFilter(dialog.nameFilters()[1]);
    TypeNameAndEnter(dialog, "新しいボード");
  });
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Save;
  request.filter = kBoardFilter;
  request.defaultExtension = ".jpeg";
  request.folder = folder.Path;
  const TFileDialogAnswer answer = desktop.RunFileDialog(request);
  EXPECT_TRUE(answer.accepted);
  // The default extension ".jpeg" is added to a name typed without one.
  EXPECT_EQ(answer.paths, std::vector<std::string>{folder.File("新しいボード.jpeg")});
  EXPECT_EQ(answer.filterIndex, 2);
}

TEST(QtFileDialog, SaveOverAnExistingFileAsksOnlyWhenTold) {
  TTempDir folder;
  Touch(folder.File("old.jpeg"));
  TQtDesktop desktop;
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    // The question, when it comes, opens over the dialog: say yes.
    bool asked = false;
    // A zero-interval timer keeps looking for a message box while the dialog runs and answers Yes
    // when one appears.
    QTimer answerQuestion;
    answerQuestion.setInterval(0);
    QObject::connect(&answerQuestion, &QTimer::timeout, [&asked] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = true;
        box->button(QMessageBox::Yes)->click();
      }
    });
    answerQuestion.start();
    // The name of the file already in the folder.
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { TypeNameAndEnter(dialog, "old.jpeg"); });
    TFileDialogRequest request;
    request.kind = TFileDialogKind::Save;
    request.folder = folder.Path;
    request.confirmOverwrite = confirm;
    const TFileDialogAnswer answer = desktop.RunFileDialog(request);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.paths, std::vector<std::string>{folder.File("old.jpeg")});
    // The overwrite question appears only when confirmOverwrite is set.
    EXPECT_EQ(asked, confirm);
  }
}

TEST(QtFileDialog, CancelAnswersNoFile) {
  TQtDesktop desktop;
  // Escape rejects the dialog.
  WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  TFileDialogRequest request;
  request.filter = kBoardFilter;
  request.filterIndex = 3;
  request.fileName = "x.jpeg";
  const TFileDialogAnswer answer = desktop.RunFileDialog(request);
  EXPECT_FALSE(answer.accepted);
  EXPECT_TRUE(answer.paths.empty());
  // A cancel still reports the filter index asked for, 3.
  EXPECT_EQ(answer.filterIndex, 3);
}

}  // namespace
