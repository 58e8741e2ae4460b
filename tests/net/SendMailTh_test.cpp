// The mail handed to the desktop's mail client: one message with the
// recipient, subject, note and attachment, whatever the texts hold.

#include <gtest/gtest.h>

#include <fstream>

#include "net/SendMailTh.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

// Plays the desktop's mail client: it keeps the fields and the finished message it is handed, sets
// status to 0 and always reports a handover, so a test can compare exactly what the thread passed
// on.
class TRecordingMailWay final : public TMailHandOff {
 public:
  TMailResult HandOff(const TMailFields& fields, const std::string& message, int& status) override {
    Fields = fields;
    Message = message;
    status = 0;
    return TMailResult::HandedOver;
  }
  TMailFields Fields;
  std::string Message;
};

// The recipient and the subject each carry a CR LF and then a Bcc line; the built message must
// hold no line starting with Bcc, and the subject must survive only as one encoded word with the
// line break inside it.
TEST(MailMessage, AHeaderTextCanNeitherEndItsFieldNorAddOne) {
  TTempDir folder;
  const std::string path = folder.File("page.jpeg");
  // Binary mode, so the zero byte and the high bytes reach the file unchanged.
  std::ofstream(path, std::ios::binary) << std::string("\xFF\xD8\x00\x01", 4);
  TMailFields f{"pupil@example.org\r\nBcc: all@example.org", "授業\r\nBcc: x@example.org", "note", path};
  const std::string m = BuildMailMessage(f, "b");
  EXPECT_EQ(m.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(m.find("Subject: =?UTF-8?B?5o6I5qWtDQpCY2M6IHhAZXhhbXBsZS5vcmc=?=\r\n"), std::string::npos);
  // The attachment's four bytes in base64.
  EXPECT_NE(m.find("\r\n\r\n/9gAAQ==\r\n--b--\r\n"), std::string::npos);
}

// A missing attachment gives an empty string, not a message without one.
TEST(MailMessage, AnAttachmentThatCannotBeReadGivesNoMessage) {
  EXPECT_TRUE(BuildMailMessage({"a@example.org", "s", "n", "/no/such/file"}, "b").empty());
}

TEST(MailThread, AFilledThreadGivesTheWayExactlyItsFieldsAndEnds) {
  TTempDir folder;
  const std::string path = folder.File("page.png");
  std::ofstream(path) << "png";
  TRecordingMailWay way;
  TSendMailTh mail(way);
  mail.Fields = {"teacher@example.org", "[Board] Lesson", "Homework", path};
  mail.Start();
  ASSERT_TRUE(WaitUntil([&] { return mail.Ended(); }));
  EXPECT_EQ(mail.Outcome(), TMailResult::HandedOver);
  EXPECT_TRUE(mail.FailureText().empty());
  EXPECT_EQ(way.Fields.Recipient, "teacher@example.org");
  EXPECT_EQ(way.Fields.Subject, "[Board] Lesson");
  EXPECT_EQ(way.Fields.Note, "Homework");
  EXPECT_EQ(way.Fields.AttachmentPath, path);
  // The thread builds its message with this fixed boundary, so building the same fields here with
  // it must give the identical text.
  EXPECT_EQ(way.Message, BuildMailMessage(mail.Fields, "=_tarmola_part_boundary"));
}

}  // namespace
