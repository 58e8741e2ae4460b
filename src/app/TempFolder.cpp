#include "app/TempFolder.h"

#include <ctime>

#include "core/Messages.h"
#include "platform/InstanceFolder.h"
#include "platform/PosixFile.h"

void TTempFolder::Prepare() {
  Remove();
  // Said once, here: every temp file of the run goes where this chose. A
  // folder another user made first is never used.
  const TTempFolderChoice choice = ChooseProgramTempFolder();
  if (!choice.Refused.empty()) {
    std::string text;
    for (const std::string& folder : choice.Refused)
      text += "一時ﾌｧｲﾙ用のﾌｫﾙﾀﾞ " + folder + " が使えません (作れないか、自分専用のﾌｫﾙﾀﾞではありません)。\r";
    if (choice.Folder.empty())
      ShowErrorMessage(text + "一時ﾌｧｲﾙの作成が出来ません。");
    else
      ShowInfoMessage(text + "一時ﾌｧｲﾙは " + choice.Folder + " に作ります。");
  }
  PrepareIn(choice.Folder);
}

void TTempFolder::PrepareIn(const std::string& base) {
  Remove();
  SweepBase = base;
  Folder = MakeInstanceFolder(base, FolderLock);
}

void TTempFolder::SweepGoneInstanceFolders() {
  if (SweepBase.empty()) return;
  // Another instance's folder is left alone while that instance runs: its
  // containers may still be open there.
  SweepInstanceFolders(SweepBase, std::time(nullptr));
  SweepBase.clear();
}

void TTempFolder::Remove() {
  RemoveInstanceFolder(Folder, FolderLock);
  Folder.clear();
}

void TTempFolder::Forget() {
  // The lock is the owner's open file too: closing this handle leaves it held.
  RemoveInstanceFolder({}, FolderLock);
  Folder.clear();
  SweepBase.clear();
}
