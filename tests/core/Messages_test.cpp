/*
 * Tests the message boxes, progress window, message-pump guard, busy cursor, modal tracking and
 * text-input dialog by running them against a recording desktop and a fake clock. Each test
 * creates a TFakeClock and a TRecordingDesktop before calling the code under test, then reads back
 * what the desktop saw: the boxes, pumps, cursors, capture target, progress shows and inputs.
 * Answers are queued on the desktop before the call that shows the box or dialog. The code under
 * test never waits on a real timer, because the progress delay and the pump spacing are driven by
 * Advance and Set on the fake clock.
 */
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

namespace {

// Every box kind, answered with each of its buttons and closed by other means.
struct TBoxCase {
  // Passed to SCOPED_TRACE, so a failed expectation names the function whose box misbehaved.
  const char* name;
  // Void functions are wrapped to return 0, bool ones go through AsNumber and int ones pass
  // through, so one loop can compare every kind against plain numbers.
  std::function<int(const std::string&)> ask;  // the box's answer as a number
  TMessageKind kind;
  const char* title;
  // These labels are what Press is given and also what each recorded box must show, in the same
  // order.
  std::vector<std::string> buttons;
  // Holds one entry per button. For example, AskYesNoCancel maps its three buttons to 6, 7 and 2.
  std::vector<int> pressed;  // answer for each button, in order
  // This can differ from every button's answer. AskYesNoResult answers 2 when closed, although its
  // buttons give 6, 7 and 10.
  int closed;                // answer when closed by other means
};

// Maps true to 1 and false to 0, so bool answers can be compared with the int tables.
int AsNumber(bool b) { return b ? 1 : 0; }

// The function-local static is built once, on the first call, and later calls return the same
// vector.
const std::vector<TBoxCase>& BoxCases() {
  static const std::vector<TBoxCase> cases = {
      {"ShowErrorMessage", [](auto& t) { ShowErrorMessage(t); return 0; }, TMessageKind::Error,
       "エラー", {"OK"}, {0}, 0},
      {"ShowInfoMessage", [](auto& t) { ShowInfoMessage(t); return 0; }, TMessageKind::Information,
       "情報", {"OK"}, {0}, 0},
      {"ShowWarningMessage", [](auto& t) { ShowWarningMessage(t); return 0; }, TMessageKind::Warning,
       "警告", {"OK"}, {0}, 0},
      {"ShowNoticeMessage", [](auto& t) { return AsNumber(ShowNoticeMessage(t)); },
       TMessageKind::Confirmation, "確認", {"OK"}, {1}, 1},
      {"AskYesNo", [](auto& t) { return AsNumber(AskYesNo(t)); }, TMessageKind::Confirmation, "確認",
       {"はい(&Y)", "いいえ(&N)"}, {1, 0}, 0},
      {"AskOkCancel", [](auto& t) { return AsNumber(AskOkCancel(t)); }, TMessageKind::Confirmation,
       "確認", {"OK", "キャンセル"}, {1, 0}, 0},
      {"AskYesCancel", [](auto& t) { return AsNumber(AskYesCancel(t)); }, TMessageKind::Confirmation,
       "確認", {"はい(&Y)", "キャンセル"}, {1, 0}, 0},
      {"AskYesNoCancel", [](auto& t) { return AskYesNoCancel(t); }, TMessageKind::Confirmation, "確認",
       {"はい(&Y)", "いいえ(&N)", "キャンセル"}, {6, 7, 2}, 2},
      {"AskYesNoResult", [](auto& t) { return AskYesNoResult(t); }, TMessageKind::Confirmation, "確認",
       {"はい(&Y)", "いいえ(&N)", "すべてはい(&A)"}, {6, 7, 10}, 2},
  };
  return cases;
}

// Each case gets one box per button and one more box that is closed by other means. AskYesNoCancel
// therefore records 3 + 1 = 4 boxes.
TEST(MessageBoxes, EveryKindAnswersForEachButtonAndForClosing) {
  for (const TBoxCase& c : BoxCases()) {
    SCOPED_TRACE(c.name);
    // A fresh desktop for each case keeps the recorded boxes of one case out of the count checked
    // for the next.
    TRecordingDesktop desktop;
    // The loop runs one step past the last button. That extra step is the closing turn.
    for (size_t i = 0; i <= c.buttons.size(); ++i) {
      const bool closing = i == c.buttons.size();
      // The answer is queued before the call, and the desktop gives it to the next box that opens.
      if (closing) desktop.CloseByOtherMeans();
      else desktop.Press(c.buttons[i]);
      // The text holds a newline, and the loop below checks that it reaches the box unchanged.
      const int answer = c.ask("一行目\n二行目");
      // The streamed label names the button, or "closed", that gave the wrong answer.
      EXPECT_EQ(answer, closing ? c.closed : c.pressed[i]) << (closing ? "closed" : c.buttons[i]);
    }
    // ASSERT stops the test on a wrong count, so the per-box checks below never run against a
    // different number of boxes.
    ASSERT_EQ(desktop.boxes().size(), c.buttons.size() + 1);
    for (const TRecordedBox& box : desktop.boxes()) {
      EXPECT_EQ(box.kind, c.kind);
      EXPECT_EQ(box.title, c.title);
      EXPECT_EQ(box.text, "一行目\n二行目");
      EXPECT_EQ(box.buttons, c.buttons);
    }
  }
}

// No TRecordingDesktop is in scope here. Each answer is expected to match the closed column of the
// table: false for the two-button questions, kModalCancel for the three-button ones and true for
// the notice.
TEST(MessageBoxes, WithoutWindowSystemAnswerAsClosed) {
  // No desktop installed: the null desktop.
  EXPECT_FALSE(AskYesNo("x"));
  EXPECT_FALSE(AskOkCancel("x"));
  EXPECT_EQ(AskYesNoCancel("x"), kModalCancel);
  EXPECT_EQ(AskYesNoResult("x"), kModalCancel);
  EXPECT_TRUE(ShowNoticeMessage("x"));
}

// The cursor is set to the hourglass first, to show that the box itself switches to the default
// cursor and pumps exactly once before opening.
TEST(MessageBoxes, PumpAndSetDefaultCursorBeforeTheBox) {
  TRecordingDesktop desktop;
  desktop.screenCursor = kCursorHourGlass;
  std::optional<int> pumpsDuring, cursorDuring;
  // The callback runs while the box is up. If no box ever opens, the optionals stay empty and the
  // comparisons fail instead of passing on default values.
  desktop.DuringNextBox([&] {
    pumpsDuring = desktop.pumps();
    cursorDuring = desktop.screenCursor;
  });
  ShowInfoMessage("x");
  EXPECT_EQ(pumpsDuring, 1);
  EXPECT_EQ(cursorDuring, kCursorDefault);
}

// The start stamp has its lowest bit set, so on an even clock the window is
// due 1001 ms after the title.
constexpr int kShowDelay = 1001;

// Starts a progress and lets a second pass so that the window shows.
void StartVisibleProgress(TFakeClock& clock, bool cancellable) {
  // The title stamps the start time. One kShowDelay later, the next update is the one that shows
  // the window.
  SetProgressTitle("保存", cancellable);
  clock.Advance(kShowDelay);
  UpdateProgress("書き込み中", 10);
  // A failed ASSERT returns only from this helper, not from the calling test.
  ASSERT_TRUE(IsProgressShown());
}

// The box is recorded with the progress hidden, and the progress is shown again afterwards. That
// is two shows in total: the first at the start, the second after the box.
TEST(MessageBoxes, HideAVisibleProgressAndShowItAgain) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  StartVisibleProgress(clock, false);
  ShowErrorMessage("失敗");
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_FALSE(desktop.boxes()[0].progressVisible);
  EXPECT_TRUE(IsProgressShown());
  EXPECT_EQ(desktop.progressShows(), 2);
}

