/*
 * Reads rectangles of the first screen's root window in the server's own pixel layout. The
 * constructor works out that layout once (bits per pixel and scanline pad of the root depth,
 * colour masks, byte order) and keeps a reason instead when it cannot be read. Read clips the rect
 * to the screen and tries the shared segment first when that is enabled; after any shared-memory
 * failure it uses GetImage replies for that read and every later one. Rows point into the segment
 * or into the kept reply, so each Read invalidates the last one's rows.
 */
#include "platform/qt/X11ScreenReader.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The root's visual gives the colour masks; when it is not listed they stay 0 for IsReadableLayout
// to judge.
const xcb_visualtype_t* RootVisual(const xcb_screen_t& screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths))
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
      if (visuals.data->visual_id == screen.root_visual) return visuals.data;
  return nullptr;
}

// Stride divides by the pad, so only these byte-multiple pads are accepted.
bool IsScanlinePad(int bits) { return bits == 8 || bits == 16 || bits == 32; }

// Shared memory needs a server on this machine (a descriptor passes only
// over a local socket, and a server elsewhere could not see our memory)
// that takes segments as descriptors (version 1.2 of the extension).
bool SharedMemoryOffered(xcb_connection_t* connection) {
  // A local socket is AF_UNIX on the connection's own descriptor.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.ss_family != AF_UNIX)
    return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  const TXcbReply<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  // Version 1.2 or later: any major above 1, or major 1 with minor 2 or more.
  return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

}  // namespace

TX11ScreenReader::TX11ScreenReader(xcb_connection_t* connection, TTransfer transfer)
    : connection_(connection), qtConnection_(connection == X11Connection()) {
  const xcb_screen_t* screen = FirstX11Screen(connection_);
  if (!screen) {
    unreadable_ = "画面の情報を X サーバーから得られません。";
    return;
  }
  depth_ = screen->root_depth;
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  layout_.bitsPerPixel = 0;
  // The last format of the root depth wins; bitsPerPixel stays 0 when none matches, and the layout
  // check then fails.
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == depth_) {
      layout_.bitsPerPixel = formats.data->bits_per_pixel;
      scanlinePad_ = formats.data->scanline_pad;
    }
  const xcb_visualtype_t* visual = RootVisual(*screen);
  layout_.redMask = visual ? visual->red_mask : 0;
  layout_.greenMask = visual ? visual->green_mask : 0;
  layout_.blueMask = visual ? visual->blue_mask : 0;
  layout_.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  if (!IsReadableLayout(layout_) || !IsScanlinePad(scanlinePad_)) {
    unreadable_ = "この画面の色の形式 (" + std::to_string(depth_) + " ビット) からは取り込めません。";
    return;
  }
  // Decided once here; ReadSegment turns it off for good on failure.
  shared_ = transfer == TTransfer::SharedMemory && SharedMemoryOffered(connection_);
}

TX11ScreenReader::~TX11ScreenReader() { ReleaseSegment(); }

TScreenGrab TX11ScreenReader::Read(const TDesktopRect& rect, TDesktopRect& onScreen, TX11Rows& rows) {
  // Cleared first, so a failed read leaves no stale rect or rows behind.
  readShared_ = false;
  onScreen = {};
  rows = {};
  if (!unreadable_.empty()) return {false, unreadable_};
  const xcb_screen_t* screen = FirstX11Screen(connection_);
  // The screen exists, since otherwise unreadable_ would be set. Example: rect (-10, -10, 50, 50)
  // on a 1920 x 1080 screen gives part (0, 0, 50, 50).
  const TDesktopRect part{std::max(rect.left, 0), std::max(rect.top, 0),
                          std::min<int>(rect.right, screen->width_in_pixels),
                          std::min<int>(rect.bottom, screen->height_in_pixels)};
  if (part.left >= part.right || part.top >= part.bottom) return {true, {}};
  onScreen = part;
  if (shared_ && ReadSegment(part, rows)) {
    readShared_ = true;
    return {true, {}};
  }
  return ReadReply(part, rows);
}

