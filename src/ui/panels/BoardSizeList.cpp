#include "ui/panels/BoardSizeList.h"

#include "ui/panels/ButtonCatalogue.h"

namespace {

constexpr const char* kPresets[] = {
    "320x240",           "640x480",           "800x600",           "1024x768",
    "400x225 (ワイド)",  "800x450 (ワイド)",  "1280x720 (ワイド)", "1600x900 (ワイド)",
    "891x630 (横用紙)",  "1181x840 (横用紙)", "1485x1050 (横用紙)", "1782x1260 (横用紙)",
    "630x891 (縦用紙)",  "840x1181 (縦用紙)", "1050x1485 (縦用紙)", "1260x1782 (縦用紙)",
};

std::string SizeText(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string CustomBoardSizeItem(std::int32_t width, std::int32_t height) {
  return SizeText(width, height) + " (ｶｽﾀﾑ設定)";
}

TBoardSizeList BoardSizeList(const std::vector<TMonitorSize>& monitors, std::int32_t width, std::int32_t height) {
  TBoardSizeList list;
  list.MonitorCount = static_cast<int>(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i)
    list.Items.push_back(SizeText(monitors[i].Width, monitors[i].Height) +
                         (i == 0 ? std::string(" (全画面)") : " (全画面" + std::to_string(i + 1) + ")"));
  for (const char* preset : kPresets) list.Items.emplace_back(preset);
  list.Items.push_back(CustomBoardSizeItem(width, height));
  list.Selected = static_cast<int>(list.Items.size()) - 1;
  // The size followed by a blank, or the whole item, so that 320x240 does
  // not match 320x2400.
  const std::string size = SizeText(width, height);
  for (int i = 0; i < list.Selected; ++i) {
    const std::string& item = list.Items[static_cast<std::size_t>(i)];
    if (item.compare(0, size.size(), size) == 0 && (item.size() == size.size() || item[size.size()] == ' ')) {
      list.Selected = i;
      break;
    }
  }
  return list;
}

bool ReadBoardSize(const std::string& item, std::int32_t& width, std::int32_t& height) {
  const std::size_t x = item.find('x');
  if (x == std::string::npos) return false;
  width = LeadingInteger(item);
  height = LeadingInteger(std::string_view(item).substr(x + 1));
  return width > 0 && height > 0;
}
