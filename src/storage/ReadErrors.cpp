// Boards read with errors: the first reader that finds bytes it cannot use
// tells the user once, and the board is never saved back over its file.

#include "core/Messages.h"
#include "platform/ClockSource.h"
#include "platform/UniqueFile.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr char kDrawDataPrefix[] = "DrawData.";
constexpr char kConfigStream[] = "TmExeConfig.dat";

// What a stream holds, for the message: "<part>!<suffix>" belongs to a part,
// "DrawData.<n>" is the drawing of page n.
std::string StreamContent(const std::string& name) {
  if (name.rfind(kDrawDataPrefix, 0) == 0)
    return "ﾍﾟｰｼﾞ " + name.substr(sizeof kDrawDataPrefix - 1) + " の手書き";
  if (name == kConfigStream) return "ﾎﾞｰﾄﾞの設定";
  const std::size_t bang = name.find('!');
  if (bang != std::string::npos && bang > 0) return "部品 " + name.substr(0, bang) + " のﾃﾞｰﾀ";
  return "ﾃﾞｰﾀ " + name;
}

}  // namespace

void TPFile::NoteReadError(const std::string& what) {
  if (ReadFailed) return;
  ReadFailed = true;
  // A container made from a memory image (a board received from another)
  // reads from a temp copy, which is no name to give.
  const std::string& source = SourcePath;
  std::string text = (source.empty() ? "" : source + "\r") + "読み込みｴﾗｰが発生しました。\r\r" + what;
  if (!SourcePath.empty()) {
    SaveAsidePath = DatedFileName(SourcePath, LocalDateTime());
    text += "\r\r元のﾌｧｲﾙには上書きせず、保存は次のﾌｧｲﾙに行います。\r" + SaveAsidePath;
  }
  ShowErrorMessage(text);
}

void TVFile::NoteReadError(const std::string& what) {
  if (Container) Container->NoteReadError(what);
}

void TVFile::NoteDamage() { NoteReadError(StreamContent(Name) + "が壊れています。"); }
