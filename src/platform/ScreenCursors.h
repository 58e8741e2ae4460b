#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The program's own screen cursors by id, registered once at start-up and
// shown by the desktop whenever a window or the screen is given that id.
// A registered id without a picture shows the platform's arrow.
struct TCursorPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t HotX = 0;
  int32_t HotY = 0;
  std::vector<uint32_t> Pixels;  // 0xAARRGGBB, rows from the top; empty: the arrow

  bool HasPicture() const {
    return Width > 0 && Height > 0 && Pixels.size() == static_cast<size_t>(Width) * static_cast<size_t>(Height);
  }
};

// Replaces what id shows by what load makes when id is first asked for: the
// pictures of cursors never shown are never read (the start-up reads none).
void RegisterScreenCursor(int id, std::function<TCursorPicture()> load);
// The picture registered for id; null when id was never registered.
const TCursorPicture* FindScreenCursor(int id);
