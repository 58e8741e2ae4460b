/*
 * Wires the editor and dialog commands into the main dispatcher; the constructor only registers
 * handlers, and each one runs later when the queue delivers its code with a TEventData. Most
 * handlers first ask Main for the board engine and do nothing when there is none. Handlers for a
 * single part also check that the part belongs to the shown board. The text-editor commands act
 * only while the text editor exists, and the page-list, page-time and part-information commands
 * call their windows directly.
 */
#include "app/EditorCommands.h"

#include <vector>

#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/WindowModes.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "ui/editors/ActionPageF.h"
#include "ui/editors/ChangeObjF.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/ConnectorEditF.h"
#include "ui/editors/EffectEditF.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/PartEditors.h"
#include "ui/editors/TextBkColorEditF.h"
#include "ui/editors/TextEditF.h"
#include "ui/panels/AnimEditF.h"
#include "ui/panels/DropObjPanel.h"
#include "ui/panels/PageSelect.h"
#include "ui/panels/TmDialogF.h"

// The lambdas capture this, so this object has to stay alive for as long as the dispatcher can
// still run them.
TEditorCommands::TEditorCommands(TMainForRunF& main) : TMainFeature(main) {
  using C = TCommandCode;
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(C::ShowCommandDialog, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine()) ShowCommandDialog(*engine);
    // Stay-on-top is applied again after the dialog is opened, and this step runs even when there
    // was no engine.
    if (Main.WindowModes().StayOnTop()) Main.WindowModes().KeepOnTop();
  });
  commands.Register(C::ShowTextEditor, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine()) ShowTextEditor(*engine);
  });
  // Needs no engine: only Data.Number reaches the text editor.
  commands.Register(C::LoadTextEditor, [](TEventData& item) { ApplyTextEditorChange(item.Data.Number); });
  commands.Register(C::ApplyTextAndClose, [](TEventData&) {
    // Both text commands do nothing once the text editor no longer exists.
    if (TextEditFExists()) TextEditF().CommitAndClose();
  });
  commands.Register(C::ApplyTextSelectAndClose, [](TEventData&) {
    if (TextEditFExists()) TextEditF().CommitAndCalculate();
  });
  // One handler is registered under each of the two codes, so both open the same colour dialog.
  for (const C code : {C::ColorDialogHook, C::ShowColorDialog})
    commands.Register(code, [this](TEventData&) {
      if (TTmExeDM* engine = Main.Engine()) ShowColorDialog(*engine);
    });
  commands.Register(C::EditTextBackground, [this](TEventData& item) {
    // Part-bound editors read the part from Argument.Part and ignore parts that are not in the
    // shown board.
    if (Main.InShownBoard(item.Argument.Part.Get())) ShowTextBackgroundEditor(item.Argument.Part.Get());
  });
  commands.Register(C::EditEffect, [this](TEventData& item) {
    if (Main.InShownBoard(item.Argument.Part.Get())) ShowEffectEditor(item.Argument.Part.Get());
  });
  commands.Register(C::ShowSizeDialog, [this](TEventData& item) {
    // The size dialog takes its part from Data.Part, not Argument.Part, and needs an engine as
    // well as a part on the shown board.
    if (Main.InShownBoard(item.Data.Part.Get()) && Main.Engine()) ShowSizeDialog(*Main.Engine(), item.Data.Part.Get());
  });
  commands.Register(C::ShowPartEditor, [this](TEventData& item) {
    // Only the engine is checked here; the part goes to the editor without the shown-board test
    // the other part editors make.
    if (TTmExeDM* engine = Main.Engine()) ShowPartEditor(*engine, item.Argument.Part.Get());
  });
  commands.Register(C::EditConnector, [this](TEventData& item) {
    if (Main.InShownBoard(item.Argument.Part.Get())) EditConnector(item.Argument.Part.Get());
  });
  commands.Register(C::ShowAnimEditor, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine()) ShowAnimEditor(*engine);
  });
  // Needs no engine and acts on the page-time editor's own selection.
  commands.Register(C::DeleteSelectedPageTimes, [](TEventData&) { AnimEditF().DeleteSelectedPages(); });
  commands.Register(C::TogglePageList, [](TEventData&) {
    PageSelectF().Toggle();
    // Turning to the page list is how the user of a joined board asks to
    // follow the host's pages and view again.
    if (NetF) NetF->ResumeRemoteUpdates();
  });
  commands.Register(C::ShowActionPage, [this](TEventData&) {
    if (TTmExeDM* engine = Main.Engine()) ShowActionPage(*engine);
  });
  // The new-board panel, with the sizes of the monitors.
  commands.Register(C::ShowEditPanel, [this](TEventData&) {
    // One size per monitor, taken from its bounds; with no view the list stays empty and the panel
    // still opens.
    std::vector<TBoardSize> monitors;
    if (TMainWindowView* view = Main.View())
      for (const TMonitor& m : view->Monitors()) monitors.push_back({m.Bounds.Width(), m.Bounds.Height()});
    ShowNewBoardPanel(monitors);
  });
  // Both information-window file commands pass true to the menu handlers.
  commands.Register(C::SavePartInfoText, [](TEventData&) { HintEditF().SaveToFileMItemClick(true); });
  commands.Register(C::LoadPartInfoText, [](TEventData&) { HintEditF().LoadFromFileMItemClick(true); });
}
