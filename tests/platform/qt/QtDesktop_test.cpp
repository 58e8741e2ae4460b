/*
 * Drives TQtDesktop's message boxes, progress window, event pumps, file and input dialogs, screen
 * grab and mouse-button report. Each modal window is answered by a callback handed to
 * WhenModalOpens before the call that opens it. The callback reads the window's state and then
 * clicks, types or closes, so the blocking call returns its answer. The progress tests change the
 * TProgressF form and read the TProgressView that the desktop keeps in step with it.
 */
#include "platform/qt/QtDesktop.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "core/Img.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "platform/qt/ValueEntryDialog.h"
#include "platform/qt/ProgressView.h"
#include "support/qt/WhenModalOpens.h"

namespace {

// The progress window as a long save shows it, its "中断" offered.
void ShowCancellable(TProgressF& form) {
  // Every setting is made before Show, and each test undoes them before Hide.
  form.SetCancelVisible(true);
  form.SetCancelEnabled(true);
  form.SetHeight(TProgressF::kCancellableHeight);
  form.Show();
}

// Gives nullptr when no caption matches; callers click the result directly.
QPushButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons())
    if (button->text() == text) return qobject_cast<QPushButton*>(button);
  return nullptr;
}

TEST(QtDesktop, MessageLinesBreakAtCarriageReturnsAndMarkupStaysText) {
  // A lone "\r", a "\r\n" and a lone "\n" each become one "\n".
  EXPECT_EQ(MessageBoxText("a\rb\r\nc\nd"), QString("a\nb\nc\nd"));
  TQtDesktop desktop;
  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  // The button click closes the box, which lets ShowInfoMessage return.
  WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
    shown = box.text();
    format = box.textFormat();
    box.buttons().front()->click();
  });
  ShowInfoMessage("<b>1</b>\r2");
  EXPECT_EQ(shown, QString("<b>1</b>\n2"));
  // Plain text format keeps "<b>" as literal characters instead of bold markup.
  EXPECT_EQ(format, Qt::PlainText);
}

TEST(QtDesktop, MessageBoxShowsTheCaptionsAndAnswersThePressedButton) {
  TQtDesktop desktop;
  QStringList captions;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool onTop = false;
  WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) captions << button->text();
    title = box.windowTitle();
    icon = box.icon();
    onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // The caption carries its accelerator marker "&N", so the exact text is matched.
    ButtonWithText(box, "いいえ(&N)")->click();
  });
  EXPECT_EQ(AskYesNoCancel("保存しますか?"), kModalNo);
  // Both lists are sorted, so the check ignores the order the box lays its buttons out in.
  captions.sort();
  QStringList expected{"はい(&Y)", "いいえ(&N)", "キャンセル"};
  expected.sort();
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(title, "確認");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_TRUE(onTop);
}

TEST(QtDesktop, EscapeAnswersCancelOrNo) {
  TQtDesktop desktop;
  // On a Yes/No box Escape answers No; on the OK/Cancel box below it answers false.
  WhenModalOpens<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(AskYesNoResult("x"), kModalNo);
  WhenModalOpens<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_FALSE(AskOkCancel("x"));
  QString caption;
  WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
    caption = box.buttons().front()->text();
    // Closing an OK-only box through its window still ends ShowErrorMessage.
    box.close();
  });
  ShowErrorMessage("x");
  EXPECT_EQ(caption, "OK");
}

