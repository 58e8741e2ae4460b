#pragma once

#include <cstdint>
#include <string>

struct TFamilyRequest;

// What a camera server and the instances showing its camera say to each
// other. A server for camera N listens on its own socket (CameraSocketPath),
// every instance on its family socket; a message is a family request of the
// kind CaptureImage whose integers carry the codes below.

enum class TCameraCode : std::int32_t {
  Register = -2,
  Unregister = -1,
  FrameReady = 0xCA77,
  SetupFailed = 0xCA78,
};

// The highest camera number a message can carry.
constexpr int kMaxCameraNumber = 65535;

// A client's message to the server. The sender is named by its process id,
// which the listener takes from the socket, never from the message.
struct TCameraClientMessage {
  enum class TKind { Register, Unregister, Size };
  TKind Kind = TKind::Register;
  // Whether the sending instance shows its main window.
  bool Shown = false;
  int Width = 0;
  int Height = 0;
};

TFamilyRequest EncodeClientMessage(const TCameraClientMessage& message);
// False for a request that is not a well-formed client message.
bool DecodeClientMessage(const TFamilyRequest& request, TCameraClientMessage& message);

// A server's message to a client: the code and its camera number.
struct TCameraServerMessage {
  TCameraCode Code = TCameraCode::FrameReady;
  int Camera = 0;
};

TFamilyRequest EncodeServerMessage(const TCameraServerMessage& message);
bool DecodeServerMessage(const TFamilyRequest& request, TCameraServerMessage& message);

// The size word: width in the high 16 bits, height in the low 16 bits, each
// held to 1..65535 (a larger request cannot be carried, and 0 would ask for
// nothing).
std::uint32_t PackSizeWord(long long width, long long height);
void UnpackSizeWord(std::uint32_t word, int& width, int& height);

// The start switch of a server: "/*2" + client + "," + camera + "," + width
// + "," + height + ",10".
std::string CameraStartSwitch(std::uint32_t client, int camera, int width, int height);

// The five fields after "/*2". Valid is false unless there are exactly five
// integer fields, a camera from 0 to kMaxCameraNumber and a size in
// 1..65535; the fields are then client 0, camera -1 and size 0 x 0.
struct TCameraStartRequest {
  bool Valid = false;
  std::uint32_t Client = 0;
  int Camera = -1;
  int Width = 0;
  int Height = 0;
  int Interval = 0;
};
TCameraStartRequest ParseCameraStart(const std::string& fields);
// The fields after the first "/" followed by "*2" of a command line; false
// when the command line asks for no camera server.
bool FindCameraStartSwitch(const std::string& commandLine, std::string& fields);
