/*
 * Runs the window's common dialogs and its small menu items. EnsureFolder makes folders only in
 * editing mode, and only when the folder is missing. ExecuteDialog holds DialogOpen true for as
 * long as a dialog runs. AskFileDialog runs the desktop's file dialog through ExecuteDialog,
 * showing the hourglass cursor if asked.
 */
#include "app/WindowDialogs.h"

#include <filesystem>
#include <system_error>

#include "app/MainForRun.h"
#include "app/CommandQueue.h"
#include "core/Colors.h"
#include "core/Messages.h"
#include "platform/Desktop.h"

TWindowDialogs::TWindowDialogs(TMainForRunF& main) : TMainFeature(main) {
  // Every palette index from 0 to 255 gets its RGB value once, when the object is built.
  for (int i = 0; i < 256; ++i) Palette[static_cast<std::size_t>(i)] = PaletteIndexToRgb(i);
}

bool TWindowDialogs::EnsureFolder(const std::string& path, bool quiet) {
  // A folder that already exists also gives false, so true means the folder was made by this call.
  if (!Main.EditorMode() || Main.PlayOnly() || Main.RunTimeExe()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  if (!quiet && !AskYesNo(path + "\nが見つかりません。フォルダを作成してよろしいですか？")) return false;
  // create_directories returns false when it made nothing. That, or any error code, leads to the
  // error box.
  if (std::filesystem::create_directories(path, ec) && !ec) return true;
  ShowErrorMessage(path + " の作成に失敗しました。");
  return false;
}

bool TWindowDialogs::ExecuteDialog(const std::function<bool()>& execute) {
  // While the dialog is up the board window must not push itself in front
  // of it.
  struct TDialogMark {
    // The destructor restores the earlier value rather than clearing it, so nested dialogs keep
    // the flag set until the outermost one closes. The flag is also restored if execute throws.
    explicit TDialogMark(bool& open) : Open(open), Before(open) { Open = true; }
    ~TDialogMark() { Open = Before; }
    bool& Open;
    bool Before;
  } mark(DialogOpen);
  // An empty function counts as cancelled and is never called.
  return execute && execute();
}

TFileDialogAnswer TWindowDialogs::AskFileDialog(const TFileDialogRequest& request, bool busy) {
  // The cursor is set back only after ExecuteDialog has returned and the flag is restored.
  if (busy) CurrentDesktop().SetScreenCursor(kCursorHourGlass);
  TFileDialogAnswer answer;
  ExecuteDialog([&] {
    answer = CurrentDesktop().RunFileDialog(request);
    return answer.accepted;
  });
  if (busy) CurrentDesktop().SetScreenCursor(kCursorDefault);
  return answer;
}

void TWindowDialogs::VersionMItemClick() { ShowInfoMessage("タルモラ プロ\rバージョン 13.0.7"); }

void TWindowDialogs::SaveAVIFileMItemClick() {
  Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::SaveMovie);
}
