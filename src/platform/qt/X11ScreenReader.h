#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PixelLayout.h"
#include "platform/Desktop.h"
#include "platform/qt/X11Screen.h"

struct xcb_connection_t;
struct xcb_get_image_reply_t;

// Rows of the screen as the X server keeps them; valid until the reader's
// next read.
struct TX11Rows {
  const std::uint8_t* data = nullptr;
  // Bytes from the start of one row to the next.
  std::int64_t stride = 0;
  TPixelLayout layout;
};

// Reads the pixels of the first screen. Through shared memory the server
// writes them into a segment that is kept from one read to the next, which
// spares copying them through the connection; the reader uses it where
// asked to and the server is on this machine and offers it, and reads them
// from the server's reply otherwise, or once shared memory has failed.
class TX11ScreenReader {
 public:
  enum class TTransfer { Reply, SharedMemory };

  TX11ScreenReader(xcb_connection_t* connection, TTransfer transfer);
  ~TX11ScreenReader();
  TX11ScreenReader(const TX11ScreenReader&) = delete;
  TX11ScreenReader& operator=(const TX11ScreenReader&) = delete;

  // Reads the part of rect that lies on the screen, which onScreen receives
  // (empty when none does: then nothing is read and the read succeeds).
  TScreenGrab Read(const TDesktopRect& rect, TDesktopRect& onScreen, TX11Rows& rows);
  // Whether the last read came through shared memory.
  bool ReadShared() const { return readShared_; }

 private:
  // Bytes of a row of width pixels as the server sends it.
  std::int64_t Stride(int width) const;
  TScreenGrab ReadReply(const TDesktopRect& part, TX11Rows& rows);
  bool ReadSegment(const TDesktopRect& part, TX11Rows& rows);
  bool SegmentOfAtLeast(std::size_t bytes);
  void ReleaseSegment();

  xcb_connection_t* connection_;
  // The application's own connection, closed with the application.
  bool qtConnection_ = false;
  // Why the screen cannot be read; empty when it can.
  std::string unreadable_;
  TPixelLayout layout_;
  int depth_ = 0;
  int scanlinePad_ = 32;
  bool shared_ = false;
  bool readShared_ = false;
  std::uint32_t segment_ = 0;
  std::uint8_t* mapped_ = nullptr;
  std::size_t mappedBytes_ = 0;
  TXcbReply<xcb_get_image_reply_t> reply_;
};
