/*
 * Builds the board-size entries the user picks from and reads sizes back out of their text.
 * BoardSizeItems lays out the monitors' full-screen entries, then the presets, then one custom
 * entry that must stay last. SelectedBoardSizeItem finds the current size by parsing each entry
 * with ParseBoardSize and falls back to that last index. AskCustomBoardSize makes the new text for
 * the custom entry in the same "WxH" form, so it can stand in that last place.
 */
#include "ui/panels/BoardSizeList.h"

#include <charconv>

#include "ui/editors/ChangeObjF.h"

namespace {

// Each preset begins with "WxH" so ParseBoardSize can read it back; the label after the height is
// never read.
constexpr const char* kPresets[] = {
    "320x240",           "640x480",           "800x600",           "1024x768",
    "400x225 (ワイド)",  "800x450 (ワイド)",  "1280x720 (ワイド)", "1600x900 (ワイド)",
    "891x630 (横用紙)",  "1181x840 (横用紙)", "1485x1050 (横用紙)", "1782x1260 (横用紙)",
    "630x891 (縦用紙)",  "840x1181 (縦用紙)", "1050x1485 (縦用紙)", "1260x1782 (縦用紙)",
};
constexpr const char* kCustomSuffix = " (ｶｽﾀﾑ設定)";

std::string SizeText(TBoardSize size) { return std::to_string(size.Width) + "x" + std::to_string(size.Height); }

}  // namespace

std::vector<std::string> BoardSizeItems(const std::vector<TBoardSize>& monitors, TBoardSize current) {
  std::vector<std::string> items;
  for (std::size_t n = 0; n < monitors.size(); ++n)
    items.push_back(SizeText(monitors[n]) + (n == 0 ? " (全画面)" : " (全画面" + std::to_string(n + 1) + ")"));
  for (const char* preset : kPresets) items.emplace_back(preset);
  items.push_back(SizeText(current) + kCustomSuffix);
  return items;
}

int SelectedBoardSizeItem(const std::vector<std::string>& items, TBoardSize current) {
  if (items.empty()) return -1;
  // The last item is never parsed: it is the answer whenever no earlier entry matches.
  const int custom = static_cast<int>(items.size()) - 1;
  // The size is compared, not the text's start: "640x48" is no "640x480".
  for (int i = 0; i < custom; ++i)
    if (ParseBoardSize(items[static_cast<std::size_t>(i)]) == current) return i;
  return custom;
}

std::optional<TBoardSize> ParseBoardSize(const std::string& item) {
  TBoardSize size;
  const char* end = item.data() + item.size();
  // For "1280x720 (ワイド)": the width reads 1280 and stops at 'x', x is 4, and the height reads 720
  // and stops at the space.
  const auto width = std::from_chars(item.data(), end, size.Width);
  const std::size_t x = item.find('x');
  if (width.ec != std::errc() || x == std::string::npos) return std::nullopt;
  const auto height = std::from_chars(item.data() + x + 1, end, size.Height);
  if (height.ec != std::errc()) return std::nullopt;
  return size;
}

std::optional<std::string> AskCustomBoardSize(TObj* board) {
  if (!board) return std::nullopt;
  TChangeObjF dialog(TChangeMode::BoardSize, board);
  dialog.ShowModal();
  if (!dialog.Accepted) return std::nullopt;
  return SizeText({dialog.ResultRect.Width(), dialog.ResultRect.Height()}) + kCustomSuffix;
}
