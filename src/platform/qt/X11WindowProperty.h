#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

#include "platform/X11Property.h"
#include "platform/qt/X11Screen.h"

// An atom of the server by name; 0 (no atom) when the server has none of
// that name yet, so that no property can hold it.
std::uint32_t X11Atom(xcb_connection_t* connection, const char* name);

// The server's reply to a request, or null. An error it answered instead
// ends here: a window gone meanwhile is no fault of the application, whose
// event queue would otherwise report it.
template <typename Reply, typename Cookie>
TXcbReply<Reply> X11Answer(Reply* (*wait)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                           xcb_connection_t* connection, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  TXcbReply<Reply> reply(wait(connection, cookie, &error));
  std::free(error);
  return reply;
}

// A window's property, asked for when made and read when first needed, so
// that the questions about many windows travel together. At most maxWords
// 32-bit words of the value are asked for.
class TX11PropertyAnswer {
 public:
  TX11PropertyAnswer(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                     std::uint32_t type, std::uint32_t maxWords);
  ~TX11PropertyAnswer();
  TX11PropertyAnswer(TX11PropertyAnswer&& other) noexcept;
  TX11PropertyAnswer(const TX11PropertyAnswer&) = delete;
  TX11PropertyAnswer& operator=(const TX11PropertyAnswer&) = delete;
  TX11PropertyAnswer& operator=(TX11PropertyAnswer&&) = delete;

  // The property as answered; of no type and empty when the window has it
  // not, is gone, or the answer's value runs past the answer itself.
  const TX11Property& Value();

 private:
  xcb_connection_t* connection_;
  xcb_get_property_cookie_t cookie_{};
  bool waiting_ = false;
  TXcbReply<xcb_get_property_reply_t> reply_;
  TX11Property value_;
};