// The progress has been started but not yet shown, so the box must not show it either, and the
// desktop counts no shows.
TEST(MessageBoxes, WithoutVisibleProgressShowNothingElse) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("保存", false);  // running but not yet shown
  ShowErrorMessage("失敗");
  EXPECT_FALSE(ProgressF().Visible());
  EXPECT_EQ(desktop.progressShows(), 0);
}

// The updates happen at 0, 99 and so on up to 891 ms, all before the 1001 ms delay. Ending then
// leaves the window never shown.
TEST(Progress, EndingWithinASecondNeverShowsTheWindow) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("読み込み", false);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(UpdateProgress("", i * 10));
    clock.Advance(99);
  }
  EXPECT_TRUE(IsProgressActive());
  EndProgress(false);
  EXPECT_EQ(desktop.progressShows(), 0);
  EXPECT_FALSE(IsProgressActive());
}

// At 1000 ms the update changes nothing, not even the bar. At 1001 ms the window shows with the
// title, the default label for an empty text, bar 50 and height 120 with no cancel button.
TEST(Progress, ShowsAfterOneSecondWithCaptionLabelAndBar) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("読み込み", false);
  const int barBefore = ProgressF().BarPosition();
  clock.Advance(kShowDelay - 1);
  UpdateProgress("", 40);
  EXPECT_FALSE(ProgressF().Visible());
  EXPECT_EQ(ProgressF().BarPosition(), barBefore) << "bar untouched before the window shows";
  clock.Advance(1);
  EXPECT_FALSE(UpdateProgress("", 50));
  const TProgressF& form = ProgressF();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.Caption(), "読み込み");
  EXPECT_EQ(form.LabelText(), "しばらくお待ち下さい。");
  EXPECT_EQ(form.BarPosition(), 50);
  EXPECT_FALSE(form.CancelVisible());
  EXPECT_EQ(form.Height(), 120);
  EXPECT_EQ(desktop.capture, TCaptureTarget::ProgressWindow);
  // Centred in the work area.
  EXPECT_EQ(form.Left(), 960 - form.Width() / 2);
  EXPECT_EQ(form.Top(), 520 - 60);
  EndProgress(false);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(desktop.capture.has_value());
}

