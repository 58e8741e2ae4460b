#include "platform/ScreenCursors.h"

#include <map>
#include <utility>

namespace {

std::map<int, TCursorPicture>& Registry() {
  static std::map<int, TCursorPicture> registry;
  return registry;
}

}  // namespace

void RegisterScreenCursor(int id, TCursorPicture picture) { Registry()[id] = std::move(picture); }

const TCursorPicture* FindScreenCursor(int id) {
  const auto found = Registry().find(id);
  return found == Registry().end() ? nullptr : &found->second;
}
