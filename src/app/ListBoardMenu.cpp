// What a teacher does with one tile of the file-list board: open it here or
// in a new window, move its file to the trash, rename it (or only renew its
// date, which brings it to the front), put a shortcut to it on the desktop;
// and the list's settings command.

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandQueue.h"
#include "app/ListBoard.h"
#include "app/MainForRun.h"
#include "app/ProgramArguments.h"
#include "app/WindowDialogs.h"
#include "app/WindowHints.h"
#include "app/OpenFileKinds.h"
#include "app/PopupViews.h"
#include "board/BoardMenu.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "documents/ListFiles.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "platform/ShortcutFile.h"
#include "platform/Trash.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "storage/FileM.h"
#include "ui/panels/TmExeDialogF.h"

namespace fs = std::filesystem;

namespace {

// Must equal kCommandTiles[2] in ListBoard.cpp, the name the open-file tile is built with.
constexpr char kOpenFileTile[] = "ファイルを開く";
// Label and pattern pairs separated by '|'; filterIndex 1 in AskListFile selects the first pair.
constexpr char kOpenFileFilter[] =
    "読み込み可能なﾌｧｲﾙ (*.jpeg,*.gif,*.bmp,*.dib,*.png,,,)|*.jpeg;*.bhn;*.gif;*.bmp;*.dib;*.jpg;*.png;*.exe;*.tmr;"
    "*.tms;*.tmn;*.ppt;*.pptx;*.pptm;*.pot;*.potx;*.potm;*.pps;*.ppsx;*.ppsm|"
    "画像ﾌｧｲﾙ (*.gif,*.bmp,*.dib,*.jpg,*.png)|*.gif;*.bmp;*.dib;*.jpg;*.png|"
    "部品,JPEG部品,実行ﾌｧｲﾙ (*.bhn,*.jpeg,*.exe)|*.bhn;*.jpeg;*.exe|記録ﾌｧｲﾙ (*.tmr)|*.tmr|"
    "設定ﾌｧｲﾙ (*.tms)|*.tms|ﾊﾟﾜｰﾎﾟｲﾝﾄﾌｧｲﾙ (*.ppt,*.pptx,*.pptm,,,)|*.ppt;*.pptx;*.pptm;*.pot;*.potx;*.potm;*.pps;"
    "*.ppsx;*.ppsm|全てのﾌｧｲﾙ (*.*)|*.*";
// The program name the open entries answer to: a renamed copy of the
// program is a self-running board, which opens nothing else.
constexpr char kProgramFileName[] = "tarmola";

// Board tiles are 255 x 195 and settings and command tiles are 255 x 48, both executable parts.
// Every tile action starts with this test, so other parts are ignored.
bool IsTile(const TObj* part) {
  return part && part->Kind == kKindExe && part->Width == 255 && (part->Height == 195 || part->Height == 48);
}

std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }

TMenuItem Entry(const char* name, const char* caption, bool enabled) {
  TMenuItem item;
  item.Name = name;
  item.Caption = caption;
  item.Enabled = enabled;
  return item;
}

}  // namespace

// Without an item the menu uses a default TTileMenuState. The chosen entry is routed by its Name,
// which therefore must match the names given to Entry below.
void TListBoard::PopupListMenu(TObj* item) {
  const TTileMenuState state =
      item ? TileMenuState(IsTile(item), item->Width, item->Height, item->Text, item->Name) : TTileMenuState{};
  TMenuItem menu;
  menu.Children = {Entry("OpenMenuItem", "開く(&O)", state.Open),
                   Entry("OpenNewWindowMenuItem", "新しいｳｨﾝﾄﾞｳで開く(&W)", state.OpenNewWindow),
                   MenuSeparator(),
                   Entry("DeleteMenuItem", "削除・ゴミ箱に移動(&D)", state.Delete),
                   Entry("ChangeFileNameMItem", "ﾌｧｲﾙ名の変更・日時更新(&M)", state.Rename),
                   Entry("MakeShortCutMItem", "ｼｮｰﾄｶｯﾄをﾃﾞｽｸﾄｯﾌﾟに作成(&S)", state.Shortcut),
                   MenuSeparator(),
                   Entry("ReLoadMItem", "最新の情報に更新(&R)", true),
                   Entry("ExitMenuItem", "終了(&Q)", true)};
  menu.Children[0].Default = true;
  TPopupViews* popups = Main.Hints().Popups();
  const TMenuItem* chosen = popups ? popups->PopupBoardMenu(menu) : nullptr;
  // No popup view, or no choice made, ends here with nothing done.
  if (!chosen) return;
  const std::string name = chosen->Name;
  if (name == "OpenMenuItem") OpenMenuItemClick(TListMenuEntry::Open, item);
  else if (name == "OpenNewWindowMenuItem") OpenMenuItemClick(TListMenuEntry::OpenNewWindow, item);
  else if (name == "DeleteMenuItem") OpenMenuItemClick(TListMenuEntry::Delete, item);
  else if (name == "ChangeFileNameMItem") OpenMenuItemClick(TListMenuEntry::ChangeFileName, item);
  else if (name == "MakeShortCutMItem") OpenMenuItemClick(TListMenuEntry::MakeShortCut, item);
  else if (name == "ReLoadMItem") ReLoadMItemClick();
  else if (name == "ExitMenuItem") Main.Close();
}