// A negative value skips the one-second delay, and the bar takes its magnitude: -30 shows as 30.
TEST(Progress, NegativeValueShowsAtOnceWithAbsoluteBar) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("書き出し", false);
  UpdateProgress("頁 1", -30);
  EXPECT_TRUE(IsProgressShown());
  EXPECT_EQ(ProgressF().BarPosition(), 30);
  EXPECT_EQ(ProgressF().LabelText(), "頁 1");
}

// Even 5 s later and with a negative value, the window stays hidden while the application is
// inactive, but the bar still moves to 30.
TEST(Progress, InactiveApplicationKeepsTheWindowHidden) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  desktop.active = false;
  SetProgressTitle("書き出し", false);
  clock.Advance(5000);
  UpdateProgress("", -30);
  EXPECT_FALSE(ProgressF().Visible());
  EXPECT_EQ(ProgressF().BarPosition(), 30);
}

// A minimised main form keeps even an immediate, negative-value show from happening.
TEST(Progress, MinimisedMainFormKeepsTheWindowHidden) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  desktop.mainFormMinimized = true;
  SetProgressTitle("書き出し", false);
  UpdateProgress("", -30);
  EXPECT_FALSE(ProgressF().Visible());
}

// The second title at 600 ms does not restart the delay. The window shows 1001 ms after the first
// title, not 1601 ms.
TEST(Progress, RenameKeepsTheFirstStartStamp) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("一", false);
  clock.Advance(600);
  SetProgressTitle("二", false);
  clock.Advance(kShowDelay - 600);
  UpdateProgress("", 1);
  EXPECT_TRUE(ProgressF().Visible()) << "one second from the first title";
  EXPECT_EQ(ProgressF().Caption(), "二");
  SetProgressTitle("三", false);
  EXPECT_EQ(ProgressF().Caption(), "三") << "a visible window takes the new title";
}

// The clock starts 500 ms before a day of 86400000 ms ends. The delay must still be measured
// across the wrap: hidden at 1000 ms elapsed, shown at 1001 ms.
TEST(Progress, RunsAcrossMidnight) {
  TFakeClock clock(86400000 - 500);
  TRecordingDesktop desktop;
  SetProgressTitle("保存", false);
  clock.Advance(kShowDelay - 1);  // 500 ms after midnight
  UpdateProgress("", 1);
  EXPECT_FALSE(ProgressF().Visible());
  clock.Advance(1);
  UpdateProgress("", 1);
  EXPECT_TRUE(ProgressF().Visible());
}

