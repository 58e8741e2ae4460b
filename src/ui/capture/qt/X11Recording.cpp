#include "ui/capture/qt/X11Recording.h"

#include <sys/statvfs.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/Img.h"
#include "media/capture/CaptureRecord.h"
#include "media/capture/ScreenRecorder.h"
#include "platform/qt/X11Screen.h"
#include "platform/qt/X11ScreenReader.h"

namespace {

// X keysyms of the keys a recording watches.
constexpr xcb_keysym_t kEscapeSym = 0xFF1B;
constexpr xcb_keysym_t kNumLockSym = 0xFF7F;
constexpr xcb_keysym_t kPrintSym = 0xFF61;
// A cursor larger than this is not believed.
constexpr int kLargestCursor = 512;
// Depths up to this one are told apart by their depth, not their pixel size.
constexpr int kWordDepth = 15;
constexpr std::uint32_t kBlack = 0xFF000000u;

// The keys pressed anywhere on the desktop, seen through the input
// extension's raw key events on a connection of its own: the keyboard's
// state, asked once a frame, misses a key pressed and let go between two
// frames.
class TRawKeyWatch {
 public:
  TRawKeyWatch() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) || !SelectRawKeys()) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
    }
  }
  ~TRawKeyWatch() {
    if (connection_) xcb_disconnect(connection_);
  }
  TRawKeyWatch(const TRawKeyWatch&) = delete;
  TRawKeyWatch& operator=(const TRawKeyWatch&) = delete;

  bool Works() const { return connection_ != nullptr; }

  // Adds to pressed the key codes among watched pressed since the last call.
  void Drain(const std::set<int>& watched, std::set<int>& pressed) {
    if (!connection_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7F) == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension == opcode_ && generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
          const int code = static_cast<int>(reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event)->detail);
          if (watched.count(code)) pressed.insert(code);
        }
      }
      std::free(event);
    }
  }

 private:
  bool SelectRawKeys() {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!extension || !extension->present) return false;
    opcode_ = extension->major_opcode;
    const TXcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 0), nullptr));
    if (!version || version->major_version < 2) return false;
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const TXcbReply<xcb_generic_error_t> error(
        xcb_request_check(connection_, xcb_input_xi_select_events_checked(connection_, root, 1, &select.head)));
    return !error;
  }

  xcb_connection_t* connection_;
  std::uint8_t opcode_ = 0;
};

