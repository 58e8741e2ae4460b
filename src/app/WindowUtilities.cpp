#include <filesystem>
#include <system_error>

#include "app/MainForRun.h"
#include "core/Messages.h"

bool TMainForRunF::EnsureFolder(const std::string& path, bool quiet) {
  if (!EditorMode || PlayOnly || RunTimeExe) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  if (!quiet && !AskYesNo(path + "\nが見つかりません。フォルダを作成してよろしいですか？")) return false;
  if (std::filesystem::create_directories(path, ec) && !ec) return true;
  ShowErrorMessage(path + " の作成に失敗しました。");
  return false;
}
