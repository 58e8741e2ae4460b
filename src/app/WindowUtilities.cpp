#include <filesystem>
#include <system_error>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

TRect TMainForRunF::GetStartWindowRect() {
  const TDesktopRect area = CurrentDesktop().WorkArea();
  const TRect work{area.left, area.top, area.right, area.bottom};
  TRect result;
  if (TmExeDM) {
    const TConfigRect& saved = TmExeDM->WindowRect;
    result = {saved.Left, saved.Top, saved.Right, saved.Bottom};
  }
  if (!result.IsEmpty()) {
    // A window whose title band cannot be reached on the screen is not used.
    const TRect titleBand{result.left, result.top, result.right, result.top + FrameHeight};
    if (IntersectRects(titleBand, work).IsEmpty()) result = {};
  }
  if (result.IsEmpty()) {
    std::int64_t w = BoardRoot ? BoardRoot->Width : 640;
    std::int64_t h = BoardRoot ? BoardRoot->Height : 480;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (EditorMode) {
      if (w < 640) {
        h = static_cast<std::int64_t>(640.0 / static_cast<double>(w) * static_cast<double>(h));
        w = 640;
      }
      if (h < 480) {
        w = static_cast<std::int64_t>(480.0 / static_cast<double>(h) * static_cast<double>(w));
        h = 480;
      }
    }
    const std::int64_t ww = work.Width(), wh = work.Height();
    for (int round = 0; round < 20; ++round) {
      if (w + FrameWidth <= ww && h + FrameHeight <= wh) break;
      if (w * 3 / 4 + FrameWidth <= ww && h * 3 / 4 + FrameHeight <= wh) {
        w = w * 3 / 4;
        h = h * 3 / 4;
        break;
      }
      w /= 2;
      h /= 2;
    }
    const std::int64_t width = w + FrameWidth, height = h + FrameHeight;
    const std::int64_t left = work.left + (ww - width) / 2, top = work.top + (wh - height) / 2;
    result = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(left + width),
              static_cast<std::int32_t>(top + height)};
  }
  if (TmExeDM) TmExeDM->WindowRect = {result.left, result.top, result.right, result.bottom};
  return result;
}

bool TMainForRunF::EnsureFolder(const std::string& path, bool quiet) {
  if (!EditorMode || PlayOnly || RunTimeExe) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  if (!quiet && !AskYesNo(path + "\nが見つかりません。フォルダを作成してよろしいですか？")) return false;
  if (std::filesystem::create_directories(path, ec) && !ec) return true;
  ShowErrorMessage(path + " の作成に失敗しました。");
  return false;
}
