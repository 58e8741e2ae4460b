/*
 * Opens the panel for the current tool and writes the choice back into the engine. For the eraser
 * or a pen slot, the slot's kind, size, options and colour go into the shared pen panel. The panel
 * then runs modally while ToolPanelShowing counts it as shown. Afterwards, values within range are
 * stored through the engine window, the board configuration is written, and the tool buttons are
 * redrawn. The scissors instead run the second panel and turn its answer into one engine action.
 */
#include "ui/panels/OpenToolPanel.h"

#include "board/ClearAction.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Colors.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "ui/panels/TmExePanel.h"
#include "ui/panels/TmExePanel2F.h"

namespace {

// The hiding pens' line width sits in bits 8 to 15 of the options. Example: 0x0300 gives width 3.
constexpr std::int32_t kLineWidthMask = 0xFF00;
constexpr int kPlacePageToPart = 110;
constexpr std::uint8_t kRepaintFlags = 0x73;

// The pen and eraser panels on the screen now.
int ToolPanelShowing = 0;

// Both ends are inclusive.
bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

void StorePenChoice(TTmExeDM& engine, std::size_t slot, const TTmExePanelF& panel) {
  // The colour is swapped back here, reversing the red/blue swap made when the panel was filled,
  // so a colour left untouched returns unchanged.
  const std::int32_t color = static_cast<std::int32_t>(SwapRedBlue(static_cast<std::uint32_t>(panel.Colour)));
  // A kind outside Pen..SilhouettePen leaves the slot's own kind in place.
  const std::uint8_t kind = InRange(panel.PenKind, KindNumber(TPenKind::Pen), KindNumber(TPenKind::SilhouettePen))
                                ? static_cast<std::uint8_t>(panel.PenKind)
                                : engine.PenKind[slot];
  const std::int32_t size = InRange(panel.PenSize, 0, kPenSizeCount - 1) ? panel.PenSize : engine.PenSize[slot];
  // The hiding pens' line widths number the sizes from 1.
  const std::int32_t options = panel.PenOptions >= 0 && ((panel.PenOptions & kLineWidthMask) >> 8) <= kPenSizeCount
                                   ? panel.PenOptions
                                   : engine.PenOptions[slot];
  // Kind, size, colour and options are written in one call, each either from the panel or as the
  // slot already held it.
  engine.Window().SetPenSlot(slot, kind, size, color, options);
}

// The scissors' panel: a screen capture, the drawing or the background
// turned into parts, or the page made a part at the pointer.
void RunCutterPanel(TTmExeDM& engine) {
  using R = TPanel2Result;
  // A number that matches none of the results does nothing.
  const std::int32_t choice = TmExePanel2().Ask(TPanel2Mode::Cutter);
  if (choice == ResultNumber(R::CaptureScreen)) {
    engine.AddNewPart(TTmExeDM::TNewPartKind::ScreenRecording, true);
  } else if (choice == ResultNumber(R::DrawingToPart)) {
    engine.ConvertDrawingToPart(true);
  } else if (choice == ResultNumber(R::BackgroundToPart)) {
    engine.ConvertBackgroundToPart();
  } else if (choice == ResultNumber(R::PageToPart) && engine.BoardPart) {
    TObj* board = engine.BoardPart;
    engine.SaveCurrentDrawData();
    SelectPart(nullptr);
    TObjRef made = WindowActions().InsertObjects(board, board, kPlacePageToPart);
    if (made) SelectPart(made.Get());
    // BoardPart is read again after the insertion. The repaint flags are OR-ed in, so the flags
    // already set stay.
    if (engine.BoardPart) engine.BoardPart->SetChangeFlags(engine.BoardPart->ChangeFlags | kRepaintFlags);
  }
}

}  // namespace

bool ToolPanelVisible() { return ToolPanelShowing > 0; }

void OpenToolPanel(TTmExeDM& engine) {
  const ToolButtonCode tool = engine.CurrentTool;
  const bool eraser = tool == ToolButtonCode::Eraser;
  // The scissors return early, so they skip the configuration write and the button redraw below.
  if (tool == ToolButtonCode::Scissors) {
    RunCutterPanel(engine);
    return;
  }
  // Tools other than a pen slot or the eraser open nothing.
  if (!eraser && !IsPenSlot(tool)) return;
  const std::size_t slot = PenSlotIndex(tool);

  TTmExePanelF& panel = TmExePanel();
  // The choice is cleared before filling, so the choice read after the panel closes comes from
  // this showing.
  panel.ClearChoice();
  if (eraser) panel.Mode = TTmExePanelF::kEraserMode;
  panel.PenKind = engine.PenKind[slot];
  panel.PenSize = engine.PenSize[slot];
  panel.PenOptions = engine.PenOptions[slot];
  panel.Colour = static_cast<std::int32_t>(SwapRedBlue(static_cast<std::uint32_t>(engine.PenColor[slot])));
  {
    // The counter goes down in TShown's destructor, so it drops back even when ShowModal leaves by
    // an exception.
    ++ToolPanelShowing;
    struct TShown {
      ~TShown() { --ToolPanelShowing; }
    } shown;
    panel.ShowModal();
  }

  if (eraser) {
    // Only a number that ClearActionFromNumber accepts runs a clear action.
    if (const auto action = ClearActionFromNumber(panel.Choice)) engine.ClearDrawing(*action);
    // A size clicked counts whatever else was chosen.
    if (InRange(panel.PenSize, 0, kEraserSizeCount - 1)) engine.Window().SetPenSize(slot, panel.PenSize);
  } else if (panel.Choice != -1) {
    // Pen values are stored only when the panel reports a choice other than -1.
    StorePenChoice(engine, slot, panel);
    engine.UpdateGrid();
  }
  // The configuration is written and the buttons redrawn even when the panel closed with no
  // choice.
  engine.WriteBoardConfig();
  engine.RenderToolButtons();
  engine.InvalidateToolButton(tool);
}
