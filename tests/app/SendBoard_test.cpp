// Sending a board: the attachment in the mail folder and its hand-off to
// the desktop through a mailto: URL that no text can break.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "platform/Shell.h"
#include "storage/VFile.h"
#include "ui/panels/SendBoard.h"

namespace {

namespace fs = std::filesystem;

class TRecordingShell final : public TShell {
 public:
  TShellResult Open(const std::string& file, const std::string&) override {
    Opened.push_back(file);
    return Result;
  }
  std::vector<std::string> Opened;
  TShellResult Result = TShellResult::Opened;
};

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The fields of a mailto: URL as a mail program reads them.
std::map<std::string, std::string> Fields(const std::string& url) {
  std::map<std::string, std::string> fields;
  const std::size_t question = url.find('?');
  fields["to"] = PercentDecode(url.substr(7, question - 7));
  std::size_t at = question + 1;
  while (at <= url.size()) {
    const std::size_t end = std::min(url.find('&', at), url.size());
    const std::string pair = url.substr(at, end - at);
    const std::size_t equals = pair.find('=');
    fields[pair.substr(0, equals)] = PercentDecode(pair.substr(equals + 1));
    at = end + 1;
  }
  return fields;
}

class SendBoardTest : public AppTest {
 protected:
  SendBoardTest() {
    board = Board(200, 150);
    board->Name = "Lesson";
    main.FormResize();
    InstallShell(&shell);
    fs::create_directories(mailFolder);
    request.Engine = &dm;
    request.Board = board;
    request.MailFolder = mailFolder;
    request.Stamp = {2024, 1, 2, 3, 4, 5};
    dm.MailFileType = 0;
  }
  ~SendBoardTest() override { InstallShell(nullptr); }

  TProgramHosts hosts;
  TRecordingShell shell;
  TObj* board = nullptr;
  std::string mailFolder = folder.File("mail");
  TSendRequest request;
};

TEST(MailtoUrl, SubjectAndBodyComeBackWhateverTheyHold) {
  const std::string subject = "[Board] 算数 & 理科 2024/01/02 03:04:05?x=1";
  const std::string body = "\r\n1 + 1 = 2 & more\r\n&cc=evil@example.org\n100%";
  const std::string url = MailtoUrl("a@example.org", subject, body);
  // One of each field, and nothing raw that ends one.
  EXPECT_EQ(url.find(' '), std::string::npos);
  EXPECT_EQ(url.find('\n'), std::string::npos);
  std::map<std::string, std::string> fields = Fields(url);
  EXPECT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields["to"], "a@example.org");
  EXPECT_EQ(fields["subject"], subject);
  EXPECT_EQ(fields["body"], body);
  EXPECT_EQ(url.substr(0, 22), "mailto:a@example.org?s");
}

TEST_F(SendBoardTest, TheSubjectNamesTheBoardAndTheTime) {
  dm.MailTo = "teacher@example.org";
  ASSERT_TRUE(SendBoard(request));
  ASSERT_EQ(shell.Opened.size(), 2u);
  EXPECT_EQ(Fields(shell.Opened[0])["subject"], "[Board] Lesson 2024/01/02 03:04:05");
  EXPECT_EQ(Fields(shell.Opened[0])["to"], "teacher@example.org");
  // The attachment's folder is opened for attaching by hand.
  EXPECT_EQ(shell.Opened[1], mailFolder);
  EXPECT_TRUE(fs::exists(mailFolder + "/Lesson 0102_030405.jpeg"));
}

TEST_F(SendBoardTest, ASecondSendInTheSameSecondKeepsTheFirstAttachment) {
  const std::string first = MakeMailAttachment(request);
  const std::string second = MakeMailAttachment(request);
  EXPECT_EQ(fs::path(first).filename(), "Lesson 0102_030405.jpeg");
  EXPECT_EQ(fs::path(second).filename(), "Lesson 0102_030405_1.jpeg");
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

TEST_F(SendBoardTest, AnEmptyRecipientIsSentAsASemicolon) {
  dm.MailTo = "  ";
  ASSERT_TRUE(SendBoard(request));
  EXPECT_EQ(Fields(shell.Opened.at(0))["to"], ";");
}

TEST_F(SendBoardTest, ARecipientThatIsNoAddressIsOpenedOnlyAfterAsking) {
  dm.MailTo = "https://mail.example.org/compose";
  desktop.Press("キャンセル");
  EXPECT_FALSE(SendBoard(request));
  EXPECT_TRUE(shell.Opened.empty());
  desktop.Press("はい(&Y)");
  EXPECT_TRUE(SendBoard(request));
  EXPECT_EQ(shell.Opened, std::vector<std::string>{"https://mail.example.org/compose"});
  EXPECT_EQ(desktop.boxes().size(), 2u);
}

TEST_F(SendBoardTest, AFailedHandOffIsTold) {
  dm.MailTo = "teacher@example.org";
  shell.Result = TShellResult::NoAssociation;
  EXPECT_FALSE(SendBoard(request));
  ASSERT_GE(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("mailto:の起動に失敗しました。"), std::string::npos);
}

TEST_F(SendBoardTest, TheBoardsOwnAddressesAndQualityAreBackAfterTheSave) {
  dm.MailTo = "teacher@example.org";
  dm.MailReplyTo = "class@example.org";
  dm.JpegQualityStep = 3;
  const BoardConfig before = dm;
  ASSERT_FALSE(MakeMailAttachment(request).empty());
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
  // Also when the save fails.
  request.MailFolder = folder.File("no/such/folder");
  EXPECT_TRUE(MakeMailAttachment(request).empty());
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
}

}  // namespace
