#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The board sizes the settings offer: one full-screen size per monitor, the
// sixteen fixed sizes, and the custom entry (the current size) last.
struct TBoardSizeList {
  std::vector<std::string> Items;
  // The item of the current size: the first that begins with it, else the
  // custom entry.
  int Selected = 0;
  int MonitorCount = 0;
};

struct TMonitorSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

TBoardSizeList BoardSizeList(const std::vector<TMonitorSize>& monitors, std::int32_t width, std::int32_t height);
// The size an item names: the integer it starts with and the one after its
// first "x"; false when either is missing or not above 0.
bool ReadBoardSize(const std::string& item, std::int32_t& width, std::int32_t& height);
// The custom entry for a size.
std::string CustomBoardSizeItem(std::int32_t width, std::int32_t height);
