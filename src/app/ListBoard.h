#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MainFeature.h"

class TObj;

// The file-list board: tiles for the boards and settings files of the data
// folder, their pictures from a cache filled while nothing else waits, and
// the item menu of a tile.
class TListBoard : private TMainFeature {
 public:
  // Registers the list board's settings command (61).
  explicit TListBoard(TMainForRunF& main);
  ~TListBoard();

  // Collects the board and settings files of the data folder and makes the
  // shown board the list board (one made when there is none), with as many
  // pages as the tiles need; builds page 0. Nothing without a data folder.
  void CollectListFiles();
  // Builds the list page's tiles when it has none yet.
  void BuildListPage(int page);
  // Rebuilds the current page of the list board.
  void RebuildListPage();
  // Empties the thumbnail cache and collects the lists again.
  void ReLoadMItemClick();
  // One slice (about 100 ms) of the shown list page's waiting tile pictures.
  void UpdateThumbnailCache();
  // The item menu of a tile (command 9 on the list board).
  void PopupListMenu(TObj* item);
  enum class TListMenuEntry { Open, OpenNewWindow, Delete, ChangeFileName, MakeShortCut };
  // The entry acts on the tile.
  void OpenMenuItemClick(TListMenuEntry entry, TObj* tile);
  // An executable part on the list board asked for a target the program
  // opens itself: "?" (by the part's name or text) or a board.
  void OpenListTarget(TObj* part, const std::string& target);
  void PostListSettingsCommand();
  // Command 61: loads a settings file an executable part chose, else shows
  // the settings dialog; reloads the list when the settings files changed.
  void RunListSettingsCommand();

  const std::vector<std::string>& ListSettingsFiles() const { return SettingsFiles; }
  // The cache of tile pictures; none before the first picture is needed.
  TObj* ThumbnailCache() const { return Cache.get(); }

 private:
  std::string AskListFile();
  void OpenInThisWindow(const std::string& path);

  std::vector<std::string> SettingsFiles;
  std::vector<std::string> BoardFiles;
  bool ListsCollected = false;
  std::unique_ptr<TObj> Cache;
  bool ThumbnailBusy = false;
  // Where the list board's open-file dialog opens: the folder of the file
  // chosen last.
  std::string ListOpenFolder;
};