// The open-file dialog of the list board; the file chosen, empty when cancelled.
std::string TListBoard::AskListFile() {
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Open;
  request.title = "ファイルを開く";
  request.filter = kOpenFileFilter;
  request.defaultExtension = ".jpeg";
  request.filterIndex = 1;
  request.folder = ListOpenFolder;
  const TFileDialogAnswer answer = Main.Dialogs().AskFileDialog(request, true);
  // A cancelled dialog or an empty first path gives an empty string and leaves ListOpenFolder as
  // it was.
  if (!answer.accepted || answer.paths.empty() || answer.paths[0].empty()) return {};
  ListOpenFolder = fs::path(answer.paths[0]).parent_path().string();
  return answer.paths[0];
}

// The run ends and the window opens the board next, or a new board with the
// settings file.
void TListBoard::OpenInThisWindow(const std::string& path) {
  // A settings file is remembered as the settings path, with document "*" so a new board follows
  // it; any other path becomes the document. Both wait for the run to stop.
  if (LowerExtensionOf(path) == ".tms") {
    Main.SetSettingsPath(path);
    Main.SetDocumentPath("*");
  } else {
    Main.SetDocumentPath(path);
  }
  RunControl().RequestStop();
}

// ownProgram holds only when the program's file name is exactly kProgramFileName. Without it the
// settings tile still posts command 61 and the open-file dialog still shows, but nothing is
// opened.
void TListBoard::OpenListTarget(TObj* part, const std::string& requested) {
  if (!part) return;
  const std::string& exePath = Main.Arguments().ExePath();
  const bool ownProgram = fs::path(exePath).filename().string() == kProgramFileName;
  std::string target = requested;
  if (target == "?") {
    if (part->Name == "新しいボード") {
      target = "*";
    } else if (part->Name == "透明なボード") {
      target = "**";
    } else if (part->Name == "設定の変更") {
      // The settings tile's animation is stopped and the tile put back on page 0, then the command
      // is posted rather than run here.
      PartAnimation().StopPartAnimation(part, nullptr);
      part->SetPagePosition(0);
      PostListSettingsCommand();
      return;
    } else if (part->Text == "?") {
      target = AskListFile();
      if (target.empty()) return;
      if (ownProgram && LowerExtensionOf(target) == ".tms") {
        Main.SetSettingsPath(target);
        // The "*tms" document marker tells RunListSettingsCommand to load this settings file
        // before showing the dialog.
        Main.SetDocumentPath("*tms");
        PostListSettingsCommand();
        return;
      }
    } else {
      target = part->Text;
    }
  }
  if (ownProgram) OpenInThisWindow(target);
}