class TX11RecordingSource final : public TRecordingSource {
 public:
  // What the server offers is asked when a recording first needs it: the
  // source is made as the program starts, whose first view must not wait
  // for the answers.
  explicit TX11RecordingSource(xcb_connection_t* connection) : connection_(connection) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }

  // Rows the screen keeps as the recording stores them are handed over
  // where the server put them.
  TScreenGrab Grab(const TDesktopRect& area, TCaptureRows& rows) override {
    TDesktopRect onScreen;
    TX11Rows screen;
    if (!reader_) reader_.emplace(connection_, TX11ScreenReader::TTransfer::SharedMemory);
    const TScreenGrab grab = reader_->Read(area, onScreen, screen);
    if (!grab.ok) return grab;
    const TCapturePixelBits bits = CapturePixelBitsFor(ScreenBits());
    if (onScreen == area && screen.layout == CaptureRowLayout(bits)) {
      rows = {screen.data, screen.stride};
      return grab;
    }
    // Part of the area lies off the screen (black there), or the screen
    // keeps its pixels otherwise than the recording stores them.
    const int width = area.Width();
    const std::int64_t stride = CaptureRowBytes(width, bits);
    frame_.resize(static_cast<std::size_t>(stride * area.Height()));
    line_.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < area.Height(); ++y) {
      std::fill(line_.begin(), line_.end(), kBlack);
      const int screenY = area.top + y;
      if (screenY >= onScreen.top && screenY < onScreen.bottom)
        LayoutRowToArgb(screen.data + std::int64_t{screenY - onScreen.top} * screen.stride, onScreen.Width(),
                        screen.layout, line_.data() + (onScreen.left - area.left));
      PackCaptureRow(line_.data(), width, bits, frame_.data() + y * stride);
    }
    rows = {frame_.data(), stride};
    return grab;
  }

  // A screen of depth 15 keeps its pixels in 16 bits, as one of depth 16.
  int ScreenBits() override {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int depth = xcb_setup_roots_iterator(setup).data->root_depth;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
      if (formats.data->depth == depth) return depth <= kWordDepth ? depth : formats.data->bits_per_pixel;
    return depth;
  }

  TRecordedPointer Pointer() override {
    if (!xfixes_) {
      const TXcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
          connection_, xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
          nullptr));
      xfixes_ = version && version->major_version >= 1;
    }
    if (*xfixes_) {
      TXcbReply<xcb_xfixes_get_cursor_image_reply_t> image(
          xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_), nullptr));
      if (image) {
        lastImage_ = std::move(image);
        return {lastImage_->cursor_serial == 0 ? 1u : lastImage_->cursor_serial, lastImage_->x, lastImage_->y};
      }
    }
    const TXcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    return {1, pointer ? pointer->root_x : 0, pointer ? pointer->root_y : 0};
  }

  TCursorShape PointerShape() override {
    if (lastImage_ && lastImage_->width > 0 && lastImage_->height > 0 && lastImage_->width <= kLargestCursor &&
        lastImage_->height <= kLargestCursor &&
        xcb_xfixes_get_cursor_image_cursor_image_length(lastImage_.get()) >=
            int{lastImage_->width} * lastImage_->height) {
      auto picture = std::make_shared<TImg>(lastImage_->width, lastImage_->height);
      const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(lastImage_.get());
      if (picture->HasPixels()) {
        std::copy(pixels, pixels + picture->Width * picture->Height, picture->Pixels);
        return {picture, lastImage_->xhot, lastImage_->yhot};
      }
    }
    return StandardArrow();
  }

  TMouseButtons Buttons() override {
    bool left = false, right = false, middle = false;
    QueryX11Buttons(connection_, left, right, middle);
    TMouseButtons buttons;
    buttons.left.down = left;
    buttons.right.down = right;
    buttons.middle.down = middle;
    return buttons;
  }

  void WatchKeys(bool on) override {
    pressedCodes_.clear();
    if (!on)
      keyWatch_.reset();
    else if (!keyWatch_)
      keyWatch_.emplace();
  }

  bool KeyPressed(TRecordingKey key) override {
    if (!keysFound_) {
      FindKeys(xcb_get_setup(connection_));
      keysFound_ = true;
    }
    const auto code = keys_.find(key);
    if (code == keys_.end()) return false;
    if (keyWatch_) keyWatch_->Drain(watchedCodes_, pressedCodes_);
    const bool seen = pressedCodes_.erase(code->second) > 0;
    const TXcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    const bool down = keymap && (keymap->keys[code->second / 8] >> (code->second % 8) & 1);
    bool& was = wasDown_[key];
    const bool pressed = seen || (down && !was);
    was = down;
    return pressed;
  }

  std::int64_t FreeBytes() override {
    const char* folder = std::getenv("TMPDIR");
    struct statvfs info {};
    if (statvfs(folder && *folder ? folder : "/tmp", &info) != 0) return 0;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  }

  void Pause(int milliseconds) override {
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(milliseconds > 0 ? milliseconds : 1));
  }

 private:
  void FindKeys(const xcb_setup_t* setup) {
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const TXcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int i = 0; i < length; ++i) {
      const int code = setup->min_keycode + i / mapping->keysyms_per_keycode;
      if (syms[i] == kEscapeSym) keys_.emplace(TRecordingKey::Escape, code);
      if (syms[i] == kNumLockSym) keys_.emplace(TRecordingKey::NumLock, code);
      if (syms[i] == kPrintSym) keys_.emplace(TRecordingKey::PrintScreen, code);
    }
    for (const auto& [key, code] : keys_) watchedCodes_.insert(code);
  }

  // Where the server cannot tell the pointer's shape: a plain arrow.
  static TCursorShape StandardArrow() {
    constexpr int kSize = 16;
    auto arrow = std::make_shared<TImg>(kSize, kSize);
    arrow->Fill(0);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x <= y / 2 + y / 4 && x < kSize; ++x)
        arrow->Pixels[y * kSize + x] = x == 0 || x == y / 2 + y / 4 || y == kSize - 1 ? 0xFF000000u : 0xFFFFFFFFu;
    return {arrow, 0, 0};
  }

  xcb_connection_t* connection_;
  std::optional<TX11ScreenReader> reader_;
  // The rows handed over when the screen's own cannot be, and one row of colours.
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint32_t> line_;
  xcb_window_t root_ = 0;
  // Whether the server tells the pointer's shape; unknown until asked.
  std::optional<bool> xfixes_;
  std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, TXcbFree> lastImage_;
  std::map<TRecordingKey, int> keys_;
  bool keysFound_ = false;
  std::map<TRecordingKey, bool> wasDown_;
  std::optional<TRawKeyWatch> keyWatch_;
  std::set<int> watchedCodes_;
  // Watched keys pressed since their last question.
  std::set<int> pressedCodes_;
};

}  // namespace

std::unique_ptr<TRecordingSource> MakeX11RecordingSource(xcb_connection_t* connection) {
  if (!connection) return nullptr;
  return std::make_unique<TX11RecordingSource>(connection);
}

std::unique_ptr<TRecordingSource> MakeX11RecordingSource() { return MakeX11RecordingSource(X11Connection()); }
