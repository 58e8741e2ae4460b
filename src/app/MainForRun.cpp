// The main window's shared state, the features that own the rest, and the
// idle pass that runs the queued commands or else the repaint.

#include "app/MainForRun.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/AutoPageShow.h"
#include "app/BoardClipboard.h"
#include "app/BoardEnding.h"
#include "app/BoardMenus.h"
#include "app/BoardPrinting.h"
#include "app/BoardRepaint.h"
#include "app/BoardSaving.h"
#include "app/BoardSharing.h"
#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/EditorCommands.h"
#include "app/EngineCommands.h"
#include "app/FamilyMessages.h"
#include "app/FileDrops.h"
#include "app/KeyRouting.h"
#include "app/LinkedEditing.h"
#include "app/ListBoard.h"
#include "app/MainWindowView.h"
#include "app/OpenByKind.h"
#include "app/PageBackdrop.h"
#include "app/PartCommands.h"
#include "app/PartExchange.h"
#include "app/PartHitTests.h"
#include "app/PartPlacement.h"
#include "app/PointerRouting.h"
#include "app/ProgramArguments.h"
#include "app/RecordButton.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/StartUp.h"
#include "app/TempFolder.h"
#include "app/WindowDialogs.h"
#include "app/WindowHints.h"
#include "app/WindowModes.h"
#include "app/WindowPicture.h"
#include "app/WindowTitle.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/RunState.h"
#include "script/CommandHandlers.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"
#include "storage/PFile.h"

// Set by the constructor; the destructor clears it only while it still points at that window.
TMainForRunF* MainForRunF = nullptr;

namespace {

// Forwards to the current window when there is one; registered as the memory releaser.
void ReleaseMainWindowCaches() {
  if (MainForRunF) MainForRunF->ReleaseMemoryCaches();
}

}  // namespace

// Queue is given *Dispatch, so Dispatch has to come earlier in the class's member order. The
// queue's callback only raises Pending, leaving the work to ProcessPending. Each feature gets the
// window itself.
TMainForRunF::TMainForRunF()
    : Dispatch(std::make_unique<TCommandDispatcher>()),
      Queue(std::make_unique<TCommandQueue>(*Dispatch, [this] { Pending = true; })),
      TempFiles(std::make_unique<TTempFolder>()),
      Args(std::make_unique<TProgramArguments>(*this)),
      FileDialogs(std::make_unique<TWindowDialogs>(*this)),
      Titles(std::make_unique<TWindowTitle>(*this)),
      HintWindows(std::make_unique<TWindowHints>(*this)),
      Modes(std::make_unique<TWindowModes>(*this)),
      Transparent(std::make_unique<TSeeThroughWindow>(*this)),
      Show(std::make_unique<TSlideShowOverlay>(*this)),
      Behind(std::make_unique<TPageBackdrop>(*this)),
      Screen(std::make_unique<TWindowPicture>(*this)),
      Repaints(std::make_unique<TBoardRepaint>(*this)),
      Hits(std::make_unique<TPartHitTests>(*this)),
      Place(std::make_unique<TPartPlacement>(*this)),
      Panel(std::make_unique<TEditPanelActions>(*this)),
      Opener(std::make_unique<TOpenByKind>(*this)),
      Dropped(std::make_unique<TFileDrops>(*this)),
      Linked(std::make_unique<TLinkedEditing>(*this)),
      Exchanged(std::make_unique<TPartExchange>(*this)),
      FamilyLink(std::make_unique<TFamilyMessages>(*this)),
      Clip(std::make_unique<TBoardClipboard>(*this)),
      List(std::make_unique<TListBoard>(*this)),
      Save(std::make_unique<TBoardSaving>(*this)),
      End(std::make_unique<TBoardEnding>(*this)),
      Print(std::make_unique<TBoardPrinting>(*this)),
      Share(std::make_unique<TBoardSharing>(*this)),
      Record(std::make_unique<TRecordButton>(*this)),
      PageShow(std::make_unique<TAutoPageShow>(*this)),
      Menu(std::make_unique<TBoardMenus>(*this)),
      Pointers(std::make_unique<TPointerRouting>(*this)),
      KeyInput(std::make_unique<TKeyRouting>(*this)),
      PartWork(std::make_unique<TPartCommands>(*this)),
      EngineWork(std::make_unique<TEngineCommands>(*this)),
      EditorWork(std::make_unique<TEditorCommands>(*this)),
      Start(std::make_unique<TStartUp>(*this)) {
  MainForRunF = this;
  SetMemoryReleaser(ReleaseMainWindowCaches);
  SetCommandTable(Dispatch.get());
  RegisterBusyGuard(&Held);
}