// A cancellable window adds the button, grows the height from 120 to 142 and moves capture to the
// button. After a click, every update returns true until EndProgress, and after the end updates
// return false.
TEST(Progress, CancelIsSeenByTheNextUpdateUntilTheEnd) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  StartVisibleProgress(clock, true);
  const TProgressF& form = ProgressF();
  EXPECT_TRUE(form.CancelVisible());
  EXPECT_TRUE(form.CancelEnabled());
  EXPECT_EQ(form.Height(), 142);
  EXPECT_EQ(desktop.capture, TCaptureTarget::CancelButton);
  EXPECT_FALSE(UpdateProgress("", 20));

  // The click arrives while the update pumps.
  desktop.OnNextPump([] { ProgressF().CancelBtnClick(); });
  EXPECT_TRUE(UpdateProgress("", 30));
  EXPECT_TRUE(UpdateProgress("", 40));
  EndProgress(false);
  EXPECT_FALSE(UpdateProgress("", 40)) << "no progress, no window: no request";

  SetProgressTitle("次", true);
  // The value -1 shows the window at once, so the button's state can be checked without advancing
  // the clock.
  UpdateProgress("", -1);
  EXPECT_TRUE(form.CancelEnabled()) << "a new cancellable progress offers the button again";
  EXPECT_FALSE(UpdateProgress("", 2));
}

// While blocked, even a negative value after 5 s neither shows the window nor pumps, and the
// update returns false. The bar and the label are still set.
TEST(Progress, BlockedPumpNeverShowsAndAnswersFalse) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("保存", true);
  BlockMessagePump();
  clock.Advance(5000);
  const int pumps = desktop.pumps();
  EXPECT_FALSE(UpdateProgress("途中", -50));
  EXPECT_FALSE(ProgressF().Visible());
  EXPECT_EQ(ProgressF().BarPosition(), 50);
  EXPECT_EQ(ProgressF().LabelText(), "途中");
  EXPECT_EQ(desktop.pumps(), pumps);
  // UnblockMessagePump returns the count left after it, here 0 from the single block.
  EXPECT_EQ(UnblockMessagePump(), 0);
}

// The first no-pump update repaints. The one at 200 ms does not, but it still changes the label,
// and the one at 201 ms repaints again. No update pumps.
TEST(Progress, NoPumpUpdateRepaintsAtMostEvery200ms) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("保存", false);
  UpdateProgressNoPump("a", 1);
  EXPECT_EQ(desktop.progressRepaints(), 1);
  clock.Advance(200);
  UpdateProgressNoPump("b", 2);
  EXPECT_EQ(desktop.progressRepaints(), 1);
  EXPECT_EQ(ProgressF().LabelText(), "b");
  clock.Advance(1);
  UpdateProgressNoPump("b", 3);
  EXPECT_EQ(desktop.progressRepaints(), 2);
  EXPECT_EQ(desktop.pumps(), 1) << "only the title pumped";
}

// The main form is neither active nor enabled at the end. EndProgress(true) enables it once and
// shows it once, and leaves the restore count at 0.
TEST(Progress, EndWithReshowEnablesAndShowsTheMainForm) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  desktop.activeForm = TActiveForm::Other;
  StartVisibleProgress(clock, false);
  desktop.mainFormDisabled = true;
  EndProgress(true);
  EXPECT_EQ(desktop.mainFormEnables, 1);
  EXPECT_EQ(desktop.mainFormShows, 1);
  EXPECT_EQ(ProgressRestoreCount(), 0);
}

// The same setup as the test above, but ending with false must neither enable nor show the main
// form.
TEST(Progress, EndWithoutReshowLeavesTheMainFormAlone) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  desktop.activeForm = TActiveForm::Other;
  StartVisibleProgress(clock, false);
  desktop.mainFormDisabled = true;
  EndProgress(false);
  EXPECT_EQ(desktop.mainFormEnables, 0);
  EXPECT_EQ(desktop.mainFormShows, 0);
}

// An empty title ends the progress. The attempt to show the main form is made once, and its
// failure does not reach the test.
TEST(Progress, FailingToShowTheMainFormIsSwallowed) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  desktop.showMainFormFails = true;
  StartVisibleProgress(clock, false);  // the main form was active
  SetProgressTitle("", false);
  EXPECT_EQ(desktop.mainFormShows, 1);
  EXPECT_FALSE(IsProgressActive());
}

