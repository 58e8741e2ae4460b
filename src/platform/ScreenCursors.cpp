/*
 * Maps cursor ids to a loader and the picture it makes, in one process-wide map; a lookup runs the
 * loader once and keeps the result.
 */
#include "platform/ScreenCursors.h"

#include <map>
#include <utility>

namespace {

struct TEntry {
  TCursorPicture Picture;
  // Makes the picture when it is first asked for; empty once made.
  std::function<TCursorPicture()> Load;
};

std::map<int, TEntry>& Registry() {
  static std::map<int, TEntry> registry;
  return registry;
}

}  // namespace

void RegisterScreenCursor(int id, std::function<TCursorPicture()> load) {
  Registry()[id] = {TCursorPicture{}, std::move(load)};
}

const TCursorPicture* FindScreenCursor(int id) {
  const auto found = Registry().find(id);
  if (found == Registry().end()) return nullptr;
  TEntry& entry = found->second;
  // The loader is emptied before it runs, so it runs at most once.
  if (entry.Load) entry.Picture = std::exchange(entry.Load, nullptr)();
  return &entry.Picture;
}
