#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The newest frame of one camera, shared between the camera server that
// writes it and the instances that show it: POSIX shared memory holding a
// 16-byte header (width, height, camera number, 0; 32-bit little-endian) and
// then the frame, 3 bytes a pixel in the order blue, green, red, rows of
// exactly width x 3 bytes, the bottom row first.

constexpr std::size_t kSharedFrameHeader = 16;

// The shared memory's name for camera: "/tarmola-<uid>-camera-<camera>".
std::string SharedFrameName(int camera);

// The frame a header announces, when it fits the mapping: width and height
// above 0 and 16 + width x height x 3 within size (counted in 64 bits).
// Another process wrote the header, so nothing of it is taken on trust.
bool CheckedFrameSize(const std::uint8_t* mapping, std::size_t size, int& width, int& height);

// Copies the announced frame into out (width x height x 3 bytes), reading
// the header once; false, and out untouched, when the header does not fit
// the mapping.
bool CopySharedFrame(const std::uint8_t* mapping, std::size_t size, std::uint8_t* out, std::size_t outSize,
                     int& width, int& height);

// One mapping of a camera's shared memory.
class TSharedFrame {
 public:
  TSharedFrame() = default;
  TSharedFrame(const TSharedFrame&) = delete;
  TSharedFrame& operator=(const TSharedFrame&) = delete;
  ~TSharedFrame();

  // The server's side: makes (or takes over) the memory of that name with
  // size bytes, readable and writable by this user only, and maps it. A
  // memory of that name still held by clients is the one taken, so that a
  // server reopening its camera keeps their views current.
  bool Create(const std::string& name, std::size_t size);
  // A client's side: maps an existing memory whole, read-only.
  bool Open(const std::string& name);
  void Close();
  // The server's last act: the name goes (views still mapped stay valid).
  void RemoveName();

  bool IsOpen() const { return Data != nullptr; }
  std::uint8_t* Bytes() const { return Data; }
  std::size_t Size() const { return Length; }
  // The server writes width, height, camera and 0; false when that frame
  // would not fit the mapping.
  bool WriteHeader(int width, int height, int camera);

 private:
  std::uint8_t* Data = nullptr;
  std::size_t Length = 0;
  bool Writable = false;
  std::string Name;
};
