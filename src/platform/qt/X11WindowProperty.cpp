#include "platform/qt/X11WindowProperty.h"

#include <cstring>
#include <utility>

std::uint32_t X11Atom(xcb_connection_t* connection, const char* name) {
  const TXcbReply<xcb_intern_atom_reply_t> reply = X11Answer(
      xcb_intern_atom_reply, connection,
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name));
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

TX11PropertyAnswer::TX11PropertyAnswer(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                                       std::uint32_t type, std::uint32_t maxWords)
    : connection_(connection) {
  // No window holds a property the server has no name for.
  if (property == XCB_ATOM_NONE) return;
  cookie_ = xcb_get_property(connection, 0, window, property, type, 0, maxWords);
  waiting_ = true;
}

TX11PropertyAnswer::~TX11PropertyAnswer() {
  if (waiting_) xcb_discard_reply(connection_, cookie_.sequence);
}

TX11PropertyAnswer::TX11PropertyAnswer(TX11PropertyAnswer&& other) noexcept
    : connection_(other.connection_),
      cookie_(other.cookie_),
      waiting_(std::exchange(other.waiting_, false)),
      reply_(std::move(other.reply_)),
      value_(other.value_) {}

const TX11Property& TX11PropertyAnswer::Value() {
  if (!waiting_) return value_;
  waiting_ = false;
  reply_ = X11Answer(xcb_get_property_reply, connection_, cookie_);
  if (!reply_) return value_;
  // The value's length comes from its item count and format; the bytes the
  // server sent are the answer's own length, which it must not run past.
  const int length = xcb_get_property_value_length(reply_.get());
  const std::uint64_t sent = std::uint64_t{reply_->length} * 4;
  if (length < 0 || static_cast<std::uint64_t>(length) > sent) return value_;
  value_ = {reply_->type, reply_->format,
            {static_cast<const std::uint8_t*>(xcb_get_property_value(reply_.get())), static_cast<std::size_t>(length)}};
  return value_;
}
