#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// What the desktop's mail client is handed: one recipient, a subject, the
// note and one attachment, and the whole RFC 5322 message built from them.
struct TMailFields {
  std::string Recipient;
  std::string Subject;
  std::string Note;
  std::string AttachmentPath;
};

// How a hand-off ended.
enum class TMailResult : int {
  Running = 0,
  HandedOver = 1,
  NoMailClient = 2,
  ClientFailed = 3,
};

// The way out to the desktop's mail client; tests put a recorder in its place.
class TMailHandOff {
 public:
  virtual ~TMailHandOff() = default;
  // Runs on the mail thread; the exit status is in out when it ended
  // HandedOver or ClientFailed.
  virtual TMailResult HandOff(const TMailFields& fields, const std::string& message, int& status) = 0;
};
// The desktop's one: xdg-email with the same fields and the attachment.
TMailHandOff& DesktopMailHandOff();

// The message: headers folded to plain ASCII (RFC 2047 for anything else),
// the note as UTF-8 text and the attachment in base64. Empty when the
// attachment cannot be read.
std::string BuildMailMessage(const TMailFields& fields, const std::string& boundary);

// The mail worker: filled by its creator, started once, then left alone;
// it reports only through its own fields, which the user-interface thread
// polls.
class TSendMailTh {
 public:
  explicit TSendMailTh(TMailHandOff& handOff) : Way(handOff) {}
  ~TSendMailTh();
  TSendMailTh(const TSendMailTh&) = delete;
  TSendMailTh& operator=(const TSendMailTh&) = delete;

  void Start();
  bool Ended() const { return Result.load() != static_cast<int>(TMailResult::Running); }
  TMailResult Outcome() const { return static_cast<TMailResult>(Result.load()); }
  int ExitStatus() const { return Status.load(); }
  // The text to tell the user once the thread has ended; empty when the mail
  // client took the mail.
  std::string FailureText() const;

  TMailFields Fields;

 private:
  void Execute();

  TMailHandOff& Way;
  std::atomic<int> Result{static_cast<int>(TMailResult::Running)};
  std::atomic<int> Status{0};
  std::thread Worker;
};
