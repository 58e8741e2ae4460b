// Sending a board: the attachment in the mail folder and its hand-off to
// the desktop's mail client on the mail thread.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdlib>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "app/PageBackdrop.h"
#include "core/ImgFiles.h"
#include "net/Net.h"
#include "parts/FramePixels.h"
#include "parts/ImageObjData.h"
#include "platform/Shell.h"
#include "storage/VFile.h"
#include "support/WaitUntil.h"
#include "ui/panels/SendBoard.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the desktop shell: every path it is asked to open is kept in call order, and each
// call answers with Result, so a test can show that nothing was opened, or exactly the confirmed
// target.
class TRecordingShell final : public TShell {
 public:
  // The second argument is not used; only the file is recorded.
  TShellResult Open(const std::string& file, const std::string&) override {
    Opened.push_back(file);
    return Result;
  }
  std::vector<std::string> Opened;
  TShellResult Result = TShellResult::Opened;
};

// Takes the mail in place of the desktop's mail client.
class TRecordingMailWay final : public TMailHandOff {
 public:
  // Keeps only the last hand-off's fields and message, and writes Status into the out parameter so
  // a test can set the exit code that a failure message reports.
  TMailResult HandOff(const TMailFields& fields, const std::string& message, int& status) override {
    Fields = fields;
    Message = message;
    status = Status;
    return Result;
  }
  TMailFields Fields;
  std::string Message;
  TMailResult Result = TMailResult::HandedOver;
  int Status = 0;
};

// Each test gets a 200 x 150 board named "Lesson", a fixed time stamp, and recorders for the shell
// and the mail client, so every file name, subject and hand-off can be checked exactly.
class SendBoardTest : public AppTest {
 protected:
  SendBoardTest() {
    board = Board(200, 150);
    board->Name = "Lesson";
    // The window is laid out again for the new board before anything is sent.
    main.FormResize();
    // The shell recorder lives in the fixture, so the destructor must uninstall it; otherwise a
    // later test would reach a destroyed object.
    InstallShell(&shell);
    // Attachments are written into this folder, and a missing folder makes the save fail (see the
    // last test), so it is made first.
    fs::create_directories(mailFolder);
    request.Engine = &dm;
    request.Board = board;
    request.MailFolder = mailFolder;
    // The subject and the attachment name are both built from this stamp, which is why the tests
    // can expect fixed strings.
    request.Stamp = {2024, 1, 2, 3, 4, 5};
    request.MailWay = &way;
    // File type 0 gives the ".jpeg" attachments that most tests expect.
    dm.MailFileType = 0;
  }
  // The mail thread has ended and the sharing form has told what it found.
  void WaitForMail() {
    // all_of is true on an empty list, so the wait ends at once when no mail thread was started.
    ASSERT_TRUE(WaitUntil([&] {
      return std::all_of(net.MailThreads.begin(), net.MailThreads.end(), [](const auto& m) { return m->Ended(); });
    }));
    // Ended threads are collected here. The list must be empty afterwards, and failure messages
    // appear only after this step.
    net.StepTransfers();
    EXPECT_TRUE(net.MailThreads.empty());
  }
  ~SendBoardTest() override { InstallShell(nullptr); }

  TProgramHosts hosts;
  TRecordingShell shell;
  TRecordingMailWay way;
  // SendBoard starts its mail threads here, and WaitForMail reads them.
  TNetF net;
  TObj* board = nullptr;
  std::string mailFolder = folder.File("mail");
  TSendRequest request;
};

