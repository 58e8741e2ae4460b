// The desktop services as the null desktop answers them and as tests answer
// them through the recording desktop.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/Img.h"
#include "platform/Desktop.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/Panel.h"

namespace {

// The field's initial value shows whether a run of the panel changed it.
class TNamePanel : public TPanel {
 public:
  std::string Name = "初期値";
};

// A second panel class, used to make a queued answer meet the wrong class.
class TOtherPanel : public TPanel {};

TEST(NullDesktop, CancelsDialogsAndHasNoClipboardButtonsOrScreen) {
  TNullDesktop desktop;
  TFileDialogRequest request;
  request.filterIndex = 3;
  // The null desktop never accepts a dialog and returns the request's filter index (3) unchanged.
  const TFileDialogAnswer answer = desktop.RunFileDialog(request);
  EXPECT_FALSE(answer.accepted);
  EXPECT_TRUE(answer.paths.empty());
  EXPECT_EQ(answer.filterIndex, 3);
  TNamePanel panel;
  EXPECT_EQ(desktop.RunPanel(panel), kModalCancel);
  EXPECT_EQ(panel.Name, "初期値");
  TImg picture(4, 4);
  // A write is dropped, and a failed read leaves the caller's buffer untouched.
  desktop.WriteClipboard({{{"text/plain", "a"}}, &picture});
  EXPECT_TRUE(desktop.ClipboardFormats().empty());
  std::string bytes = "kept";
  EXPECT_FALSE(desktop.ReadClipboard("text/plain", bytes));
  EXPECT_EQ(bytes, "kept");
  EXPECT_EQ(desktop.ReadClipboardImage(picture), TClipboardPicture::None);
  EXPECT_EQ(desktop.MouseButtons(), TMouseButtons{});
  const TScreenGrab grab = desktop.GrabScreen({0, 0, 10, 10}, picture);
  EXPECT_FALSE(grab.ok);
  EXPECT_EQ(grab.failure, kNoScreenToGrab);
}

// The recording desktop answers through CurrentDesktop(). The one queued answer serves the first
// dialog with filter index 2. The second finds nothing queued, so it is cancelled and returns the
// request's own index, 1.
TEST(RecordingDesktop, AnswersFileDialogsInOrderThenCancels) {
  TRecordingDesktop desktop;
  desktop.AnswerFiles({"/tmp/a.jpeg", "/tmp/b.png"}, 2);
  TFileDialogRequest request{TFileDialogKind::Open, "開く", "JPEG|*.jpeg|PNG|*.png", 1, ".jpeg", "/tmp", "", true};
  const TFileDialogAnswer first = CurrentDesktop().RunFileDialog(request);
  EXPECT_TRUE(first.accepted);
  EXPECT_EQ(first.paths, (std::vector<std::string>{"/tmp/a.jpeg", "/tmp/b.png"}));
  EXPECT_EQ(first.filterIndex, 2);
  request.kind = TFileDialogKind::Save;
  request.title = "保存";
  const TFileDialogAnswer second = CurrentDesktop().RunFileDialog(request);
  EXPECT_FALSE(second.accepted);
  EXPECT_EQ(second.filterIndex, 1);
  ASSERT_EQ(desktop.fileDialogs().size(), 2u);
  EXPECT_EQ(desktop.fileDialogs()[0].title, "開く");
  EXPECT_TRUE(desktop.fileDialogs()[0].multiple);
  EXPECT_EQ(desktop.fileDialogs()[1].kind, TFileDialogKind::Save);
}

TEST(RecordingDesktop, PanelAnswerEditsThePanelAndGivesTheResult) {
  TRecordingDesktop desktop;
  // The queued answer receives the shown panel itself, and its return value becomes the result of
  // ShowModal.
  desktop.AnswerPanel<TNamePanel>([](TNamePanel& panel) {
    EXPECT_EQ(panel.Name, "初期値");
    panel.Name = "変更";
    return kModalOk;
  });
  TNamePanel panel;
  EXPECT_EQ(panel.ShowModal(), kModalOk);
  EXPECT_EQ(panel.Name, "変更");
  // Nothing queued: cancelled, the panel untouched.
  EXPECT_EQ(panel.ShowModal(), kModalCancel);
  EXPECT_EQ(panel.Name, "変更");
  // Both shows are recorded, including the cancelled one, each by the panel's type.
  ASSERT_EQ(desktop.panels().size(), 2u);
  EXPECT_EQ(desktop.panels()[0], typeid(TNamePanel));
}

// An answer queued for TNamePanel meets a TOtherPanel. That raises a nonfatal failure whose
// message contains "a panel answer for", and the show returns cancel.
TEST(RecordingDesktop, PanelAnswerForAnotherClassFailsTheTest) {
  TRecordingDesktop desktop;
  desktop.AnswerPanel<TNamePanel>([](TNamePanel& panel) { return kModalOk; });
  TOtherPanel other;
  int result = kModalNone;
  EXPECT_NONFATAL_FAILURE(result = other.ShowModal(), "a panel answer for");
  EXPECT_EQ(result, kModalCancel);
}

TEST(RecordingDesktop, ClipboardKeepsWhatWasWrittenLast) {
  TRecordingDesktop desktop;
  TImg picture(2, 1);
  picture.Pixels[0] = 0xFF112233;
  picture.Pixels[1] = 0x80445566;
  desktop.WriteClipboard({{{"text/plain", "old"}}, nullptr});
  desktop.WriteClipboard({{{"text/plain", "板書"}, {"text/rtf", "{\\rtf1 x}"}}, &picture});
  // The second write replaces the first entirely. The formats are listed in the order written,
  // followed by the image type.
  EXPECT_EQ(desktop.ClipboardFormats(), (std::vector<std::string>{"text/plain", "text/rtf", kClipboardImageType}));
  std::string text;
  EXPECT_TRUE(desktop.ReadClipboard("text/plain", text));
  EXPECT_EQ(text, "板書");
  EXPECT_FALSE(desktop.ReadClipboard("text/uri-list", text));
  TImg read(1, 1);
  // Reading the image resizes the 1x1 target to 2x1 and keeps the 0x80 alpha of the second pixel.
  ASSERT_EQ(desktop.ReadClipboardImage(read), TClipboardPicture::Read);
  ASSERT_EQ(read.Width, 2);
  ASSERT_EQ(read.Height, 1);
  EXPECT_EQ(read.Pixels[0], 0xFF112233u);
  EXPECT_EQ(read.Pixels[1], 0x80445566u);
  EXPECT_EQ(desktop.clipboardWrites, 2);
  // An image read is logged as "image" alongside the text formats requested.
  EXPECT_EQ(desktop.clipboardReads, (std::vector<std::string>{"text/plain", "text/uri-list", "image"}));
}

// The pressed-since flag is reported once, so the second reading shows {true, false}.
TEST(RecordingDesktop, PressedSinceIsToldOnce) {
  TRecordingDesktop desktop;
  desktop.mouseButtons.left = {true, true};
  EXPECT_EQ(CurrentDesktop().MouseButtons().left, (TMouseButtonState{true, true}));
  EXPECT_EQ(CurrentDesktop().MouseButtons().left, (TMouseButtonState{true, false}));
  EXPECT_EQ(desktop.mouseButtonReadings, 2);
}

TEST(RecordingDesktop, GrabsCopyTheScreenPictureAndFailWithoutOne) {
  TRecordingDesktop desktop;
  TImg grabbed(1, 1);
  // With no screen picture, the grab fails with the configured text.
  desktop.grabFailure = "画面を取り込めません。";
  const TScreenGrab failed = CurrentDesktop().GrabScreen({0, 0, 2, 2}, grabbed);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.failure, "画面を取り込めません。");
  desktop.screen = std::make_unique<TImg>(3, 2);
  // The six screen pixels carry 0x100 times one to six in their green byte.
  for (int i = 0; i < 6; ++i) desktop.screen->Pixels[i] = 0xFF000000u | (0x100u * (i + 1));
  // The rectangle {1,1,4,3} yields a 3x2 picture. Screen pixels (1,1) and (2,1) sit at indices 4
  // and 5, which gives 0x500 and 0x600.
  ASSERT_TRUE(CurrentDesktop().GrabScreen({1, 1, 4, 3}, grabbed).ok);
  ASSERT_EQ(grabbed.Width, 3);
  ASSERT_EQ(grabbed.Height, 2);
  // Screen pixels (1, 1) and (2, 1), then off the screen: opaque black.
  const uint32_t expected[] = {0xFF000500u, 0xFF000600u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(grabbed.Pixels[i], expected[i]) << i;
  // Both grabs are logged, the failed one included.
  EXPECT_EQ(desktop.grabs, (std::vector<TDesktopRect>{{0, 0, 2, 2}, {1, 1, 4, 3}}));
}

}  // namespace
