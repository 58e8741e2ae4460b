#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Requests between running instances of the program. Each instance listens on
// a Unix socket in the folder of the window markers, named by its id (its
// process id); a request carries a message kind, two integers and a text and
// waits for one reply value. Whatever goes wrong on the way is a reply of 0,
// which every sender takes as a refusal.

enum class TFamilyMessage : std::uint32_t {
  AddActiveApp = 1,
  FromFamily = 2,
  SaveClipObjToFile = 3,
  DropObjToWindow = 4,
  CaptureImage = 5,
  MinimizeApp = 6,
};

// Reply values of the family, distinct from 0 (refused) and 1 (the ping's).
constexpr std::uint32_t ReplyEditor = 0x544D4C45;
constexpr std::uint32_t ReplyPlayer = 0x544D4C50;
constexpr std::uint32_t ReplyMayDrop = 0x544D4C44;
constexpr std::uint32_t ReplyAccepted = 0x544D4C41;

struct TFamilyRequest {
  TFamilyMessage Kind = TFamilyMessage::FromFamily;
  std::uint32_t WParam = 0;
  std::uint32_t LParam = 0;
  std::string Text;
};

// The longest text a request may carry; a longer one is refused unread.
constexpr std::size_t kFamilyTextLimit = 64 * 1024;
// Magic, kind, the two integers and the text's length, 4 bytes each.
constexpr std::size_t kFamilyHeaderSize = 20;

std::vector<std::uint8_t> EncodeFamilyRequest(const TFamilyRequest& request);
// The text length the header announces, or -1 for a header that is not one
// of ours (wrong magic, unknown kind, a text over the limit).
long DecodeFamilyHeader(const std::uint8_t* data, std::size_t size);
// False unless the bytes are exactly one whole request.
bool DecodeFamilyRequest(const std::uint8_t* data, std::size_t size, TFamilyRequest& request);

// The socket path of the instance with this id; empty without a runtime folder.
std::string FamilySocketPath(std::uint32_t id);
// Whether a live instance of the program holds the window marker of this id.
bool IsOwnProgramWindow(std::uint32_t id);
// The id this instance answers to and its copies carry (its process id).
std::uint32_t OwnInstanceId();
// The ids of the markers in the folder whose lock is held, the own included.
std::vector<std::uint32_t> FamilyInstanceIds();
// The temporary folder the instance of this id wrote into its marker; empty
// when none.
std::string FamilyTempFolder(std::uint32_t id);

// Sends the request and waits at most timeoutMs for the reply; 0 when the
// peer is gone, refuses, or does not answer in time.
std::uint32_t SendFamilyRequest(std::uint32_t id, const TFamilyRequest& request, int timeoutMs = 2000);

// The listening side, served from the owner's event loop when its Handle is
// readable.
class TFamilyListener {
 public:
  TFamilyListener() = default;
  TFamilyListener(const TFamilyListener&) = delete;
  TFamilyListener& operator=(const TFamilyListener&) = delete;
  ~TFamilyListener();

  // Listens under the id's socket path; false (and closed) on failure.
  bool Open(std::uint32_t id);
  void Close();
  int Handle() const { return Fd; }

  // One waiting connection: its request (read within a short deadline, so a
  // silent peer cannot hold the owner) and the sender's process id, from the
  // socket's credentials. Answers the connection to reply on, or -1 when
  // nothing valid arrived (that connection is closed).
  int Accept(TFamilyRequest& request, pid_t& sender);
  // Answers a connection Accept gave and closes it.
  static void Reply(int connection, std::uint32_t value);

 private:
  int Fd = -1;
  std::string Path;
};
