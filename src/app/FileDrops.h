#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MainFeature.h"
#include "core/Geometry.h"

class TImg;
class TObj;

// The window a drop arrived on: command 11's data.
enum class TDropWindow : std::int32_t { Main = 0, PageList = 1 };

// Files and items that come into the board: dropped on a window (or pasted),
// chosen in the open-and-add dialog or sent by another program. They wait
// in the pending list for command 11, which offers them in the edit panel
// and puts them where the user chose.
class TFileDrops : private TMainFeature {
 public:
  // Registers the drop (11) and the open-and-add dialog (31).
  explicit TFileDrops(TMainForRunF& main);
  ~TFileDrops();

  // Command 31: pictures and boards chosen go to the drop command (11), a
  // presentation becomes the last page's background; on the file-list board
  // the first file chosen opens as the next board.
  void OpenFilesToAdd();
  // The paths that still exist wait for command 11; nothing is posted when
  // none does.
  void PostFileList(const std::vector<std::string>& paths);
  // Files dropped on a window (or pasted): they wait for command 11; on the
  // file-list board the last one opens as the next board.
  void TakeDroppedFiles(const std::vector<std::string>& paths, TDropWindow window);
  // A drop of another program: its items ("*1" links, "*2" texts, "*2" with
  // a picture), its title and picture wait for command 11.
  void TakeOleDrop(const std::vector<std::string>& files, const std::vector<std::string>& items,
                   const std::string& title, std::unique_ptr<TImg> picture, TDropWindow window = TDropWindow::Main);
  // Command 11: the pending drop list onto the window it was dropped on.
  void DropAtPosition(TDropWindow window, bool ask);
  // A web link as an image part fetched into the temporary folder; none when
  // the link is no picture this program fetches.
  std::unique_ptr<TObj> PartFromUrl(const std::string& url);
  // The data folder in the desktop's file manager.
  void OpenDataFolder();

  // What waits for command 11.
  const std::vector<std::string>& PendingDropFiles() const { return Pending; }
  // The title that came with the last drop of another program.
  const std::string& DropTitle() const { return Title; }
  // The point of the next drop on a window, client pixels (negative x: take
  // the pointer), and the page of a drop on the page list (negative: none).
  void SetDropCursor(TIntPoint at) { Cursor = at; }
  int DropPage() const { return Page; }
  void SetDropPage(int page) { Page = page; }

 private:
  // Where a drop on the window lands: point, target and page.
  void LocateDropPoint(TDropWindow window);
  // Steps of command 11: the part a link, text or picture item makes; a
  // settings file or presentation dropped (true: the drop ends); the items
  // put in with the placement code; the copies on the page list's page; the
  // drop's state cleared.
  std::unique_ptr<TObj> PartFromSpecialItem(const std::string& item);
  bool DropSettingsOrPresentation();
  void InsertDroppedItems(int code, int n);
  void DropOnPageList();
  void EndDrop();

  std::vector<std::string> Pending;
  std::string Title;
  // The picture that came with it (the "*2" item without text).
  std::unique_ptr<TImg> Picture;
  int Page = -1;
  TIntPoint Cursor{-1, -1};
  // Where the open-and-add dialog opens: the folder of the file chosen last.
  std::string AddFilesFolder;
};
