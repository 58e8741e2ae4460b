#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/BackdropBands.h"
#include "net/NetFrame.h"

class TNetClientData;

// A complete message read from a connection, waiting for dispatch. The
// connection may have gone meanwhile: the entry then is dropped.
struct TReceivedMessage {
  std::weak_ptr<TNetClientData> Connection;
  TNetBuffer Message;
};

// The connections of a serving board and what they share.
struct TNetLinks {
  // Client numbers fill bits 20-30 of a journal message's information word.
  static constexpr int kMaxClientNumber = 2047;
  // What all connections together may hold, in messages being read and in
  // queues: one whole board or sent board of the largest size fits, and
  // peers that send more than that at once, or stop reading, cannot make
  // the board hold more.
  static constexpr std::size_t kBudget = std::size_t{512} << 20;

  // A freed connection leaves an empty slot, which the next one takes; its
  // client number is the slot's index + 1.
  std::vector<std::shared_ptr<TNetClientData>> Slots;
  // The connections kept at most: a further one is refused. Set at start from
  // the descriptors the process may hold (ConnectionCapacity).
  int Capacity = kMaxClientNumber;
  std::deque<TReceivedMessage> Received;
  bool ReceivedFlag = false;
  bool SentFlag = false;
  // A connection has been silent too long.
  bool Warning = false;
  // The link-check interval N in seconds: warning after 2N.
  int CheckSeconds = 10;
  std::size_t Budget = kBudget;
};

// The bytes all connections hold, read and queued.
std::size_t HeldBytes(const TNetLinks& links);

// One accepted connection of a serving board: the framed reader, the queue of
// messages waiting to go out, and what the joined board asked for.
class TNetClientData : public std::enable_shared_from_this<TNetClientData> {
 public:
  // A peer whose queue grows beyond this reads nothing: it is dropped.
  static constexpr std::size_t kQueueLimit = TNetLinks::kBudget;
  static constexpr const char* kQueueFault = "送信待ちのデータが多すぎるため切断しました。";
  static constexpr const char* kReadFault = "受信中のデータが多すぎるため切断しました。";
  // Requested section names kept at most per connection.
  static constexpr std::size_t kRequestLimit = 100000;

  TNetClientData(int socket, std::string peerAddress, int peerPort, int now);
  ~TNetClientData();
  TNetClientData(const TNetClientData&) = delete;
  TNetClientData& operator=(const TNetClientData&) = delete;

  // Queues a message; output state 1 unless sending is not yet allowed (-1).
  void Enqueue(const TNetBuffer& message);
  // Queues without arming the output.
  void EnqueueQuiet(const TNetBuffer& message);
  // Drops what waits and is not being written.
  void ReleaseQueue();
  // One reading pass: relay, keep-alive answers, the idle check.
  void ReadAndRelay(TNetLinks& links, int now);
  // One writing pass: the output state, or the socket's result (below 1)
  // when nothing could be sent.
  int Flush(TNetLinks& links);
  void AddRequestedSection(const std::string& name);
  // What this connection holds: the message being read and its queue.
  std::size_t Held() const { return Reader.BytesRead() + QueuedBytes; }

  int Socket = -1;
  TFrameReader Reader;
  // -1 until the first reading pass; setting it back has the board sent again.
  int WholeBoardMarker = -1;
  // -1 sending not yet allowed, 0 queue empty, 1 data waiting.
  int OutputState = -1;
  std::deque<TNetBuffer> Queue;
  std::size_t QueuedBytes = 0;
  std::size_t WritePosition = 0;
  std::vector<std::string> RequestedSections;
  int ClientNumber = 0;
  bool Active = true;
  bool ReconnectCapable = false;
  // The peer's end is closed: what it sent before is still dispatched, then
  // the connection goes.
  bool PeerClosed = false;
  // Milliseconds of the day when a header byte last arrived.
  int LastReceive = 0;
  std::string PeerAddress;
  int PeerPort = 0;
  std::string PeerHostName;
  // What the joined board gets of the live backdrop.
  TBackdropStream Backdrop;
  // Why the connection was dropped, for the message window; empty when it
  // was not for a fault.
  std::string Fault;
};

// Milliseconds from then to now on the clock of the day, across midnight.
int ElapsedMs(int then, int now);

// The connections a serving board may keep when the process may hold
// openFiles descriptors (0: no limit). Each takes one; the rest of the
// program (window system, sound, files being saved) must never be left
// without, or the next pipe or file it opens fails and the board aborts.
int ConnectionCapacity(std::uint64_t openFiles);
// The soft limit of descriptors of this process; 0 when there is none.
std::uint64_t OpenFileLimit();