void TListBoard::OpenMenuItemClick(TListMenuEntry entry, TObj* tile) {
  if (!IsTile(tile)) return;
  std::string path;
  // A board tile's path comes from its entry; an entry with no path opens a new board.
  if (tile->Height == 195) {
    path = EntryPath(tile->Text);
    if (path.empty()) path = "*";
  } else if (tile->Name == "新しいボード") {
    path = "*";
  } else if (tile->Name == "透明なボード") {
    path = "**";
  } else if (tile->Name == "設定の変更") {
    PostListSettingsCommand();
    return;
  } else if (tile->Name == kOpenFileTile) {
    // A shortcut for the open-file tile needs no file, so the dialog is skipped and "?" stands for
    // the board list.
    if (entry == TListMenuEntry::MakeShortCut) {
      path = "?";
    } else {
      path = AskListFile();
      if (path.empty()) return;
    }
  } else {
    path = tile->Text;
  }

  const std::string& exePath = Main.Arguments().ExePath();
  const bool ownProgram = fs::path(exePath).filename().string() == kProgramFileName;
  switch (entry) {
    case TListMenuEntry::Open:
      if (ownProgram) OpenInThisWindow(path);
      return;
    case TListMenuEntry::OpenNewWindow:
      // The path goes over as one argument, blanks and all.
      if (ownProgram && FileM) FileM->QueueFileLaunch(exePath, QuotedArgument(path));
      return;
    case TListMenuEntry::Delete: {
      // No 48-high tile whose text holds '?', which covers every command tile, can be deleted or
      // renamed.
      if (tile->Height == 48 && tile->Text.find('?') != std::string::npos) return;
      // The tile is hidden at once; the list itself is not collected again here.
      tile->SetAlpha(0);
      std::string why;
      if (!MoveToTrash(path, why)) ShowErrorMessage("ゴミ箱への移動に失敗しました。\r" + path);
      return;
    }
    case TListMenuEntry::ChangeFileName: {
      if (tile->Height == 48 && tile->Text.find('?') != std::string::npos) return;
      const fs::path p(path);
      const std::string folder = p.parent_path().string() + "/";
      const std::string ext = p.extension().string();
      const std::string base = p.stem().string();
      const std::string answer = InputTextDialog("ﾌｧｲﾙ名の変更・日時更新", base, kInputRename);
      // An answer beginning with '\r' ends the action with nothing changed.
      if (!answer.empty() && answer[0] == '\r') return;
      // The comparison ignores case, so "Plan" answered with "plan" renames nothing and only
      // renews the date.
      if (strcasecmp(answer.c_str(), base.c_str()) != 0) {
        // FreeFileName picks a name in the same folder with the same extension; an empty result
        // counts as failure.
        const std::string target = FreeFileName(folder, CleanFileName(answer), ext);
        if (target.empty() || !RenameNoReplace(path, target)) {
          ShowErrorMessage("ﾌｧｲﾙ名の変更に失敗しました。\r" + path + "\r" + target);
          return;
        }
        path = target;
      }
      // The renewed date moves the file in the list, which ReLoadMItemClick collects and builds
      // again.
      TouchFile(path);
      ReLoadMItemClick();
      return;
    }
    case TListMenuEntry::MakeShortCut: {
      TShortcutFile record;
      const std::string settings = Main.SettingsPath();
      const std::string s = Stem(settings);
      std::string link;
      record.Path = exePath;
      // With settings "/d/Class.tms" and path "*", the arguments are the quoted settings path, a
      // blank and "*", and the link is named for a new board with "_Class" appended.
      if (path == "*" || path == "**") {
        const std::string kind = path == "*" ? "新しい" : "透明な";
        record.Arguments = settings.empty() ? path : QuotedArgument(settings) + " " + path;
        link = kind + "ボード" + (settings.empty() ? "" : "_" + s);
        record.Description = link + "へのショートカット";
      } else if (path == "?") {
        // The board list: the start with "?" opens it.
        record.Arguments = settings.empty() ? "?" : QuotedArgument(settings) + " ?";
        link = settings.empty() ? "タルモラ" : "タルモラ_" + s;
        record.Description = settings.empty() ? "タルモラ へのショートカット" : link + "へのショートカット";
      } else if (LowerExtensionOf(path) == ".tms") {
        // A settings file starts the program with it and "***"; the shortcut is named after the
        // file's stem.
        record.Arguments = QuotedArgument(path) + " ***";
        link = Stem(path) + "ボード";
        record.Description = link + "へのショートカット";
      } else {
        // Any other file gets a shortcut to the file itself rather than to the program.
        record.Path = path;
        link = Stem(path);
        record.Description = fs::path(path).filename().string() + " へのショートカット";
      }
      if (CreateDesktopShortcut(record, link))
        ShowInfoMessage("ﾃﾞｽｸﾄｯﾌﾟにｼｮｰﾄｶｯﾄを作成しました。\rｼｮｰﾄｶｯﾄのﾀﾞﾌﾞﾙｸﾘｯｸで起動出来ます。\r"
                        "ｼｮｰﾄｶｯﾄをﾀｽｸﾊﾞｰにﾄﾞﾗｯｸﾞして追加する事も可能です。");
      else
        ShowErrorMessage("ｼｮｰﾄｶｯﾄの作成に失敗しました。ﾌｧｲﾙが書き込み禁止でないか確認下さい。\r" + record.Path);
      return;
    }
  }
}

void TListBoard::PostListSettingsCommand() {
  // The command goes through the queue with no sender, so it runs on a later idle pass.
  Main.Commands().PostCommand(nullptr, 0, TCommandCode::ListBoardSettings);
}

void TListBoard::RunListSettingsCommand() {
  // The marker is cleared first, so the settings file is loaded only once even if the dialog leads
  // to another pass.
  if (Main.DocumentPath() == "*tms") {
    Main.SetDocumentPath("");
    if (TTmExeDM* engine = Main.Engine()) engine->LoadSettingsFile(Main.SettingsPath(), false);
  }
  ShowSettingsDialog();
  const std::string& data = Main.DataFolder();
  const std::string folder = ListSettingsFolder(ListSettingsFile(Main.SettingsPath(), data), data);
  std::vector<std::string> now = CollectListEntries(folder, ".tms");
  std::vector<std::string> shown = SettingsFiles;
  // Only which files there are, with their dates and sizes, counts; the
  // order of the listing does not.
  auto plain = [](std::vector<std::string>& list) {
    // Each entry is cut to what starts at its first '\n' (the whole entry when it has none);
    // "k\nX" becomes "\nX".
    for (std::string& entry : list) entry = entry.substr(entry.find('\n') == std::string::npos ? 0 : entry.find('\n'));
    std::sort(list.begin(), list.end());
  };
  plain(now);
  plain(shown);
  // Only a real change in the settings files rebuilds the list.
  if (now != shown) ReLoadMItemClick();
}