TEST(QtDesktop, ProgressViewFollowsTheFormAndCancelReachesIt) {
  TQtDesktop desktop;
  // The view belongs to the desktop, while the form comes from ProgressF().
  TProgressView& view = desktop.ProgressView();
  TProgressF& form = ProgressF();
  form.SetCaption("保存");
  form.SetLabelText("書き込み中");
  form.SetBarPosition(42);
  ShowCancellable(form);
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), "保存");
  EXPECT_EQ(view.Label1()->text(), "書き込み中");
  EXPECT_EQ(view.ProgressBar1()->value(), 42);
  EXPECT_EQ(view.CancelBtn()->text(), "中断");
  EXPECT_TRUE(view.CancelBtn()->isVisible());
  EXPECT_TRUE(view.CancelBtn()->isEnabled());
  // The view stands at the form's Left and Top.
  EXPECT_EQ(view.pos(), QPoint(form.Left(), form.Top()));

  // One click both raises CancelRequested and disables the button, on the form and on the view.
  QTest::mouseClick(view.CancelBtn(), Qt::LeftButton);
  EXPECT_FALSE(form.CancelEnabled());
  EXPECT_TRUE(form.CancelRequested());
  EXPECT_FALSE(view.CancelBtn()->isEnabled());

  // Cancel is enabled again, so Escape has a button to press.
  form.SetCancelEnabled(true);
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(form.CancelRequested()) << "Escape presses 中断";
  EXPECT_TRUE(view.isVisible()) << "Escape does not close the window";

  form.SetCancelVisible(false);
  form.SetHeight(TProgressF::kPlainHeight);
  form.Hide();
  EXPECT_FALSE(view.isVisible());
  // isVisibleTo checks the button's own hidden state, which isVisible cannot show once the window
  // itself is hidden.
  EXPECT_FALSE(view.CancelBtn()->isVisibleTo(&view));
}

// While a save runs only the progress window is served: a click on its
// Cancel button arrives; a key for another window is refused, as a modal
// window refuses it, and a due timer waits for the next full pass.
TEST(QtDesktop, TheProgressPumpServesTheProgressWindowAlone) {
  TQtDesktop desktop;
  TProgressView& view = desktop.ProgressView();
  TProgressF& form = ProgressF();
  ShowCancellable(form);
  QLineEdit other;
  other.show();

  QPushButton& cancel = *view.CancelBtn();
  const QPoint middle = cancel.rect().center();
  // A press then a release at the button's centre, given in local and global coordinates, form a
  // click that waits in the queue.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(&cancel, new QMouseEvent(type, middle, cancel.mapToGlobal(middle), Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                         Qt::NoModifier));
  // A key for a window that is not the progress window, queued alongside the click.
  QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  bool timedOut = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] { timedOut = true; });
  // A zero interval makes the timer due at once, so only the pump's choice keeps it from running.
  timer.start(0);

  // One pass of the progress pump over everything queued above.
  desktop.ProcessProgressEvents();
  EXPECT_TRUE(form.CancelRequested()) << "the Cancel button's click was not served";
  EXPECT_EQ(other.text(), "") << "another window's key arrived inside the save";
  EXPECT_FALSE(timedOut) << "a timer ran inside the save";

  // The next full pass serves what waited; the timer comes due again.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    desktop.ProcessEvents();
    return timedOut;
  }));
  // A key posted after the save goes through, so only the earlier key was held back.
  QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
  desktop.ProcessEvents();
  EXPECT_EQ(other.text(), "b") << "only the key of the save was refused";
  form.SetCancelVisible(false);
  form.SetHeight(TProgressF::kPlainHeight);
  form.Hide();
}

// An export or a print runs inside its modal dialog, which blocks every
// window outside it: the progress window shown meanwhile still takes the
// click on its Cancel button, as the window system delivers it.
TEST(QtDesktop, CancelReachesTheProgressWindowShownFromAModalDialog) {
  TQtDesktop desktop;
  QDialog exporting;
  // Application modality blocks input to every window outside this dialog.
  exporting.setWindowModality(Qt::ApplicationModal);
  exporting.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&exporting));
  TProgressView& view = desktop.ProgressView();
  TProgressF& form = ProgressF();
  ShowCancellable(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  QPushButton& cancel = *view.CancelBtn();
  // The click goes to the view's QWindow at the button's place in view coordinates, taking the
  // window system's path instead of going straight to the button.
  QTest::mouseClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, cancel.mapTo(&view, cancel.rect().center()));
  desktop.ProcessProgressEvents();
  EXPECT_TRUE(form.CancelRequested()) << "the modal dialog kept the click from the Cancel button";

  form.SetCancelVisible(false);
  form.SetHeight(TProgressF::kPlainHeight);
  form.Hide();
  exporting.hide();
}

