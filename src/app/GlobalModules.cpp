#include "app/GlobalModules.h"

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/MainFormBoardHost.h"
#include "app/MainFormRunLoopHost.h"
#include "board/TmExeDM.h"
#include "core/CursorDM.h"
#include "core/Progress.h"
#include "journal/CommToBLink.h"
#include "journal/JournalKinds.h"
#include "media/MediaKinds.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "net/NetShareHost.h"
#include "parts/PartKinds.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/ScriptProgramHost.h"
#include "script/run/SimMain.h"
#include "script/run/RunLoopHost.h"
#include "script/run/SimMainHost.h"
#include "storage/FileM.h"

TGlobalModules::TGlobalModules(const std::string& exePath, const std::string& commandLine) {
  // The kinds are known before the main form may open a board.
  RegisterPartKinds();
  RegisterMediaKinds();
  RegisterJournalKinds();
  MainForRun = std::make_unique<TMainForRunF>();
  MainForRun->ExePath = exePath;
  MainForRun->CommandLine = commandLine;
  MainForRun->ParseCommandLine(commandLine);
  MainForRun->FormCreate();
  CreationOrder.push_back("TMainForRunF");
  MainForRunHost = std::make_unique<TMainForRunEngineHost>(*MainForRun);
  SimMain = std::make_unique<TSimMainF>();
  CreationOrder.push_back("TSimMainF");
  FileMod = std::make_unique<TFileM>();
  CreationOrder.push_back("TFileM");
  Prog = std::make_unique<TProgF>();
  CreationOrder.push_back("TProgF");
  Print = std::make_unique<TPrintF>();
  CreationOrder.push_back("TPrintF");
  Exec = std::make_unique<TExecDM>();
  CreationOrder.push_back("TExecDM");
  ProgressF();
  CreationOrder.push_back("TProgressF");
  TmExe = std::make_unique<TTmExeDM>();
  CreationOrder.push_back("TTmExeDM");
  Cursors = std::make_unique<TCursorDM>();
  CreationOrder.push_back("TCursorDM");
  CommToBLink = std::make_unique<TCommToBLinkF>();
  CreationOrder.push_back("TCommToBLinkF");

  ProgramHostImpl = std::make_unique<TScriptProgramHost>();
  RunEngineHostImpl = std::make_unique<TSimMainHost>();
  BoardHostImpl = std::make_unique<TMainFormBoardHost>();
  ShareHostImpl = std::make_unique<TNetShareHost>();
  RunLoopHostImpl = std::make_unique<TMainFormRunLoopHost>();
  SetProgramHost(ProgramHostImpl.get());
  SetRunEngineHost(RunEngineHostImpl.get());
  SetBoardHost(BoardHostImpl.get());
  SetShareHost(ShareHostImpl.get());
  SetChangeHub(CommToBLink.get());
  SetRunLoopHost(RunLoopHostImpl.get());
}

TGlobalModules::~TGlobalModules() {
  // The board goes while the modules it calls on its way out still exist.
  if (TmExe) {
    TmExe->FreeDrawDataCaches(true);
    TmExe->BoardPart = nullptr;
  }
  if (MainForRun) {
    MainForRun->ShownBoard = nullptr;
    MainForRun->BoardRoot.reset();
  }
  SetChangeHub(nullptr);
  CommToBLink.reset();
  Cursors.reset();
  TmExe.reset();
  Exec.reset();
  Print.reset();
  Prog.reset();
  FileMod.reset();
  SimMain.reset();
  MainForRunHost.reset();
  MainForRun.reset();
  SetRunLoopHost(nullptr);
  SetShareHost(nullptr);
  SetBoardHost(nullptr);
  SetRunEngineHost(nullptr);
  SetProgramHost(nullptr);
}