TMainForRunF::~TMainForRunF() {
  // The engine may already be gone: nothing the window does on its way out
  // reaches it.
  BoardEngine = nullptr;
  // The engine pointer is dropped and the window marker released before the board root goes. The
  // temporary folder is removed only after the root that may use its files is gone.
  FamilyLink->ReleaseWindowMarker();
  Root.reset();
  TempFiles->Remove();
  // The command table and busy guard are unregistered only if still ours, so a newer window's ones
  // survive.
  if (CurrentCommandTable() == Dispatch.get()) SetCommandTable(nullptr);
  if (&BusyGuard() == &Held) RegisterBusyGuard(nullptr);
  if (MainForRunF == this) {
    MainForRunF = nullptr;
    SetMemoryReleaser(nullptr);
  }
}

// Reads and clears: a second call without a new request gives false.
bool TMainForRunF::TakeCloseRequest() {
  const bool asked = CloseAsked;
  CloseAsked = false;
  return asked;
}

void TMainForRunF::SetBoardRoot(std::unique_ptr<TObj> board) { Root = std::move(board); }

// Leaves Root empty; the caller owns the board afterwards.
std::unique_ptr<TObj> TMainForRunF::TakeBoardRoot() { return std::move(Root); }

// False without a shown board or with a null part.
bool TMainForRunF::InShownBoard(const TObj* part) const {
  const TObj* board = Shown ? Shown->Root : nullptr;
  return board && part && board->Contains(part);
}

// Drops every nesting count, the queue's executing state and the pointer state, so the next pass
// does not wait on a command that threw.
void TMainForRunF::ResetInputState() {
  ResetMessagePumpGuard();
  ResetProgressRestoreCount();
  Held.SetDepth(0);
  Queue->EndExecuting();
  Pointers->ResetState();
}

void TMainForRunF::RunPending() {
  if (RunLive()) ProcessPending();
}

// Any nesting in progress (held depth, engine painting, the simulation's main loop or a message
// pump) postpones the pass.
bool TMainForRunF::PassHeld() const {
  return Held.Depth() > 0 || (BoardEngine && BoardEngine->PaintNesting != 0) || (SimMainF && SimMainF->InMainLoop) ||
         MessagePumpGuardCount() > 0;
}

bool TMainForRunF::TickHeldBack() const {
  return ProgressRestoreCount() != 0 || (RunControl().IsOfflineStepping());
}

// A run pass raises Pending again so the following idle continues; an empty queue repaints and
// fills tile pictures without raising it.
void TMainForRunF::ProcessPending() {
  if (!Shown || CloseUnderWay) return;
  if (PassHeld()) {
    Pending = true;
    return;
  }
  if (Queue->Empty()) {
    Repaints->RunRepaintPass();
    // The list board's tile pictures fill in while nothing else waits.
    if (FileList) List->UpdateThumbnailCache();
    return;
  }
  try {
    Queue->RunPass();
  } catch (...) {
    // The failed command is gone; the rest stay queued for the next pass.
    ResetInputState();
  }
  Pending = true;
}

// Unlike ProcessPending, progress restores and offline stepping also hold the repaint back.
void TMainForRunF::RepaintNow() {
  if (!Shown || CloseUnderWay) return;
  if (PassHeld() || TickHeldBack()) {
    Pending = true;
    return;
  }
  Repaints->RunRepaintPass();
}

void TMainForRunF::RepaintBoardRect(const TRect& rect) { Repaints->RenderBoardRect(rect); }

// The hit lists, hover and pointer records and the search and information
// windows come with the window's input handling; of what may refer to the
// part, the run engine's selection exists already.
void TMainForRunF::ForgetPartReferences(TObj* part, TObj*, int, TObj*) {
  // Clears the run engine's selection when it lies under the forgotten part.
  if (!part) return;
  if (SelectedPart() && part->IsAncestorOf(SelectedPart())) SelectPart(nullptr);
}

