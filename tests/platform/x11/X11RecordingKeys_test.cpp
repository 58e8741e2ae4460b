// A recording's stop key pressed and let go between two of the recording's
// questions, as a short tap of Esc is, still stops it.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "media/capture/ScreenRecorder.h"
#include "platform/qt/X11Screen.h"
#include "support/WaitUntil.h"
#include "ui/capture/qt/X11Recording.h"

namespace {

constexpr xcb_keysym_t kEscapeSym = 0xFF1B;

// The key code the server gives Escape; 0 when none.
xcb_keycode_t EscapeCode(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const TXcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (!mapping || mapping->keysyms_per_keycode == 0) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
  for (int i = 0; i < length; ++i)
    if (syms[i] == kEscapeSym) return static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
  return 0;
}

// A press and its release, both done by the server when this returns.
void Tap(xcb_connection_t* connection, xcb_keycode_t code) {
  const xcb_window_t root = FirstX11Screen(connection)->root;
  xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
  xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(RecordingKeys, ATapOfEscBetweenTwoQuestionsCountsOnce) {
  const std::unique_ptr<TRecordingSource> source = MakeX11RecordingSource();
  ASSERT_NE(source, nullptr);
  xcb_connection_t* typist = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(typist), 0);
  const xcb_keycode_t escape = EscapeCode(typist);
  ASSERT_NE(escape, 0);

  source->WatchKeys(true);
  EXPECT_FALSE(source->KeyPressed(TRecordingKey::Escape));
  Tap(typist, escape);
  // The key is up again before the recording asks.
  EXPECT_TRUE(WaitUntil([&] { return source->KeyPressed(TRecordingKey::Escape); }));
  EXPECT_FALSE(source->KeyPressed(TRecordingKey::Escape));
  source->WatchKeys(false);
  xcb_disconnect(typist);
}

}  // namespace
