#include <cstdio>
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
  // Said once, here: every temp file of the run goes to the system's folder.
  if (const std::string unusable = UnusableTempBase(); !unusable.empty())
    ShowInfoMessage("一時ﾌｧｲﾙ用のﾌｫﾙﾀﾞ " + unusable + " (環境変数 TMPDIR) が使えません。\r"
                    "一時ﾌｧｲﾙはｼｽﾃﾑの一時ﾌｫﾙﾀﾞ " + std::string(P_tmpdir) + " に作ります。");
  const std::string base = ProgramTempFolder();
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