// Each block adds one to the guard and each unblock takes one away, stopping at 0 and returning
// the count. Pumps happen only at 0: the second pump comes only after 2 blocks, 2 unblocks and an
// extra unblock that stays at 0.
TEST(MessagePump, GuardStopsPumpingAndNeverGoesBelowZero) {
  TRecordingDesktop desktop;
  ProcessMessagesGuarded();
  EXPECT_EQ(desktop.pumps(), 1);
  BlockMessagePump();
  BlockMessagePump();
  ProcessMessagesGuarded();
  EXPECT_EQ(desktop.pumps(), 1);
  EXPECT_EQ(UnblockMessagePump(), 1);
  ProcessMessagesGuarded();
  EXPECT_EQ(desktop.pumps(), 1);
  EXPECT_EQ(UnblockMessagePump(), 0);
  EXPECT_EQ(UnblockMessagePump(), 0);
  ProcessMessagesGuarded();
  EXPECT_EQ(desktop.pumps(), 2);
  BlockMessagePump();
  ResetMessagePumpGuard();
  EXPECT_EQ(MessagePumpGuardCount(), 0);
}

// The inner call happens while the guard is 1, so it must not pump again. The empty handler
// replaces this one, so a wrongful second pump would not re-enter it.
TEST(MessagePump, HandlerInsideThePumpDoesNotPumpAgain) {
  TRecordingDesktop desktop;
  desktop.OnNextPump([&] {
    desktop.OnNextPump([] {});
    ProcessMessagesGuarded();
    EXPECT_EQ(MessagePumpGuardCount(), 1);
  });
  ProcessMessagesGuarded();
  EXPECT_EQ(desktop.pumps(), 1);
  EXPECT_EQ(MessagePumpGuardCount(), 0);
}

// The first call pumps. Calls at +0 and +9 ms do not, and a call at +10 ms does. While another
// form is active, a call does not pump even after 10 ms.
TEST(MessagePump, BusyLoopPumpsAtMostEvery10msAndOnlyForTheMainWindow) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  PumpDuringBusyLoop();
  const int first = desktop.pumps();
  PumpDuringBusyLoop();
  clock.Advance(9);
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.pumps(), first);
  clock.Advance(1);
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.pumps(), first + 1);
  desktop.activeForm = TActiveForm::Other;
  clock.Advance(10);
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.pumps(), first + 1);
  // A clock set back counts as a long time.
  desktop.activeForm = TActiveForm::Main;
  clock.Set(clock.Now() - 5);
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.pumps(), first + 2);
}

// The event turn at 1000 ms starts the 10 ms span again. A call 9 ms later does not pump, and one
// 10 ms later does.
TEST(MessagePump, AnEventJustHandedOverStartsTheBusyLoopsTenMillisecondsAfresh) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  clock.Advance(1000);
  NoteEventLoopTurn();
  const int before = desktop.pumps();
  clock.Advance(9);
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.pumps(), before) << "pumped within the event's first 10 ms";
  clock.Advance(1);
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.pumps(), before + 1) << "a long busy loop pumps as before";
}

// The control's earlier cursor is saved by the outer call. Inner calls keep the hourglass, the
// last balanced call restores the saved cursor on both the control and the screen and releases
// capture, and an extra call changes no cursor.
TEST(BusyCursor, NestingKeepsTheCursorAndRestoresTheFirstSaved) {
  TRecordingDesktop desktop;
  desktop.controlCursors[nullptr] = 1006;
  SetBusyCursor(nullptr, true);
  EXPECT_EQ(desktop.screenCursor, kCursorHourGlass);
  EXPECT_EQ(desktop.capture, TCaptureTarget::Control);
  SetBusyCursor(nullptr, true);
  SetBusyCursor(nullptr, false);
  EXPECT_EQ(desktop.screenCursor, kCursorHourGlass);
  EXPECT_EQ(desktop.controlCursors[nullptr], kCursorHourGlass);
  SetBusyCursor(nullptr, false);
  EXPECT_EQ(desktop.screenCursor, 1006);
  EXPECT_EQ(desktop.controlCursors[nullptr], 1006);
  EXPECT_FALSE(desktop.capture.has_value());
  const size_t changes = desktop.screenCursors.size();
  SetBusyCursor(nullptr, false);  // unbalanced: harmless
  EXPECT_EQ(desktop.screenCursors.size(), changes);
}

