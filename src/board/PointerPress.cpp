// The pointer press on the board: who owns it (tool-button bar, the
// secondary-button toggle, the current tool), the brush a stroke starts with,
// and the operations that change the current tool.
#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/RunSelection.h"

namespace {

bool BoardEdited() { return WindowState().EditorMode() && EditToolsOn; }

}  // namespace

bool SanePointerPosition(double x, double y) {
  // Beyond a hundred million pixels no window reaches: such a position is
  // dropped like one that is not a number, and every position accepted keeps
  // its squares and sums within 64-bit integers.
  return std::isfinite(x) && std::isfinite(y) && std::abs(x) <= 1e8 && std::abs(y) <= 1e8;
}

namespace {

// A stored size index may be anything; the tables have eight entries.
int SizeIndex(std::int32_t size) { return std::clamp(size, 0, 7); }

}  // namespace

// ---- Coordinates ----

TLayerMapping TTmExeDM::Mapping() const {
  TLayerMapping map;
  map.View = ViewRect;
  if (FrontImage) {
    map.HasImage = true;
    map.Image = FrontImage->Bounds;
    map.ImageWidth = FrontImage->Width;
    map.ImageHeight = FrontImage->Height;
  }
  map.BoardWidth = BoardWidth;
  map.BoardHeight = BoardHeight;
  map.PlaneWidth = DrawWidth;
  map.PlaneHeight = DrawHeight;
  return map;
}

bool TTmExeDM::IsZoomed() const { return FrontImage && ViewRect != FrontImage->Bounds; }

TTmExeDM::TPointD TTmExeDM::WindowToBoard(double x, double y) const { return Mapping().WindowToBoard(x, y); }

TTmExeDM::TPointD TTmExeDM::BoardToPlane(const TPointD& b) const { return Mapping().BoardToPlane(b); }

TRect TTmExeDM::WindowRectToPlane(const TRect& rect) const { return Mapping().WindowRectToPlane(rect); }

// ---- Tools ----

std::uint8_t TTmExeDM::LayerCode(std::int32_t color) { return LayerInk(color); }

TPenKind TTmExeDM::CurrentPenKind() const {
  return IsPenSlot(CurrentTool) ? SlotPenKind(PenSlotIndex(CurrentTool)) : TPenKind::None;
}

int TTmExeDM::EraserWidth() const {
  const int level = std::clamp(PenSize[0], 0, kEraserSizeCount - 1);
  int w = static_cast<int>(EraserWidths[static_cast<std::size_t>(level)]);
  if (IsZoomed() && FrontImage->Width > 0) {
    const std::int64_t iw = FrontImage->Width;
    w = static_cast<int>((w * std::int64_t{ViewRect.Width()} + iw / 2) / iw);
  }
  return std::max(w, 1);
}

double TTmExeDM::PenWidth(ToolButtonCode tool) const {
  const double s = HighResolutionDrawing ? 2 : 1;
  if (tool == ToolButtonCode::Eraser) return s * EraserWidth();
  if (!IsPenSlot(tool)) return 3;
  const std::size_t slot = PenSlotIndex(tool);
  const std::size_t size = static_cast<std::size_t>(SizeIndex(PenSize[slot]));
  switch (SlotPenKind(slot)) {
    case TPenKind::None:
    case TPenKind::Pen:
    case TPenKind::Marker:
    case TPenKind::Drop:
      return s * PenWidthsThin[size];
    case TPenKind::HidingPen:
    case TPenKind::SilhouettePen: {
      const int area = (PenOptions[slot] >> 8) & 0xFF;
      if (area == 0) return s * 2;
      return s * PenWidthsArea[static_cast<std::size_t>(std::min(area, 8) - 1)];
    }
    case TPenKind::TextPen:
      return 3;
    case TPenKind::StraightLine:
    case TPenKind::StraightMarker:
    case TPenKind::FigurePen:
    case TPenKind::Bucket:
      break;
  }
  return s * PenWidthsWide[size];
}

TPenSettings TTmExeDM::PenSettings() const {
  TPenSettings pen;
  pen.Tool = CurrentTool;
  if (IsPenSlot(CurrentTool)) {
    const std::size_t slot = PenSlotIndex(CurrentTool);
    pen.Kind = SlotPenKind(slot);
    pen.Size = PenSize[slot];
    pen.Color = PenColor[slot];
    pen.Options = PenOptions[slot];
  }
  pen.Width = PenWidth(CurrentTool);
  pen.EraserWidth = PenWidth(ToolButtonCode::Eraser);
  pen.GridSpacing = GetPenGridSpacing();
  return pen;
}

