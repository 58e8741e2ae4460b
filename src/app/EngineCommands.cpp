/*
 * Turns queued commands into calls on the board engine. Each handler is registered once in the
 * constructor, and nearly all of them do nothing while Main has no engine. Numbers and parts
 * travel in the item's Argument and Data fields. Some handlers also redraw or offer quick buttons
 * afterwards, and CutStroke holds the work shared by the two scissors commands. Undo and redo skip
 * the engine and go to the change hub.
 */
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

TEngineCommands::TEngineCommands(TMainForRunF& main) : TMainFeature(main) {
  using C = TCommandCode;
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(C::ShowToolButtons, [this](TEventData&) {
    TTmExeDM* engine = Main.Engine();
    if (!engine) return;
    engine->ShowToolButtons(true, false);
    // Once the tool bar is visible, the tool cursor is refreshed for whatever part is selected
    // now.
    engine->UpdateToolCursor(false, SelectedPart());
  });
  // The closed and open cuts share CutStroke and differ only in the flag; Argument.Number carries
  // the cut's action.
  commands.Register(C::CutClosedStroke, [this](TEventData& item) { CutStroke(true, item.Argument.Number); });
  commands.Register(C::CutOpenStroke, [this](TEventData& item) { CutStroke(false, item.Argument.Number); });
  commands.Register(C::SplitPartsAlongLine, [this](TEventData&) {
    TTmExeDM* engine = Main.Engine();
    if (!engine) return;
    engine->SplitPartsAlongLine();
    // Only the front image's area is invalidated after the split, and only when there is a front
    // image.
    if (engine->FrontImage) engine->InvalidateBoardRect(engine->FrontImage->Bounds);
  });
  commands.Register(C::NextPage, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine()) engine->NextPage();
  });
  commands.Register(C::TurnPageBySwipe, [this](TEventData& item) {
    // Any nonzero number turns one way and zero the other.
    if (TTmExeDM* engine = Main.Engine()) engine->TurnPageBySwipe(item.Argument.Number != 0);
  });
  commands.Register(C::ShowDialogQuickButtons, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine())
      engine->ShowQuickButtons(TQuickKind::Dialog, Main.Viewport().ClientW / 2.0, Main.Viewport().ClientH);
  });
  commands.Register(C::ApplyMenuChange, [this](TEventData& item) {
    TTmExeDM* engine = Main.Engine();
    // The menu item comes from Argument.Number, and the part it changes comes from Data.Part,
    // which must be on the shown board.
    if (engine && Main.InShownBoard(item.Data.Part.Get()))
      engine->ApplyMenuChange(MenuItemFromNumber(item.Argument.Number), item.Data.Part.Get());
  });
  commands.Register(C::ApplyMagnification, [this](TEventData& item) {
    if (TTmExeDM* engine = Main.Engine()) engine->ApplyMagnification(MenuItemFromNumber(item.Argument.Number));
  });
  commands.Register(C::EditTextPart, [this](TEventData& item) {
    if (TTmExeDM* engine = Main.Engine()) engine->EditTextPart(item.Data.Number);
  });
  commands.Register(C::CarryPartToNextPage, [this](TEventData& item) {
    // Passes both parts the item carries, Data.Part first and Argument.Part second.
    if (TTmExeDM* engine = Main.Engine()) engine->CarryPartToNextPage(item.Data.Part.Get(), item.Argument.Part.Get());
  });
  commands.Register(C::OpenToolPanel, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine()) OpenToolPanel(*engine);
  });
  // Undo and redo go straight to the change hub; the other buttons through
  // the button runner.
  commands.Register(C::RunButtonCommand, [](TEventData& item) {
    // Undo and redo need no button runner: when CommToBLinkF is null they are dropped without any
    // effect.
    const ToolButtonCode button = ToolButtonCodeFromNumber(item.Argument.Number);
    if (button == ToolButtonCode::Undo) {
      if (CommToBLinkF) CommToBLinkF->RequestUndo();
    } else if (button == ToolButtonCode::Redo) {
      if (CommToBLinkF) CommToBLinkF->RequestRedo();
    } else {
      TmBtnConfigF().RunButtonCommand(button);
    }
  });
  // The queued form carries its command as item.Text, not as a number.
  commands.Register(C::RunQueuedButtonCommand,
                    [](TEventData& item) { TmBtnConfigF().RunQueuedButtonCommand(item.Text); });
}

// Runs the engine's cut first and then reads the selection, so the quick buttons follow what the
// cut left selected.
void TEngineCommands::CutStroke(bool closed, int action) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  if (closed)
    engine->CutClosedStroke(action);
  else
    engine->CutOpenStroke(action);
  // The next step is offered for what the cut selected.
  const TIntPoint& at = Main.Pointer().LastPoint();
  // Nothing pops up when the cut left no part selected; otherwise the buttons appear at the
  // pointer's last point.
  if (SelectedPart()) engine->PopUpQuickButtons(SelectedPart(), at.x, at.y);
}