// With a cancellable progress shown, the busy cursor is kCursorAppStart and capture stays on the
// cancel button, so a click can still reach it.
TEST(BusyCursor, CancellableProgressKeepsTheButtonClickable) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  StartVisibleProgress(clock, true);
  SetBusyCursor(nullptr, true);
  EXPECT_EQ(desktop.screenCursor, kCursorAppStart);
  EXPECT_EQ(desktop.capture, TCaptureTarget::CancelButton);
  SetBusyCursor(nullptr, false);
  EXPECT_EQ(desktop.screenCursor, kCursorDefault);
}

// The two pointers are built from small integers and are used only as distinct values to compare.
// Each call sets the current window for the length of its callback, returns the callback's result
// and restores the outer window afterwards, ending at nullptr.
TEST(ModalTracked, NestedFormsRestoreTheOuterWindow) {
  auto* outer = reinterpret_cast<TDesktopControl*>(0x10);
  auto* inner = reinterpret_cast<TDesktopControl*>(0x20);
  const int result = ShowModalTracked(outer, [&] {
    EXPECT_EQ(CurrentModalWindow(), outer);
    EXPECT_EQ(ShowModalTracked(inner, [&] {
      EXPECT_EQ(CurrentModalWindow(), inner);
      return kModalCancel;
    }), kModalCancel);
    EXPECT_EQ(CurrentModalWindow(), outer);
    return kModalOk;
  });
  EXPECT_EQ(result, kModalOk);
  EXPECT_EQ(CurrentModalWindow(), nullptr);
}

// Kinds 0 to 3 each pick their own prompt, and -1 gets the same prompt as 3. The caption and the
// initial value reach the dialog as given.
TEST(InputTextDialog, PromptByKind) {
  TRecordingDesktop desktop;
  for (int kind : {0, 1, 2, 3, -1}) InputTextDialog("名前", "p1", kind);
  ASSERT_EQ(desktop.inputs().size(), 5u);
  EXPECT_EQ(desktop.inputs()[0].prompt, "新しいﾍﾟｰｼﾞ名を入力してOKﾎﾞﾀﾝを押して下さい。");
  EXPECT_EQ(desktop.inputs()[1].prompt, "新しい部品名を入力してOKﾎﾞﾀﾝを押して下さい。");
  EXPECT_EQ(desktop.inputs()[2].prompt, "名前を変更または確認してOKﾎﾞﾀﾝを押して下さい。");
  EXPECT_EQ(desktop.inputs()[3].prompt, "新しい値を入力してOKﾎﾞﾀﾝを押して下さい。");
  EXPECT_EQ(desktop.inputs()[4].prompt, "新しい値を入力してOKﾎﾞﾀﾝを押して下さい。");
  EXPECT_EQ(desktop.inputs()[0].caption, "名前");
  EXPECT_EQ(desktop.inputs()[0].initialValue, "p1");
}

// For kind 2, an answer not confirmed with OK comes back with a leading "\r", whether from Cancel,
// which keeps the initial text, or from Enter in the edit. Kind 0 never adds the mark.
TEST(InputTextDialog, RenameMarksAnUnconfirmedAnswer) {
  TRecordingDesktop desktop;
  desktop.AnswerInput("p1", false);  // Cancel keeps the initial text
  EXPECT_EQ(InputTextDialog("c", "p1", 2), "\rp1");
  desktop.AnswerInput("新名", false);  // Enter in the edit
  EXPECT_EQ(InputTextDialog("c", "p1", 2), "\r新名");
  desktop.AnswerInput("新名", true);
  EXPECT_EQ(InputTextDialog("c", "p1", 2), "新名");
  desktop.AnswerInput("頁", false);
  EXPECT_EQ(InputTextDialog("c", "p1", 0), "頁");
}

// Kind 1 cleans the answer as a part name. "a.b c" gives "abc" and one warning box, while "12"
// gives "_12" and no new box.
TEST(InputTextDialog, PartNameLosesForbiddenCharactersWithAWarning) {
  TRecordingDesktop desktop;
  desktop.AnswerInput("a.b c", true);
  EXPECT_EQ(InputTextDialog("c", "p1", 1), "abc");
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].title, "警告");
  desktop.AnswerInput("12", true);
  EXPECT_EQ(InputTextDialog("c", "p1", 1), "_12");
  EXPECT_EQ(desktop.boxes().size(), 1u);
}

}  // namespace
