#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Run-length coding of the alpha plane of compact image streams.
//
// A token is v alone (a run of one after the first), or v, v and a count:
// one byte up to 254, 0xFF and 2 bytes big-endian up to 65279, 0xFF 0xFF and
// 4 bytes big-endian above. The first run's count is its full length; a later
// run of length L > 1 is written as v, v, L - 1.

// Appends the coded alpha bytes of count pixels (0xAARRGGBB).
void EncodeAlphaPlane(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out);

// The same coding fed the pixels a piece at a time, in order, for a writer
// that goes through a picture's rows for other work too and codes each row
// while it is at hand. Nothing else may be appended to out until Finish.
class TAlphaPlaneEncoder {
 public:
  explicit TAlphaPlaneEncoder(std::vector<uint8_t>& out) : Out(out) {}
  void Add(const uint32_t* pixels, size_t count);
  // Writes the last run and gives the output its length; a plane without
  // pixels adds nothing.
  void Finish();

 private:
  // Room for the tokens of one more group of pixels.
  void MakeRoom();

  std::vector<uint8_t>& Out;
  uint8_t* At = nullptr;     // next byte to write, once started
  uint8_t* Limit = nullptr;  // past it, room is made before a group
  size_t Position = 0;       // pixels added
  size_t Start = 0;          // first pixel of the current run
  uint32_t Alpha = 0;        // of the current run
};

struct TPlaneResult {
  bool Damaged = false;  // a run passed the plane's end
  size_t End = 0;        // offset after the last byte read
};

// Decodes a plane of total pixels; stops when they are all given or the
// bytes run out, leaving unreached values 0. Only the first plane.size()
// values are kept: a reader needing part of a large plane holds just that.
TPlaneResult DecodeAlphaPlane(const uint8_t* data, size_t size, std::vector<uint8_t>& plane, size_t total);

struct TOldPlaneResult {
  bool Damaged = false;
  bool FollowedByM = false;  // the value byte after the last run is "M"
  size_t End = 0;            // offset after that "M"
};

// The older headerless form: value c; when the next byte is c again, the byte
// after it is a count k (0 meaning 255) and the run is k + 1 pixels.
TOldPlaneResult DecodeOldAlphaPlane(const uint8_t* data, size_t size, std::vector<uint8_t>& plane);
