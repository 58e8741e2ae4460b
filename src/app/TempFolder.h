#pragma once

#include <string>

// This instance's own temporary folder (mode 0700, held by a lock), and the
// folders of instances that have gone, removed once the board shows.
class TTempFolder {
 public:
  TTempFolder() = default;
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Makes the folder. Those of instances that have gone and are a day old
  // are removed later (SweepGoneInstanceFolders): looking at every folder
  // left beside it must not hold the board's first view back.
  void Prepare();
  // The same under base: the folder of the gone instances to sweep too.
  void PrepareIn(const std::string& base);
  // Removes the folders Prepare left to remove, once; called by the upkeep
  // once the start-up has shown the board.
  void SweepGoneInstanceFolders();
  bool SweepPending() const { return !SweepBase.empty(); }
  // Removes the folder and its contents at exit.
  void Remove();
  // A process forked from the owner lets go of the folder and its lock's
  // handle without removing it: the folder stays the owner's.
  void Forget();
  // Empty: none (nothing to clean at exit).
  const std::string& Path() const { return Folder; }
  // The lock that marks the folder as in use; -1 when none.
  int Lock() const { return FolderLock; }

 private:
  std::string Folder;
  // The folder whose gone instances' folders are still to be removed; empty
  // once done.
  std::string SweepBase;
  int FolderLock = -1;
};
