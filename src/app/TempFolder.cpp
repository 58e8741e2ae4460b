#include <ctime>

#include "app/MainForRun.h"
#include "core/Colors.h"
#include "core/Messages.h"
#include "platform/InstanceFolder.h"
#include "platform/PosixFile.h"

void TMainForRunF::PrepareTempFolder() {
  const std::size_t slash = ExePath.rfind('/');
  if (slash != std::string::npos) ProgramFolder = ExePath.substr(0, slash + 1);
  for (int i = 0; i < 256; ++i) PaletteColors[static_cast<std::size_t>(i)] = PaletteIndexToRgb(i);
  RemoveTempFolder();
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
  const std::string& base = choice.Folder;
  InstanceSweepBase = base;
  TempFolder = MakeInstanceFolder(base, TempFolderLock);
}

void TMainForRunF::SweepGoneInstanceFolders() {
  if (InstanceSweepBase.empty()) return;
  // Another instance's folder is left alone while that instance runs: its
  // containers may still be open there.
  SweepInstanceFolders(InstanceSweepBase, std::time(nullptr));
  InstanceSweepBase.clear();
}

void TMainForRunF::RemoveTempFolder() {
  RemoveInstanceFolder(TempFolder, TempFolderLock);
  TempFolder.clear();
}