// SendBoard returns as soon as the mail thread starts; the recorded fields are only complete after
// WaitForMail.
TEST_F(SendBoardTest, TheMailClientGetsTheRecipientSubjectNoteAndAttachment) {
  dm.MailTo = "teacher@example.org";
  dm.MailText = "Homework";
  ASSERT_TRUE(SendBoard(request));
  WaitForMail();
  EXPECT_EQ(way.Fields.Recipient, "teacher@example.org");
  // The subject is "[Board]", the board name and the full stamp. The attachment name is the board
  // name, then the stamp without its year in the form MMDD_hhmmss.
  EXPECT_EQ(way.Fields.Subject, "[Board] Lesson 2024/01/02 03:04:05");
  EXPECT_NE(way.Fields.Note.find("Homework"), std::string::npos);
  EXPECT_EQ(way.Fields.AttachmentPath, mailFolder + "/Lesson 0102_030405.jpeg");
  EXPECT_TRUE(fs::exists(way.Fields.AttachmentPath));
  // rfind with position 0 is a starts-with check: the message opens with the To and Subject
  // headers, each ended by CRLF.
  EXPECT_EQ(way.Message.rfind("To: teacher@example.org\r\nSubject: [Board] Lesson 2024/01/02 03:04:05\r\n", 0), 0u);
  EXPECT_NE(way.Message.find("filename=\"Lesson 0102_030405.jpeg\""), std::string::npos);
  // A real address goes through the mail hand-off, never through the shell.
  EXPECT_TRUE(shell.Opened.empty());
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(SendBoardTest, TheAttachmentOfACameraPageKeepsTheCamerasPicture) {
  // The page is given background kind 3, with no picture of its own; the loop below shows that the
  // mailed picture takes the camera's colour only when a camera part is set.
  board->SetPageBackground(3, nullptr);
  TObj camera(nullptr, "Camera", kKindImage, -1);
  camera.Width = 40;
  camera.Height = 30;
  // The frame's low byte, 0xC0, is what the check on the mailed middle pixel looks for.
  StoreSolidFrame(&camera, 0, 0xFF3060C0u);
  for (const bool withCamera : {false, true}) {
    SCOPED_TRACE(withCamera);
    main.Backdrop().SetBoardCameraPart(withCamera ? &camera : nullptr);
    // The attachment is written at once, without the mail thread; an empty path means the save
    // failed.
    const std::string path = MakeMailAttachment(request);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(main.Backdrop().PageHasBackdropPictures(-1, false), withCamera);
    // The picture mailed shows the camera's in the middle of the board.
    TImg mailed(1, 1);
    ASSERT_TRUE(LoadJpegFileWithMask(mailed, path, false));
    const std::uint32_t middle = GetImagePixel(mailed, mailed.Bounds.left + mailed.Width / 2,
                                               mailed.Bounds.top + mailed.Height / 2);
    // A tolerance of 8 allows for JPEG loss. Without the camera, the middle pixel's low byte must
    // be far from 0xC0.
    EXPECT_EQ(std::abs(static_cast<int>(middle & 0xFF) - 0xC0) < 8, withCamera) << std::hex << middle;
  }
  // The camera part is a local object, so the backdrop must not keep pointing at it after the
  // test.
  main.Backdrop().SetBoardCameraPart(nullptr);
}

// The GIF kinds are written by the image export with the board's own
// choices: the animated one plays the pages, the still one shows the current
// page, and the transparency box decides whether the empty half shows
// through.
TEST_F(SendBoardTest, GifAttachmentsAreGifsOfTheKindAndTransparencyAsked) {
  // A board of two pictures as pages.
  board = request.Board = Board(200, 150);
  main.FormResize();
  // A second page is added, so an animated GIF has at least two pages to play.
  board->InsertPage(1, "", -1);
  auto* pictures = board->GetTypeData<TImageObjData>();
  for (int page = 0; page < 2; ++page) {
    // The left half coloured, the right half empty.
    TImg image(200, 150);
    image.Fill(0);
    // Left half: opaque red on page 0, opaque blue on page 1. Right half: left at 0 by the Fill,
    // so it is empty.
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 100; ++x) image.Pixels[y * 200 + x] = page == 0 ? 0xFFFF0000u : 0xFF0000FFu;
    pictures->SetFrameImage(page, &image, nullptr);
    board->SetPageTime(page, 500);
  }
  dm.ExportFps = 10;
  dm.ExportLoopCount = 0;
  const struct {
    int kind;
    bool transparent;
    bool animated;
  } cases[] = {{3, false, true}, {3, true, true}, {4, false, false}, {4, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.transparent ? " transparent" : " opaque"));
    dm.MailFileType = c.kind;
    dm.MailGifTransparent = c.transparent;
    const std::string path = MakeMailAttachment(request);
    ASSERT_EQ(fs::path(path).extension(), ".gif");
    int error = 0;
    // DGifSlurp reads every frame into SavedImages, and DGifCloseFile at the end of each case
    // frees it.
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 200);
    EXPECT_EQ(gif->SHeight, 150);
    if (c.animated)
      EXPECT_GE(gif->ImageCount, 2);
    else
      EXPECT_EQ(gif->ImageCount, 1);
    const SavedImage& first = gif->SavedImages[0];
    ASSERT_EQ(first.ImageDesc.Width, 200);
    ASSERT_EQ(first.ImageDesc.Height, 150);
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, 0, &control);
    // A frame's own colour map is used when it has one; otherwise the file's global map.
    const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_NE(map, nullptr);
    // The pixel at row 75, column 50 lies in the coloured half, and column 150 lies in the empty
    // half; RasterBits is row-major with a width of 200.
    const int coloured = first.RasterBits[75 * 200 + 50];
    const int empty = first.RasterBits[75 * 200 + 150];
    ASSERT_LT(coloured, map->ColorCount);
    ASSERT_LT(empty, map->ColorCount);
    // A strong red with little blue means the first frame shows page 0's colour.
    EXPECT_GT(map->Colors[coloured].Red, 200);
    EXPECT_LT(map->Colors[coloured].Blue, 50);
    // The coloured index must never be the transparent one, in either mode.
    EXPECT_NE(control.TransparentColor, coloured);
    if (c.transparent) {
      EXPECT_EQ(control.TransparentColor, empty);
    } else {
      EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
      // When opaque, the empty half still needs an index of its own, distinct from the colour.
      EXPECT_NE(empty, coloured);
    }
    DGifCloseFile(gif, &error);
  }
  EXPECT_TRUE(desktop.boxes().empty());
}