void TTmExeDM::SetCurrentTool(ToolButtonCode code) {
  if (code == CurrentTool || !BoardEdited()) return;
  if (RunInProgress() && !WindowState().ListBoardMode()) StartTool = CodeNumber(code);
  Figure.Discard();
  CurrentTool = code;
  if (IsPenSlot(code)) {
    LastPenSlot = code;
    SelectPart(nullptr);
  } else if (code == ToolButtonCode::Scissors) {
    SelectPart(nullptr);
  }
  if (code != ToolButtonCode::Arrow && code != ToolButtonCode::Eraser) PointerSeen.PartHover = 0;
  UpdateCutterTint();
  UpdateGrid();
  WindowActions().ResetStylusMark();
}

void TTmExeDM::SelectTool(ToolButtonCode code) {
  if (code == CurrentTool || !BoardEdited()) return;
  Figure.Discard();
  SetButtonDown(CurrentTool, -1);
  SetButtonDown(code, 1);
  SetCurrentTool(code);
}

void TTmExeDM::UpdateGrid() {
  bool connectors = false;
  const int style = ChooseGridStyle(connectors);
  const TGridRow values = style >= 0 ? GridStyles[static_cast<std::size_t>(style)] : TGridRow{};

  if (connectors != GridConnectorsShown && BoardPart) {
    if (const TStateList* states = BoardPart->StatesOf(BoardPart->CurPage))
      for (const auto& state : *states)
        if (state->Child && !state->Child->Connectors.empty())
          state->Child->SetChangeFlags(state->Child->ChangeFlags | kChangedAll);
  }
  GridConnectorsShown = connectors;
  const bool changed = style != GridStyleShown || !(values == GridValuesShown);
  const bool visible = values.Transparency != 0 || GridValuesShown.Transparency != 0;
  GridStyleShown = style;
  GridValuesShown = values;
  if (changed && visible && FrontImage) InvalidateBoardRect(FrontImage->Bounds);
}

bool TTmExeDM::IsOnToolButton(double x, double y) const { return ToolButtonAt(x, y) != ToolButtonCode::None; }

// ---- The press ----

namespace {

// What every press keeps of the moment it came.
void KeepPressState(TTmExeDM& e, const TPenSample& sample, TObj* part, TObj* selected) {
  e.Press().CursorAtPress = e.Pointer().WindowCursor;
  e.Press().PressOverDrawing = e.Pointer().DrawingHover != 0;
  e.Press().PressPoint = {sample.X, sample.Y};
  e.Press().ViewRectAtPress = e.ViewRect;
  const ToolButtonCode tool = e.CurrentTool;
  if (tool >= ToolButtonCode::Scissors && tool <= ToolButtonCode::Pen4) e.PreviousTool = tool;
  e.Press().PressPart = part;
  e.Bar.StartPress();
  e.Press().PressSelection = selected;
}

// A secondary press off the bar swaps a pen for the eraser and back (the
// tool current at the press: tool).
void SwapPenAndEraser(TTmExeDM& e, ToolButtonCode tool, bool selected, const TPenSample& sample, TObj* part) {
  if (e.IsOnToolButton(sample.X, sample.Y) || tool == ToolButtonCode::Magnifier || tool == ToolButtonCode::Scissors ||
      tool == ToolButtonCode::Arrow)
    return;
  if (tool == ToolButtonCode::Eraser && !selected) {
    e.SetButtonDown(ToolButtonCode::Eraser, 0);
    e.SetButtonDown(e.LastPenSlot, 1);
    e.SetCurrentTool(e.LastPenSlot);
  } else {
    e.SetButtonDown(tool, -1);
    e.SetCurrentTool(ToolButtonCode::Eraser);
    e.SetButtonDown(ToolButtonCode::Eraser, 1);
  }
  if (tool != e.CurrentTool) {
    e.InvalidateToolButton(tool);
    e.InvalidateToolButton(e.CurrentTool);
  }
  e.UpdateToolCursor(true, part);
  e.UpdateCutterTint();
}

}  // namespace