std::int64_t TX11ScreenReader::Stride(int width) const {
  // Rounds a row's bits up to the pad, then to bytes: width 101 at 24 bits and pad 32 gives 2424
  // bits, 76 pads, 2432 bits, 304 bytes.
  return (std::int64_t{width} * layout_.bitsPerPixel + scanlinePad_ - 1) / scanlinePad_ * scanlinePad_ / 8;
}

TScreenGrab TX11ScreenReader::ReadReply(const TDesktopRect& part, TX11Rows& rows) {
  const xcb_window_t root = FirstX11Screen(connection_)->root;
  // Frees the last reply's pixels before the new request, so rows from the previous Read are no
  // longer valid.
  reply_.reset();
  xcb_generic_error_t* error = nullptr;
  reply_.reset(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(part.left),
                    static_cast<int16_t>(part.top), static_cast<uint16_t>(part.Width()),
                    static_cast<uint16_t>(part.Height()), ~0u),
      &error));
  if (!reply_) {
    const int code = error ? error->error_code : 0;
    std::free(error);
    return {false, "画面の取り込みに失敗しました (X エラー " + std::to_string(code) + ")。"};
  }
  const std::int64_t stride = Stride(part.Width());
  // A reply of another depth or shorter than the rows need is refused, so no row is read past its
  // end.
  if (reply_->depth != depth_ || xcb_get_image_data_length(reply_.get()) < stride * part.Height())
    return {false, "画面の取り込みで届いた画素が足りません。"};
  rows = {xcb_get_image_data(reply_.get()), stride, layout_};
  return {true, {}};
}

bool TX11ScreenReader::ReadSegment(const TDesktopRect& part, TX11Rows& rows) {
  const std::int64_t stride = Stride(part.Width());
  const auto bytes = static_cast<std::size_t>(stride * part.Height());
  if (SegmentOfAtLeast(bytes)) {
    const xcb_window_t root = FirstX11Screen(connection_)->root;
    xcb_generic_error_t* error = nullptr;
    const TXcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, root, static_cast<int16_t>(part.left), static_cast<int16_t>(part.top),
                          static_cast<uint16_t>(part.Width()), static_cast<uint16_t>(part.Height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error));
    std::free(error);
    // size is how many bytes the server wrote into the segment.
    if (reply && reply->depth == depth_ && reply->size >= bytes) {
      rows = {mapped_, stride, layout_};
      return true;
    }
  }
  // The server would not write into our memory: the replies carry the pixels from now on.
  ReleaseSegment();
  shared_ = false;
  return false;
}

bool TX11ScreenReader::SegmentOfAtLeast(std::size_t bytes) {
  // A segment that is too small is replaced, not grown.
  if (mapped_ && mappedBytes_ >= bytes) return true;
  ReleaseSegment();
  // The file is shared with the server, so the server's writes into it are seen through this
  // mapping.
  const int fd = memfd_create("tarmola-screen", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* mapped = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                     ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  if (mapped == MAP_FAILED) {
    // Nothing owns the descriptor yet, so it is closed here; once attached, the connection has it.
    close(fd);
    return false;
  }
  const std::uint32_t segment = xcb_generate_id(connection_);
  // The connection hands the descriptor to the server and closes it.
  xcb_generic_error_t* error = xcb_request_check(connection_, xcb_shm_attach_fd_checked(connection_, segment, fd, 0));
  if (error) {
    std::free(error);
    munmap(mapped, bytes);
    return false;
  }
  segment_ = segment;
  mapped_ = static_cast<std::uint8_t*>(mapped);
  mappedBytes_ = bytes;
  return true;
}

void TX11ScreenReader::ReleaseSegment() {
  if (!mapped_) return;
  // The server lets go of its segments when the connection closes; the
  // application's own connection is gone once the application is.
  if (!qtConnection_ || X11Connection() == connection_) xcb_shm_detach(connection_, segment_);
  munmap(mapped_, mappedBytes_);
  mapped_ = nullptr;
  mappedBytes_ = 0;
  // Cleared so that the next read makes a new segment and a second release does nothing.
  segment_ = 0;
}
