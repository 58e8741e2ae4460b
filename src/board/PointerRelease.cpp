// The pointer release on the board: the steps of the bar, the quick buttons
// and the secondary click, the ending of the gesture the press started, and
// the clean-up of the press state.
#include <algorithm>
#include <cstring>
#include <optional>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/CommandPosters.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"

namespace {

bool BoardEdited() { return WindowState().EditorMode() && EditToolsOn; }

void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

}  // namespace

ToolButtonCode TTmExeDM::ToolButtonAt(double x, double y) const {
  if (!ToolBarShown.ToolButtonsVisible) return ToolButtonCode::None;
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  // The selected part lies over the bar where it covers it, unless it covers
  // every button (a picture over the whole page): the bar would be out of
  // reach, the page buttons with it.
  if (IsOnSelectedPart(x, y, 0)) {
    for (int i = 0; i < count; ++i) {
      const TRect& r = ToolBarShown.ButtonRects[static_cast<std::size_t>(i)];
      if (!r.IsEmpty() && !IsOnSelectedPart((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, 0))
        return ToolButtonCode::None;
    }
  }
  auto inside = [x, y](const TRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  for (int i = 0; i < count; ++i)
    if (inside(ToolBarShown.ButtonRects[static_cast<std::size_t>(i)]) || inside(ToolBarShown.ButtonRectsAlt[static_cast<std::size_t>(i)]))
      return SlotCode(i);
  return ToolButtonCode::None;
}

namespace {

// The part a secondary click selects: with the arrow the part the pointer
// rests on as the parts see it, else (and with other tools) the part the
// arrow would take there.
TObj* PartUnderAsArrow(TTmExeDM& e, double x, double y) {
  TObj* shown = BoardPresenter().ShownBoard();
  if (!shown) return nullptr;
  if (e.CurrentTool == ToolButtonCode::Arrow) {
    TObj* hovered = RunPointer().ActivePointer()->HoveredPart.Get();
    if (hovered && hovered != shown && shown->Contains(hovered)) return hovered;
  }
  const ToolButtonCode tool = e.CurrentTool;
  e.CurrentTool = ToolButtonCode::Arrow;
  THitZone zone = THitZone::None;
  const TViewPoint at = BoardWindowMapping().Viewport().ClientToImage(x, y);
  TObj* found = PartHitTest().HitTestParts(at.x, at.y, zone);
  e.CurrentTool = tool;
  return found;
}

// A press on a quick button ends with the button's action (a figure being
// drawn point by point ends there); a press elsewhere closes them. True when
// a button took the release.
bool ReleaseOverQuickButtons(TTmExeDM& e) {
  e.Press().ClosedQuickKind = TQuickKind::None;
  if (e.Press().PressState != 1 || e.QuickButtons.Kind == TQuickKind::None) return false;
  if (e.QuickButtons.PressedIndex < 0) {
    e.Press().ClosedQuickKind = e.QuickButtons.Kind;
    e.HideQuickButtons();
    return false;
  }
  e.Figure.Discard();
  e.ReleaseQuickButton();
  e.Press().PressState = 0;
  e.Press().PointerMode = TPointerMode::None;
  return true;
}

// A secondary click steps a page back on the page-down button, else selects
// the part under the pointer and opens the menu or the page buttons. True
// when it took the release.
bool ReleaseSecondaryClick(TTmExeDM& e, double x, double y, TObj* selected) {
  // During the automatic page show the secondary button turns pages back.
  if (e.Press().PressState != 2 || e.ToolBar().AutoPageShow ||
      (e.Press().PointerMode != TPointerMode::None && e.Press().PointerMode != TPointerMode::PartDrag))
    return false;
  if (e.ToolButtonAt(x, y) == ToolButtonCode::PageDown) {
    TButtonGesture::StepPageBack(e.BoardPart);
    return true;
  }
  if (!e.Figure.InProgress() && !(e.OptionFlags & 0x10)) {
    const bool hadSelection = selected != nullptr;
    TObj* target = PartUnderAsArrow(e, x, y);
    if (target) SelectPart(target);
    if (hadSelection || !target) Post(PostedCode(TCommandPoster::SecondaryClickOnBoard));
    if (!SelectedPart()) e.ShowQuickButtons(TQuickKind::Page, x, y);
    return true;
  }
  if (!(e.OptionFlags & 0x10)) return false;
  const ToolButtonCode tool = e.CurrentTool;
  if ((tool == ToolButtonCode::Eraser && selected) || tool == ToolButtonCode::Magnifier ||
      tool == ToolButtonCode::Scissors || tool == ToolButtonCode::Arrow) {
    Post(PostedCode(TCommandPoster::SecondaryClickOnBoard));
    return true;
  }
  return false;
}

}  // namespace

bool TTmExeDM::PointerUp(const TPenSample& given, TObj* part) {
  if (!BoardEdited() || !FrontImage || !SanePointerPosition(given.X, given.Y)) return false;
  TObj* selected = SelectedPart();
  if (CurrentTool == ToolButtonCode::Scissors && selected && QuickButtons.Kind != TQuickKind::None &&
      QuickButtons.PressedIndex >= 0)
    Pressed.PressState = 1;
  // The drop pen's ink left at the release runs on as moves of the stroke.
  if (Pressed.PressState == 1) {
    Stroke.BeginInkTail(given);
    if (IsPenSlot(CurrentTool))
      while (const std::optional<TPenSample> step = Stroke.NextInkTailPoint()) PointerMove(*step, nullptr);
  }
  UpdateGrid();

  // A function key names the button it released by its code; its release
  // stands at the last position.
  const bool functionKey = given.Buttons == TPenSample::kFunctionKeyButtons;
  const TPenSample sample = functionKey ? given.At(Pressed.LastPointerPos.x, Pressed.LastPointerPos.y) : given;
  const double x = sample.X, y = sample.Y;
  Pressed.ReleasePoint = {x, y};
  if (!FrontImage) {
    Pressed.PointerMode = TPointerMode::None;
    return false;
  }
  Bar.EndPageNumberDrag(Faces);
  PartDrag.Release();
  // A key typed during the press drops the selection at the release.
  if (Pressed.PointerMode == TPointerMode::DropSelection) SelectPart(nullptr);
  if (Bar.ReleaseCommandButton(Pressed.ReleasePoint, Faces, Faces, Faces)) {
    Pressed.PressState = 0;
    Pressed.PointerMode = TPointerMode::None;
    return true;
  }

  bool result = PointerMove(sample.Holding(Pressed.PressState), part);
  if (ReportDrawingDirtyRect()) DirtyStamp = RunControl().GetStepCount();
  if (Pressed.PressState == 0) {
    Pressed.PointerMode = TPointerMode::None;
    return result;
  }
  if (ReleaseOverQuickButtons(*this)) result = true;
  if (Figure.InProgress()) {
    const TFigureRelease figure = Figure.Release(sample);
    if (figure.OffersPartButtons && !Pressed.PressOverDrawing && Pressed.ClosedQuickKind == TQuickKind::None)
      ShowQuickButtons(TQuickKind::Part, x, y);
    if (figure.EndsRelease) return EndPress(true);
  }

  // Tool strokes into the brush plane leave at least a small closed loop.
  const double pdx = x - Pressed.PressPoint.x, pdy = y - Pressed.PressPoint.y;
  const auto d2 = static_cast<std::int64_t>(pdx * pdx + pdy * pdy);
  if (!BrushTarget.empty() && (CurrentTool != ToolButtonCode::Scissors || d2 < 2304)) {
    static constexpr int kLoop[6][2] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (const auto& o : kLoop) PointerMove(sample.At(Pressed.PressPoint.x + o[0], Pressed.PressPoint.y + o[1]).Holding(Pressed.PressState), part);
  }
  if (ReleaseSecondaryClick(*this, x, y, selected)) return EndPress(true);
  // The bar's buttons: a function key's release names its button.
  if (Bar.ReleaseOnBar(given, Pressed.ReleasePoint, Faces, Faces, Faces)) result = true;
  Pressed.PressState = 0;
  Bar.ShowCurrentToolPressed(Faces, Faces);
  // A turn given back offers the page buttons; one still going finishes
  // from the command queue.
  if (Swipe.Release()) {
    result = true;
    ShowPageQuickButtons();
  } else if (Pressed.PointerMode == TPointerMode::PageTurn) {
    PostPendingGesture(false);
  }

  // The ending of what the press started.
  if (IsStrokeMode(Pressed.PointerMode))
    EndStroke(sample, Stroke.Release());
  else if (Pressed.PointerMode == TPointerMode::Magnifier || Pressed.PointerMode == TPointerMode::Scissors)
    FinishToolPlane(sample);
  else if (IsButtonMode(Pressed.PointerMode))
    Bar.Release(sample);
  Bar.KeepMagnifierOfZoomedPress(Faces, Faces);
  return EndPress(result);
}

// Clean-up of every release: the changed-pixel flags of the stroke are
// cleared, the per-press state ends.
bool TTmExeDM::EndPress(bool result) {
  Pressed.PressState = 0;
  // The stroke's rectangle is in window pixels: the snapshot and the changed
  // plane are in drawing-plane pixels, and the brush reaches beyond the
  // centre line.
  TRect plane = WindowRectToPlane(Pressed.StrokeBounds);
  if (!plane.IsEmpty()) {
    const std::int32_t grow = std::max(Stroke.Reach(), 0) + 1;
    plane = IntersectRects({plane.left - grow, plane.top - grow, plane.right + grow, plane.bottom + grow},
                           {0, 0, DrawWidth, DrawHeight});
    SnapshotHeld.SnapshotDirtyRect = UniteRects(SnapshotHeld.SnapshotDirtyRect, plane);
    if (DrawBuffer)
      for (std::int32_t y = plane.top; y < plane.bottom; ++y)
        std::memset(DrawBuffer + ChangedPlaneOffset + static_cast<std::int64_t>(y) * DrawWidth + plane.left, 0,
                    static_cast<std::size_t>(plane.Width()));
  }
  Pressed.StrokeBounds = {};
  Bar.EndPress();
  Pressed.PointerMode = TPointerMode::None;
  // What the tool drew into its own plane is shown over the board.
  if (!BrushTarget.empty() && FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  BrushTarget.clear();
  return result;
}