bool TTmExeDM::PointerDown(const TPenSample& given, TObj* part) {
  if (!BoardEdited() || !FrontImage || !SanePointerPosition(given.X, given.Y)) return false;
  TObj* selected = SelectedPart();

  if (CurrentTool == ToolButtonCode::Scissors && selected) {
    PressQuickButtonAt(given.X, given.Y);
    if (given.Buttons & 2) Pressed.PressState |= 2;
    if (!IsOnToolButton(given.X, given.Y)) return false;
  }
  Stroke.ResetInk(given);

  // A function key asks for a button by its code; its press stands at the
  // last position. The sample is otherwise the device's.
  const bool functionKey = given.Buttons == TPenSample::kFunctionKeyButtons;
  if (functionKey) Pressed.PointerMode = TPointerMode::None;
  const TPenSample sample = functionKey ? given.At(Pressed.LastPointerPos.x, Pressed.LastPointerPos.y) : given;
  const int buttons = functionKey ? 1 : given.Buttons;
  const ToolButtonCode tool = CurrentTool;
  KeepPressState(*this, sample, part, selected);
  PageTurn.PosAtPress = PageTurn.DragPos = BoardPart ? BoardPart->PagePos : 0;
  bool result = PointerMove(sample.Holding(Pressed.PressState), part);

  Pressed.PressState = buttons;
  Pressed.PressTime = static_cast<int>(given.Time);
  Pressed.Moved = Pressed.MovedFar = false;
  Pressed.NoTurnBack = true;
  Swipe.Press(sample, PageTurn, Faces, Faces);
  Pressed.BothButtons = (buttons & 3) == 3;
  if (Pressed.BothButtons) Pressed.PressState = 4;

  if (Pressed.PressState == 2) {
    if (TObj* figure = Figure.InProgress()) {
      const bool pressedOnIt = Pressed.PressPart.Get() == figure;
      if (Figure.TakeBackPoint() && pressedOnIt) Pressed.PressPart = TObjRef();
    } else
      SwapPenAndEraser(*this, tool, selected != nullptr, sample, part);
    return true;
  }
  if (Pressed.PressState & 4) {
    SelectNextPenSlot();
    UpdateCutterTint();
    UpdateToolCursor(true, part);
    return true;
  }
  if (Pressed.PointerMode != TPointerMode::None) {
    Stroke.ContinueFrom(sample.X, sample.Y);
    return true;
  }

  PressQuickButtonAt(sample.X, sample.Y);
  // The tool-button bar: a function key's press names its button.
  Bar.Press(given, Faces, Faces, Faces);
  if (Pressed.PointerMode != TPointerMode::None) result = true;

  if (IsPenSlot(CurrentTool)) {
    const auto rgb = static_cast<std::uint32_t>(PenColor[PenSlotIndex(CurrentTool)]) & 0xFFFFFF;
    PenARGB = rgb | (CurrentPenKind() == TPenKind::Marker ? 0x80000000u : 0xFF000000u);
  }
  if (Pressed.PointerMode == TPointerMode::None) StartToolStroke(sample);

  const auto ix = static_cast<std::int32_t>(sample.X), iy = static_cast<std::int32_t>(sample.Y);
  Pressed.StrokeBounds = {ix, iy, ix, iy};
  std::swap(StrokePoints, LinePoints);
  StrokePoints.clear();
  PointerMove(sample.Holding(Pressed.PressState), part);
  return result;
}

// The snapshot, the pointer mode and the gesture of a press with the current
// tool (no bar button taken).
void TTmExeDM::StartToolStroke(const TPenSample& sample) {
  const ToolButtonCode tool = CurrentTool;
  const bool selected = SelectedPart() != nullptr;

  // Every stroke keeps the drawing as it was, the eraser's too: an eraser
  // stroke started on blank board still erases the ink it crosses, and
  // undo must give that ink back rather than take an earlier stroke.
  if (tool >= ToolButtonCode::Eraser) {
    SaveDrawSnapshot();
    StrokeTrace.Clear(DrawWidth);
  }
  const TPenSettings pen = PenSettings();
  if (tool == ToolButtonCode::Scissors || tool == ToolButtonCode::Magnifier) {
    Pressed.PointerMode = tool == ToolButtonCode::Magnifier ? TPointerMode::Magnifier : TPointerMode::Scissors;
    ToolPlane.Press(sample, pen, HighResolutionDrawing != 0, Faces, Faces, Faces, Stroke);
    return;
  }
  if (tool != ToolButtonCode::Arrow) Pressed.PointerMode = IsPenSlot(tool) && selected ? TPointerMode::Eraser : StrokeModeOf(tool);
  const TPenKind kind = pen.Kind;
  if (IsStrokeMode(Pressed.PointerMode)) {
    const bool erase = !IsPenMode(Pressed.PointerMode);
    if (erase) {
      PointerSeen.WindowCursor = "CURTMERA1";
      PenARGB = 0;
    } else if (HideCursorWhileOperating) {
      PointerSeen.WindowCursor = "CURPOINT";
    } else if ((kind >= TPenKind::Pen && kind <= TPenKind::HidingPen) || kind == TPenKind::Drop ||
               kind == TPenKind::SilhouettePen) {
      PointerSeen.WindowCursor = "CURMARKER1";
    }
    Stroke.Press(sample, pen, erase, Faces, Faces);
  }
  if (!IsPenMode(Pressed.PointerMode)) return;
  // The figure pen and the bucket draw with gestures of their own.
  const bool bucket = kind == TPenKind::Bucket;
  const int size = pen.SizeIndex();
  if (kind == TPenKind::FigurePen || (bucket && size >= 2)) Figure.Press(sample, pen, BoardPart, Faces);
  if (bucket && size < 2) {
    // The thin bucket paints into the tool plane, as the scissors cut.
    Pressed.PointerMode = TPointerMode::Scissors;
    ToolPlane.Press(sample, pen, HighResolutionDrawing != 0, Faces, Faces, Faces, Stroke);
  }
}
