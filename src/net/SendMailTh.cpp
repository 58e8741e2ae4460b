/*
 * Builds a multipart MIME mail from TMailFields and hands it to the desktop mail client on a
 * worker thread. TSendMailTh::Start runs Execute on its own thread. Execute builds the message
 * with a fixed boundary and passes the fields and message to the TMailHandOff given at
 * construction. It then stores the exit status and the result in atomics, which the polling thread
 * reads through Ended, Outcome and ExitStatus.
 */
#include "net/SendMailTh.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace {

// True only when every byte is 7-bit and none is CR or LF; an empty string counts as plain, while
// any UTF-8 letter or line break forces encoding.
bool IsPlainText(const std::string& text) {
  for (const unsigned char c : text)
    if (c >= 0x80 || c == '\r' || c == '\n') return false;
  return true;
}

// Standard base64 with '=' padding: each 3 bytes become 4 digits and a 1- or 2-byte tail is
// padded. For example, "Ma" skips the loop, takes the two-byte branch and gives "TWE="; empty
// input gives an empty string.
std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
  }
  return out;
}

// A header value: as it is when plain ASCII on one line, else one encoded
// word, so that no text can end the header or add another.
std::string HeaderText(const std::string& text) {
  // Printable ASCII, quotes included, passes through unchanged; anything else becomes one
  // B-encoded word however long it is.
  return IsPlainText(text) ? text : "=?UTF-8?B?" + Base64(text) + "?=";
}

// Cuts base64 text into lines of at most 76 characters, each ended by CRLF: 100 characters give
// lines of 76 and 24, and empty input gives nothing.
std::string Wrapped(const std::string& base64) {
  std::string out;
  for (std::size_t at = 0; at < base64.size(); at += 76) out += base64.substr(at, 76) + "\r\n";
  return out;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TXdgEmail final : public TMailHandOff {
 public:
  // The built message goes unused: xdg-email composes the mail itself from the subject, body,
  // attachment and recipient arguments.
  TMailResult HandOff(const TMailFields& f, const std::string&, int& status) override {
    std::vector<std::string> args{"xdg-email", "--utf8", "--subject", f.Subject, "--body", f.Note};
    if (!f.AttachmentPath.empty()) {
      args.push_back("--attach");
      args.push_back(f.AttachmentPath);
    }
    // A recipient that would read as an option is no recipient.
    if (!f.Recipient.empty() && f.Recipient[0] != '-') args.push_back(f.Recipient);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) != 0)
      return TMailResult::NoMailClient;
    int raw = 0;
    // Retries while waitpid reports an error, such as an interrupting signal, until the child's
    // status is collected.
    while (waitpid(pid, &raw, 0) < 0) {
    }
    // A child ended by a signal reports 128 plus the signal number, so signal 9 gives 137 and the
    // result ClientFailed.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // xdg-email's own codes: 3 a required tool is missing, 4 the action failed.
    if (status == 3) return TMailResult::NoMailClient;
    return status == 0 ? TMailResult::HandedOver : TMailResult::ClientFailed;
  }
};

}  // namespace

TMailHandOff& DesktopMailHandOff() {
  static TXdgEmail way;
  return way;
}

std::string BuildMailMessage(const TMailFields& f, const std::string& boundary) {
  std::string attachment;
  // The attachment is read whole into memory before any header is written; an unreadable file
  // gives an empty message.
  if (!f.AttachmentPath.empty()) {
    std::ifstream in(f.AttachmentPath, std::ios::binary);
    if (!in) return {};
    attachment.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string m;
  m += "To: " + HeaderText(f.Recipient) + "\r\n";
  m += "Subject: " + HeaderText(f.Subject) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  m += "--" + boundary + "\r\n";
  m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  m += Wrapped(Base64(f.Note));
  if (!f.AttachmentPath.empty()) {
    // The file name goes through HeaderText, so a non-ASCII name appears as an encoded word inside
    // the quoted name and filename parameters.
    const std::string name = HeaderText(FileName(f.AttachmentPath));
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    m += Wrapped(Base64(attachment));
  }
  m += "--" + boundary + "--\r\n";
  return m;
}

TSendMailTh::~TSendMailTh() {
  if (Worker.joinable()) Worker.join();
}

void TSendMailTh::Start() {
  // The thread stays joinable after it ends until the destructor joins it, so Execute runs at most
  // once per object and destruction waits for the hand-off.
  if (!Worker.joinable()) Worker = std::thread([this] { Execute(); });
}

void TSendMailTh::Execute() {
  const std::string message = BuildMailMessage(Fields, "=_tarmola_part_boundary");
  int status = 0;
  const TMailResult result = message.empty() ? TMailResult::ClientFailed : Way.HandOff(Fields, message, status);
  // Status is stored before Result, so a poller that sees Ended already reads the final exit
  // status.
  Status.store(status);
  Result.store(static_cast<int>(result));
}

std::string TSendMailTh::FailureText() const {
  // Only the two failures give text, each ending with the attachment path after CR line breaks;
  // Running and HandedOver give an empty string.
  switch (Outcome()) {
    case TMailResult::NoMailClient:
      return "メールソフトが見つかりません。\r添付ﾌｧｲﾙは次の場所に保存されています。\r" + Fields.AttachmentPath;
    case TMailResult::ClientFailed:
      return "メールソフトの起動に失敗しました。(終了コード " + std::to_string(ExitStatus()) +
             ")\r添付ﾌｧｲﾙは次の場所に保存されています。\r" + Fields.AttachmentPath;
    default: return {};
  }
}
