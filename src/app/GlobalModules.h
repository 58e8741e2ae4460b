#pragma once

#include <memory>
#include <string>
#include <vector>

class TMainForRunF;
class TMainForRunEngineHost;
class TSimMainF;
class TFileM;
class TProgF;
class TMediaModules;
class TPrintF;
class TExecDM;
class TTmExeDM;
class TCursorDM;
class TCommToBLinkF;
class TRecSoundForRecF;
class TJournalBoardHost;
class TRecordTakeHost;
class TShareViewHost;
class TMainFormSendHost;
class TProgramHosts;
class TChangeHub;

// The program's global forms and data modules, one each, created in a fixed
// order (the main window first: its start-up waits for the others) and freed
// in the opposite order. The kinds and the lower layers' hosts are registered
// before the first module and withdrawn after the last.
class TGlobalModules {
 public:
  // exePath: the executable; commandLine: the arguments as one line.
  TGlobalModules(const std::string& exePath, const std::string& commandLine);
  ~TGlobalModules();
  TGlobalModules(const TGlobalModules&) = delete;
  TGlobalModules& operator=(const TGlobalModules&) = delete;

  // Class names in the order the modules were made.
  std::vector<std::string> CreationOrder;

 private:
  // Declared first: the hosts outlive every module.
  std::unique_ptr<TProgramHosts> Hosts;
  std::unique_ptr<TMainForRunF> MainForRun;
  // The main window as the engine's host, registered while it lives.
  std::unique_ptr<TMainForRunEngineHost> MainForRunHost;
  std::unique_ptr<TSimMainF> SimMain;
  std::unique_ptr<TFileM> FileMod;
  std::unique_ptr<TProgF> Prog;
  std::unique_ptr<TMediaModules> Media;
  std::unique_ptr<TPrintF> Print;
  std::unique_ptr<TExecDM> Exec;
  std::unique_ptr<TTmExeDM> TmExe;
  std::unique_ptr<TCursorDM> Cursors;
  std::unique_ptr<TCommToBLinkF> CommToBLink;
  std::unique_ptr<TRecSoundForRecF> RecSoundForRec;
  std::unique_ptr<TJournalBoardHost> JournalHostImpl;
  std::unique_ptr<TRecordTakeHost> RecordTakes;
  // The main window as live sharing sees it, registered while it lives.
  std::unique_ptr<TShareViewHost> ShareView;
  std::unique_ptr<TMainFormSendHost> SendHost;
  // The change hub registered before the module's own, registered again
  // when it goes.
  TChangeHub* PreviousHub = nullptr;
};
