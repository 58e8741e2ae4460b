/*
 * Installs this program's hosts into the lower layers' process-wide host slots for as long as a
 * TProgramHosts lives, and puts back the hosts that were there before when it dies. The
 * constructor first records the current hosts in TPrevious, then registers part, media and journal
 * kinds and sets every slot. Most hosts are owned here through unique_ptr. The button layout,
 * page-effect and text-calculation hosts are objects returned by TmBtnConfigF, AnimEffectDM and
 * TextToCalculation, and are not owned. The destructor restores the slots in reverse order, before
 * the owned hosts are destroyed.
 */
#include "app/ProgramHosts.h"

#include "app/BoardPartFunctionHost.h"
#include "app/MainFormBoardHost.h"
#include "app/MainFormCommandDialogHost.h"
#include "app/MainFormHintEditHost.h"
#include "app/MainFormLaunchHost.h"
#include "app/MainFormRunLoopHost.h"
#include "app/MainFormStillHost.h"
#include "board/ButtonLayoutHost.h"
#include "board/EngineFigureHost.h"
#include "board/TextToCalculation.h"
#include "journal/JournalKinds.h"
#include "media/MediaKinds.h"
#include "model/PageEffectHost.h"
#include "model/PartTreeHosts.h"
#include "net/NetShareHost.h"
#include "parts/FigureHost.h"
#include "parts/LaunchHost.h"
#include "parts/PartKinds.h"
#include "script/PartFunctionHost.h"
#include "script/ScriptProgramHost.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMainHost.h"
#include "ui/camera/StillCameraLink.h"
#include "ui/editors/AnimEffectDM.h"
#include "ui/editors/HintEditHost.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/TmBtnConfigF.h"

// References for the getters that return references, and pointers for the two that return
// pointers. The destructor hands the same objects back.
struct TProgramHosts::TPrevious {
  TProgramHost& Program = ProgramHost();
  TRunEngineHost& RunEngine = RunEngineHost();
  TBoardHost& Board = BoardHost();
  TShareHost& Share = ShareHost();
  TRunLoopHost& RunLoop = RunLoopHost();
  TPartFunctionHost& PartFunctions = PartFunctionHost();
  TLaunchHost& Launch = LaunchHost();
  TFigureBoardHost& Figures = FigureBoardHost();
  TCommandDialogHost& CommandDialog = CommandDialogHost();
  THintEditHost& HintEdit = HintEditHost();
  TButtonLayoutHost& ButtonLayout = ButtonLayoutHost();
  TPageEffectHost& PageEffects = PageEffectHost();
  TTextCalculationHost* TextCalculation = TextCalculationHost();
  TStillInsertHost* Still = StillInsertHost();
};

// Previous is declared first, so it is built, and the old hosts read, before any host of this
// object exists or is set.
TProgramHosts::TProgramHosts()
    : Previous(std::make_unique<TPrevious>()),
      Program(std::make_unique<TScriptProgramHost>()),
      RunEngine(std::make_unique<TSimMainHost>()),
      Board(std::make_unique<TMainFormBoardHost>()),
      Share(std::make_unique<TNetShareHost>()),
      RunLoop(std::make_unique<TMainFormRunLoopHost>()),
      PartFunctions(std::make_unique<TBoardPartFunctionHost>()),
      Launch(std::make_unique<TMainFormLaunchHost>()),
      Figures(std::make_unique<TEngineFigureHost>()),
      CommandDialog(std::make_unique<TMainFormCommandDialogHost>()),
      HintEdit(std::make_unique<TMainFormHintEditHost>()),
      Still(std::make_unique<TMainFormStillHost>()) {
  RegisterPartKinds();
  RegisterMediaKinds();
  RegisterJournalKinds();
  SetProgramHost(Program.get());
  SetRunEngineHost(RunEngine.get());
  SetBoardHost(Board.get());
  SetShareHost(Share.get());
  SetRunLoopHost(RunLoop.get());
  SetPartFunctionHost(PartFunctions.get());
  SetLaunchHost(Launch.get());
  SetFigureBoardHost(Figures.get());
  SetCommandDialogHost(CommandDialog.get());
  SetHintEditHost(HintEdit.get());
  // These three are not owned: the slots get the objects those functions return.
  SetButtonLayoutHost(&TmBtnConfigF());
  SetPageEffectHost(&AnimEffectDM());
  SetTextCalculationHost(&TextToCalculation());
  SetStillInsertHost(Still.get());
}

TProgramHosts::~TProgramHosts() {
  // Restores the slots in the reverse of the constructor's order. This runs in the destructor
  // body, while the owned hosts still exist.
  SetStillInsertHost(Previous->Still);
  SetTextCalculationHost(Previous->TextCalculation);
  SetPageEffectHost(&Previous->PageEffects);
  SetButtonLayoutHost(&Previous->ButtonLayout);
  SetHintEditHost(&Previous->HintEdit);
  SetCommandDialogHost(&Previous->CommandDialog);
  SetFigureBoardHost(&Previous->Figures);
  SetLaunchHost(&Previous->Launch);
  SetPartFunctionHost(&Previous->PartFunctions);
  SetRunLoopHost(&Previous->RunLoop);
  SetShareHost(&Previous->Share);
  SetBoardHost(&Previous->Board);
  SetRunEngineHost(&Previous->RunEngine);
  SetProgramHost(&Previous->Program);
}
