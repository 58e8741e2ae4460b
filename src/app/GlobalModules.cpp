/*
 * Builds the program's global forms and data modules in a fixed order and tears them down again.
 * The constructor makes the main form first, gives it the executable path and command line, and
 * runs its start-up. It then makes each module, recording every class name in CreationOrder, and
 * registers the hosts and hubs that other layers call through. The destructor withdraws each
 * registration and clears board pointers, then frees the modules roughly in reverse.
 */
#include "app/GlobalModules.h"

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/MainFormSendHost.h"
#include "app/ProgramHosts.h"
#include "app/RecordTakeHost.h"
#include "app/ShareViewHost.h"
#include "app/ProgramArguments.h"
#include "app/SeeThroughWindow.h"
#include "app/StartUp.h"
#include "app/WindowDialogs.h"
#include "board/JournalBoardHost.h"
#include "board/TmExeDM.h"
#include "core/CursorDM.h"
#include "core/Progress.h"
#include "journal/CommToBLink.h"
#include "journal/JournalHost.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "media/MediaModules.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "net/Net.h"
#include "net/SendBoardHost.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/ValueChangeHost.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/TextEditF.h"
#include "ui/panels/NewPartMakers.h"
#include "ui/panels/PageSelect.h"

namespace {

// Makes a module and notes its name in the order of creation.
template <class T>
void CreateModule(std::unique_ptr<T>& module, std::vector<std::string>& order, const char* name) {
  // Replaces any module already held; the name is recorded only after construction returned, so a
  // throwing constructor leaves no entry in order.
  module = std::make_unique<T>();
  order.push_back(name);
}

}  // namespace

TGlobalModules::TGlobalModules(const std::string& exePath, const std::string& commandLine)
    // The kinds and hosts are known before the main form may open a board.
    : Hosts(std::make_unique<TProgramHosts>()) {
  MainForRun = std::make_unique<TMainForRunF>();
  MainForRun->Arguments().SetExePath(exePath);
  MainForRun->Arguments().ParseCommandLine(commandLine);
  MainForRun->StartUp().FormCreate();
  CreationOrder.push_back("TMainForRunF");
  SetColourSamples(&MainForRun->Dialogs().ColourSamples());
  TColorEditDialogF::MinVisibleAlpha = static_cast<int>(MainForRun->SeeThrough().Picture().FloorPixel >> 24);
  MainForRunHost = std::make_unique<TMainForRunEngineHost>(*MainForRun);
  CreateModule(SimMain, CreationOrder, "TSimMainF");
  CreateModule(FileMod, CreationOrder, "TFileM");
  CreateModule(Prog, CreationOrder, "TProgF");
  CreateModule(Media, CreationOrder, "TWaveM");
  CreateModule(Print, CreationOrder, "TPrintF");
  CreateModule(Exec, CreationOrder, "TExecDM");
  // ProgressF() is called at this point so that its place in CreationOrder matches the name pushed
  // next; no member of this class holds it.
  ProgressF();
  CreationOrder.push_back("TProgressF");
  CreateModule(TmExe, CreationOrder, "TTmExeDM");
  // The main form gets the engine as soon as it exists; the destructor detaches it again before
  // TmExe is freed.
  MainForRun->AttachEngine(TmExe.get());
  CreateModule(Cursors, CreationOrder, "TCursorDM");
  CreateModule(CommToBLink, CreationOrder, "TCommToBLinkF");
  CreateModule(RecSoundForRec, CreationOrder, "TRecSoundForRecF");
  // The journal host takes TmExe by reference, so it must be made after TmExe and reset before it,
  // as the destructor does.
  JournalHostImpl = std::make_unique<TJournalBoardHost>(*TmExe);
  SetJournalHost(JournalHostImpl.get());
  RecordTakes = std::make_unique<TRecordTakeHost>(*MainForRun);
  SetRecTakeHost(RecordTakes.get());
  ShareView = std::make_unique<TShareViewHost>(*MainForRun);
  SetNetBoardView(ShareView.get());
  SetLiveBackdrop(ShareView.get());
  SendHost = std::make_unique<TMainFormSendHost>(*MainForRun);
  SetSendBoardHost(SendHost.get());
  // The hub in place before this one is kept so the destructor can restore it rather than leave
  // null; CommToBLink then serves as both change hub and value-change host.
  PreviousHub = &ChangeHub();
  SetChangeHub(CommToBLink.get());
  SetValueChangeHost(CommToBLink.get());
  SetPageListMarks(&PageSelectF());
  InstallNewPartForms();
}

TGlobalModules::~TGlobalModules() {
  UninstallNewPartForms();
  FreeTextEditors();
  SetColourSamples(nullptr);
  // Sharing ends before the board it shares goes.
  if (NetF) {
    NetF->StopSharing();
    NetF->Board = nullptr;
  }
  // The board goes while the modules it calls on its way out still exist.
  if (TmExe) {
    TmExe->FreeDrawDataCaches(true);
    TmExe->BoardPart = nullptr;
  }
  if (MainForRun) {
    MainForRun->SetShownBoard(nullptr);
    MainForRun->SetBoardRoot(nullptr);
  }
  SetPageListMarks(nullptr);
  SetChangeHub(PreviousHub);
  SetValueChangeHost(nullptr);
  SetJournalHost(nullptr);
  SetRecTakeHost(nullptr);
  SetNetBoardView(nullptr);
  SetLiveBackdrop(nullptr);
  ShareView.reset();
  SetSendBoardHost(nullptr);
  SendHost.reset();
  RecordTakes.reset();
  JournalHostImpl.reset();
  RecSoundForRec.reset();
  CommToBLink.reset();
  Cursors.reset();
  // Detached before TmExe.reset() so the main form keeps no pointer to the freed engine.
  MainForRun->AttachEngine(nullptr);
  TmExe.reset();
  Exec.reset();
  Print.reset();
  Media.reset();
  Prog.reset();
  FileMod.reset();
  SimMain.reset();
  MainForRunHost.reset();
  // Hosts is not reset here; being declared first among the members, it is destroyed last, after
  // this body ends.
  MainForRun.reset();
}
