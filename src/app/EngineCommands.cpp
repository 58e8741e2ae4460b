#include "app/EngineCommands.h"

#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "ui/panels/OpenToolPanel.h"
#include "ui/panels/TmBtnConfigF.h"

TEngineCommands::TEngineCommands(TMainForRunF& main) : Main(main) {
  using C = TCommandCode;
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(C::ShowToolButtons, [](TEventData&) {
    if (!TmExeDM) return;
    TmExeDM->ShowToolButtons(true, false);
    TmExeDM->UpdateToolCursor(false, SelectedPart());
  });
  commands.Register(C::CutClosedStroke, [this](TEventData& item) { CutStroke(true, item.Argument.Number); });
  commands.Register(C::CutOpenStroke, [this](TEventData& item) { CutStroke(false, item.Argument.Number); });
  commands.Register(C::SplitPartsAlongLine, [](TEventData&) {
    if (TmExeDM) TmExeDM->SplitPartsAlongLine();
    if (TmExeDM && TmExeDM->FrontImage) TmExeDM->InvalidateBoardRect(TmExeDM->FrontImage->Bounds);
  });
  commands.Register(C::NextPage, [](TEventData&) {
    if (TmExeDM) TmExeDM->NextPage();
  });
  commands.Register(C::TurnPageBySwipe, [](TEventData& item) {
    if (TmExeDM) TmExeDM->TurnPageBySwipe(item.Argument.Number != 0);
  });
  commands.Register(C::ShowDialogQuickButtons, [this](TEventData&) {
    if (TmExeDM)
      TmExeDM->ShowQuickButtons(TQuickKind::Dialog, Main.Viewport().ClientW / 2.0, Main.Viewport().ClientH);
  });
  commands.Register(C::ApplyMenuChange, [this](TEventData& item) {
    if (Main.InShownBoard(item.Data.Part.Get()) && TmExeDM)
      TmExeDM->ApplyMenuChange(MenuItemFromNumber(item.Argument.Number), item.Data.Part.Get());
  });
  commands.Register(C::ApplyMagnification, [](TEventData& item) {
    if (TmExeDM) TmExeDM->ApplyMagnification(MenuItemFromNumber(item.Argument.Number));
  });
  commands.Register(C::EditTextPart, [](TEventData& item) {
    if (TmExeDM) TmExeDM->EditTextPart(item.Data.Number);
  });
  commands.Register(C::CarryPartToNextPage, [](TEventData& item) {
    if (TmExeDM) TmExeDM->CarryPartToNextPage(item.Data.Part.Get(), item.Argument.Part.Get());
  });
  commands.Register(C::OpenToolPanel, [](TEventData&) {
    if (TmExeDM) OpenToolPanel(*TmExeDM);
  });
  // Undo and redo go straight to the change hub; the other buttons through
  // the button runner.
  commands.Register(C::RunButtonCommand, [](TEventData& item) {
    const ToolButtonCode button = ToolButtonCodeFromNumber(item.Argument.Number);
    if (button == ToolButtonCode::Undo) {
      if (CommToBLinkF) CommToBLinkF->RequestUndo();
    } else if (button == ToolButtonCode::Redo) {
      if (CommToBLinkF) CommToBLinkF->RequestRedo();
    } else {
      TmBtnConfigF().RunButtonCommand(button);
    }
  });
  commands.Register(C::RunQueuedButtonCommand,
                    [](TEventData& item) { TmBtnConfigF().RunQueuedButtonCommand(item.Text); });
}

void TEngineCommands::CutStroke(bool closed, int action) {
  if (!TmExeDM) return;
  if (closed)
    TmExeDM->CutClosedStroke(action);
  else
    TmExeDM->CutOpenStroke(action);
  // The next step is offered for what the cut selected.
  const TIntPoint& at = Main.Pointer().LastPoint();
  if (TmExeDM && SelectedPart()) TmExeDM->PopUpQuickButtons(SelectedPart(), at.x, at.y);
}