// A save dialog asked for by a window that stays on top (the message window,
// the waveform editor) stands above it; with no such window it stays an
// ordinary dialog.
TEST(QtDesktop, AFileDialogStandsAboveTheStayOnTopWindowThatAskedForIt) {
  TQtDesktop desktop;
  // Both cases run, so the dialog's flag is seen to follow the asker's flag either way.
  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop);
    QWidget asker(nullptr, Qt::Window);
    asker.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    asker.show();
    // Starts opposite to the expected value, so the check fails if the dialog never opens.
    bool dialogOnTop = !onTop;
    WhenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
      dialogOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      // Rejecting makes RunFileDialog answer not accepted.
      dialog.reject();
    });
    TFileDialogRequest request;
    request.kind = TFileDialogKind::Save;
    EXPECT_FALSE(desktop.RunFileDialog(request).accepted);
    EXPECT_EQ(dialogOnTop, onTop);
  }
}

TEST(QtDesktop, InputDialogOkEnterAndCancel) {
  TQtDesktop desktop;
  QString prompt;
  WhenModalOpens<TValueEntryDialog>([&](TValueEntryDialog& dialog) {
    prompt = dialog.Memo1()->toPlainText();
    // The starting value comes selected, so typing replaces it.
    EXPECT_EQ(dialog.NewValEdit()->selectedText(), "p1");
    dialog.NewValEdit()->setText("新名");
    dialog.OKBtn()->click();
  });
  EXPECT_EQ(InputTextDialog("名前", "p1", kInputRename), "新名");
  // The kInputRename kind chooses this prompt text.
  EXPECT_EQ(prompt, "名前を変更または確認してOKﾎﾞﾀﾝを押して下さい。");

  WhenModalOpens<TValueEntryDialog>([](TValueEntryDialog& dialog) {
    dialog.NewValEdit()->setText("打鍵");
    QTest::keyClick(dialog.NewValEdit(), Qt::Key_Return);
  });
  // Confirming with Enter gives the text with a leading "\r", unlike the OK button.
  EXPECT_EQ(InputTextDialog("名前", "p1", kInputRename), "\r打鍵");

  WhenModalOpens<TValueEntryDialog>([](TValueEntryDialog& dialog) {
    dialog.NewValEdit()->setText("捨てる");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  // Escape throws away the typed text and gives back the starting value "p1".
  EXPECT_EQ(InputTextDialog("名前", "p1", kInputPageName), "p1");
}

TEST(QtDesktop, OffscreenGrabFailsWithTheReason) {
  TQtDesktop desktop;
  TImg image(2, 2);
  // Under the offscreen platform the grab fails, names the platform in its reason, and leaves the
  // 2×2 image as it was.
  const TScreenGrab grab = desktop.GrabScreen({0, 0, 10, 10}, image);
  EXPECT_FALSE(grab.ok);
  EXPECT_NE(grab.failure.find("offscreen"), std::string::npos) << grab.failure;
  EXPECT_EQ(image.Width, 2);
}

TEST(QtDesktop, ApplicationsOwnPressIsToldOnceAfterTheRelease) {
  TQtDesktop desktop;
  // The first call drops any button state left over from earlier tests.
  desktop.MouseButtons();
  QWidget target;
  target.resize(50, 50);
  target.show();
  QTest::mouseClick(&target, Qt::RightButton);
  const TMouseButtons clicked = desktop.MouseButtons();
  // After a right press and release, right reads {false, true} and left stays at its default.
  EXPECT_EQ(clicked.right, (TMouseButtonState{false, true}));
  EXPECT_EQ(clicked.left, TMouseButtonState{});
  // A second call reports nothing, so the click is told only once.
  EXPECT_EQ(desktop.MouseButtons(), TMouseButtons{});
}

}  // namespace