// Window 1000 x 600, board 800 x 600: 1000 * 600 > 600 * 800, so w = (600 * 800 + 300) / 600 =
// 800, and the area is {100, 0, 900, 600}. A window 801 wide would give w 800, a margin of 1, so w
// becomes 801. The 64-bit board size keeps the products from overflowing.
TRect TMainForRunF::FitBoardArea(int width, int height) const {
  int w = std::max(width, 1), h = std::max(height, 1);
  if (Root && Root->Width > 0 && Root->Height > 0) {
    const std::int64_t bw = Root->Width, bh = Root->Height;
    // A board stretched to another shape would turn circles into ellipses
    // and store every stroke distorted.
    if (w * bh > h * bw)
      w = static_cast<int>((h * bw + bh / 2) / bh);
    else
      h = static_cast<int>((w * bh + bw / 2) / bw);
    // A margin thinner than 2 pixels is not worth showing.
    if (width - w < 2) w = width;
    if (height - h < 2) h = height;
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  const int left = std::max(width - w, 0) / 2, top = std::max(height - h, 0) / 2;
  return {left, top, left + w, top + h};
}

void TMainForRunF::FormResize() {
  if (!Root || !Window) return;
  const int width = Window->ClientWidth();
  const int height = Window->ClientHeight();
  // A client area of no size keeps the last usable one.
  if (width <= 0) return;
  // A zero height still records the width, with a height of 1, but changes nothing else.
  if (height <= 0) {
    Mapping.ClientW = width;
    Mapping.ClientH = 1;
    return;
  }
  Mapping.BoardArea = FitBoardArea(width, height);
  Mapping.ClientW = Mapping.BoardArea.Width();
  Mapping.ClientH = Mapping.BoardArea.Height();
  Window->SetBoardArea(Mapping.BoardArea, Behind->BackdropColour());
  if (BoardEngine) BoardEngine->ResizeBoard(nullptr, {0, 0, 1, 1}, Mapping.ClientW, Mapping.ClientH);
  Modes->NoteUsableArea();
  UpdateBoardScale();
  Repaints->RefreshPointerSoon();
  if (!Window->Borderless()) {
    // Only bordered windows toggle size boxes, shown from 100 pixels of client width, and only
    // when that changes.
    const bool wide = Window->ClientWidth() >= 100;
    if (wide != Window->HasSizeBoxes()) Window->SetSizeBoxes(wide);
  }
  // Only while Paint is 0 is the shown board flagged and a pass requested.
  if (Paint == 0) {
    if (Shown) Shown->SetChangeFlags(kChangedLook | kChangedScreen);
    SetPending();
  }
}

void TMainForRunF::UpdateBoardScale() {
  if (!Root) return;
  // The engine's view rectangle is passed only when TmExeDM exists.
  const TRect engineView = TmExeDM ? TmExeDM->ViewRect : TRect{};
  Mapping.FitBoard(Root->Width, Root->Height, TmExeDM ? &engineView : nullptr);
}

void TMainForRunF::MouseCheckTimerTimer() {
  // Folders of ended instances are swept whenever the start timer is off, even when the run is not
  // live.
  if (!Start->StartTimerEnabled()) TempFiles->SweepGoneInstanceFolders();
  if (!Running || ProgressRestoreCount() > 0 || PeriodicCheckBusy) return;
  // The flag stops re-entry, and TBusyClear resets it on every way out of the method.
  PeriodicCheckBusy = true;
  struct TBusyClear {
    bool& Flag;
    ~TBusyClear() { Flag = false; }
  } clear{PeriodicCheckBusy};

  if (Repaints->TakeViewChanged()) Titles->UpdateCaption();
  if (Editor) {
    Modes->FollowUsableArea();
    // The bar hides itself and the cursor of a resting pointer goes.
    if (BoardEngine) {
      BoardEngine->CheckToolButtonsIdle();
      Screen->ShowEngineCursor();
    }
  }
}

// Due under the same conditions that make MouseCheckTimerTimer do work.
bool TMainForRunF::PeriodicCheckDue() const {
  if (Start->StartTimerEnabled() || TempFiles->SweepPending()) return true;
  if (!Running) return false;
  return Repaints->ViewChanged() || (Editor && TmExeDM && TmExeDM->ToolButtonsIdleCheckDue());
}

void TMainForRunF::ReleaseMemoryCaches() {
  if (BoardEngine) BoardEngine->FreeDrawDataCaches(false);
  TObj* running = RunControl().GetRunRoot() ? RunControl().GetRunRoot()->Root : nullptr;
  if (running && running->GetPFile()) running->GetPFile()->FlushCache();
  // The shown root's file is flushed separately only when it is not the running root, so one PFile
  // is not flushed twice.
  if (Root && Root.get() != running && Root->GetPFile()) Root->GetPFile()->FlushCache();
}