// Both sends share one stamp. The second file gets a "_1" suffix instead of overwriting the first,
// and both files remain.
TEST_F(SendBoardTest, ASecondSendInTheSameSecondKeepsTheFirstAttachment) {
  const std::string first = MakeMailAttachment(request);
  const std::string second = MakeMailAttachment(request);
  EXPECT_EQ(fs::path(first).filename(), "Lesson 0102_030405.jpeg");
  EXPECT_EQ(fs::path(second).filename(), "Lesson 0102_030405_1.jpeg");
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

// The board's name came with its file: the attachment named after it stays
// in the mail folder, where the mail folder's clean-up finds it.
TEST_F(SendBoardTest, AHostileBoardNameKeepsTheAttachmentInTheMailFolder) {
  // "../escape" comes out as "_escape", so the name cannot climb out of the mail folder.
  board->Name = "../escape";
  dm.MailTo = "teacher@example.org";
  ASSERT_TRUE(SendBoard(request));
  WaitForMail();
  EXPECT_EQ(way.Fields.AttachmentPath, mailFolder + "/_escape 0102_030405.jpeg");
  EXPECT_TRUE(fs::exists(way.Fields.AttachmentPath));
  // Every ".jpeg" file anywhere under the fixture's folder must sit directly in the mail folder.
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path)) {
    if (entry.path().extension() != ".jpeg") continue;
    EXPECT_EQ(entry.path().parent_path(), fs::path(mailFolder));
  }
}

TEST_F(SendBoardTest, AnEmptyRecipientLeavesItToTheMailClient) {
  // A recipient of blanks only is sent as empty; the hand-off still happens with its attachment.
  dm.MailTo = "  ";
  ASSERT_TRUE(SendBoard(request));
  WaitForMail();
  EXPECT_EQ(way.Fields.Recipient, "");
  EXPECT_FALSE(way.Fields.AttachmentPath.empty());
}

TEST_F(SendBoardTest, ARecipientThatIsNoAddressIsOpenedOnlyAfterAsking) {
  // Text that is no address is opened by the shell, but only after a message box is answered.
  dm.MailTo = "https://mail.example.org/compose";
  // The pressed answer is queued for the next message box: Cancel makes SendBoard return false
  // before anything is opened.
  desktop.Press("キャンセル");
  EXPECT_FALSE(SendBoard(request));
  EXPECT_TRUE(shell.Opened.empty());
  desktop.Press("はい(&Y)");
  EXPECT_TRUE(SendBoard(request));
  EXPECT_EQ(shell.Opened, std::vector<std::string>{"https://mail.example.org/compose"});
  // One box for each of the two calls.
  EXPECT_EQ(desktop.boxes().size(), 2u);
}

// A hand-off that fails is told once the mail thread has ended, with where
// the attachment is.
TEST_F(SendBoardTest, AFailedHandOffIsTold) {
  dm.MailTo = "teacher@example.org";
  // Only the client-failure text reports the exit code, here the 4 set through Status.
  const std::vector<std::pair<TMailResult, std::string>> cases = {
      {TMailResult::NoMailClient, "メールソフトが見つかりません。"},
      {TMailResult::ClientFailed, "メールソフトの起動に失敗しました。(終了コード 4)"},
  };
  for (const auto& [result, text] : cases) {
    way.Result = result;
    way.Status = 4;
    // Boxes pile up across the cases, so each case counts from its own start.
    const std::size_t before = desktop.boxes().size();
    ASSERT_TRUE(SendBoard(request));
    WaitForMail();
    ASSERT_EQ(desktop.boxes().size(), before + 1);
    // The message starts with the case's text and also names the saved attachment's path.
    EXPECT_EQ(desktop.boxes().back().text.rfind(text, 0), 0u) << desktop.boxes().back().text;
    EXPECT_NE(desktop.boxes().back().text.find(way.Fields.AttachmentPath), std::string::npos);
  }
}

TEST_F(SendBoardTest, TheBoardsOwnAddressesAndQualityAreBackAfterTheSave) {
  dm.MailTo = "teacher@example.org";
  dm.MailReplyTo = "class@example.org";
  dm.JpegQualityStep = 3;
  // This copies only the BoardConfig part of the engine, to compare it after the save.
  const BoardConfig before = dm;
  ASSERT_FALSE(MakeMailAttachment(request).empty());
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
  // Also when the save fails.
  request.MailFolder = folder.File("no/such/folder");
  EXPECT_TRUE(MakeMailAttachment(request).empty());
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
}

}  // namespace
