// The pointer press on the board: who owns it (tool-button bar, the
// secondary-button toggle, the current tool), the brush a stroke starts with,
// and the operations that change the current tool.
#include <algorithm>
#include <cmath>
#include <optional>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "script/PartAnimation.h"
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

bool TTmExeDM::IsZoomed() const { return FrontImage && ViewRect != FrontImage->Bounds; }

TTmExeDM::TPointD TTmExeDM::WindowToBoard(double x, double y) const {
  if (!IsZoomed() || FrontImage->Width <= 0 || FrontImage->Height <= 0) return {x, y};
  return {ViewRect.left + ViewRect.Width() * x / FrontImage->Width,
          ViewRect.top + ViewRect.Height() * y / FrontImage->Height};
}

TTmExeDM::TPointD TTmExeDM::BoardToPlane(const TPointD& b) const {
  if (BoardWidth <= 0 || BoardHeight <= 0) return b;
  return {static_cast<double>(DrawWidth) * b.x / BoardWidth, static_cast<double>(DrawHeight) * b.y / BoardHeight};
}

TRect TTmExeDM::WindowRectToPlane(const TRect& rect) const {
  if (rect.right < rect.left || rect.bottom < rect.top || DrawWidth <= 0 || DrawHeight <= 0) return {};
  const TPointD a = BoardToPlane(WindowToBoard(rect.left, rect.top));
  const TPointD b = BoardToPlane(WindowToBoard(rect.right, rect.bottom));
  // Out-of-range doubles would make the integer conversion undefined.
  auto edge = [](double v, std::int32_t limit) {
    return static_cast<std::int32_t>(std::clamp(std::floor(v), -1.0, static_cast<double>(limit) + 1));
  };
  const TRect grown{edge(a.x, DrawWidth) - 1, edge(a.y, DrawHeight) - 1, edge(std::ceil(b.x), DrawWidth) + 2,
                    edge(std::ceil(b.y), DrawHeight) + 2};
  return IntersectRects(grown, {0, 0, DrawWidth, DrawHeight});
}

// ---- Tools ----

std::uint8_t TTmExeDM::LayerCode(std::int32_t color) {
  const auto c = static_cast<std::uint32_t>(color);
  return static_cast<std::uint8_t>(0xC0 + ((c >> 16) & 0xFF) / 64 + (((c >> 8) & 0xFF) / 64) * 4 + ((c & 0xFF) / 64) * 16);
}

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

void TTmExeDM::SetCurrentTool(ToolButtonCode code) {
  if (code == CurrentTool || !BoardEdited()) return;
  if (RunInProgress() && !WindowState().ListBoardMode()) StartTool = CodeNumber(code);
  DiscardFigureInProgress();
  CurrentTool = code;
  if (IsPenSlot(code)) {
    LastPenSlot = code;
    SelectPart(nullptr);
  } else if (code == ToolButtonCode::Scissors) {
    SelectPart(nullptr);
  }
  if (code != ToolButtonCode::Arrow && code != ToolButtonCode::Eraser) PartHover = 0;
  UpdateCutterTint();
  UpdateGrid();
  WindowActions().ResetStylusMark();
}

void TTmExeDM::SelectTool(ToolButtonCode code) {
  if (code == CurrentTool || !BoardEdited()) return;
  DiscardFigureInProgress();
  SetButtonDown(CurrentTool, -1);
  SetButtonDown(code, 1);
  SetCurrentTool(code);
}

void TTmExeDM::DiscardFigureInProgress() {
  static bool discarding = false;
  if (discarding) return;
  TObj* figure = FigureInProgress.Get();
  FigureInProgress = TObjRef();
  if (!figure) return;
  discarding = true;
  figure->DeleteFromPage(-1, nullptr);
  discarding = false;
}

void TTmExeDM::UpdateGrid() {
  int style = -1;
  bool connectors = false;
  if (GetPenGridSpacing() != 0) {
    style = 0;
    connectors = true;
  } else if (GridOn) {
    style = 3;
    connectors = ConnectorsOnGrid != 0;
  }
  if (style == 0 && (GridStyles[0].Spacing == 0 || GridStyles[0].Transparency == 0) && GridOn) style = 3;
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

bool TTmExeDM::PointerDown(const TPenSample& given, TObj* part) {
  double x = given.X, y = given.Y;
  int buttons = given.Buttons;
  if (!BoardEdited() || !FrontImage || !SanePointerPosition(x, y)) return false;
  TObj* selected = SelectedPart();

  if (CurrentTool == ToolButtonCode::Scissors && selected) {
    PressQuickButtonAt(x, y);
    if (buttons & 2) PressState |= 2;
    if (!IsOnToolButton(x, y)) return false;
  }

  const auto now = static_cast<int>(given.Time);
  Stroke.ResetInkDynamics(static_cast<int>(x), static_cast<int>(y), given.Time);

  // A function key asks for a button by its code.
  std::optional<ToolButtonCode> requestedCode;
  if (buttons == 256) {
    buttons = 1;
    requestedCode = ToolButtonCodeFromNumber(static_cast<std::int32_t>(x));
    x = LastPointerPos.x;
    y = LastPointerPos.y;
    PointerMode = TPointerMode::None;
  }

  CursorAtPress = WindowCursor;
  PressOverDrawing = DrawingHover != 0;
  PressPoint = {x, y};
  Swipe.PagePosAtPress = Swipe.PageDragPos = BoardPart ? BoardPart->PagePos : 0;
  ViewRectAtPress = ViewRect;
  if (CurrentTool >= ToolButtonCode::Scissors && CurrentTool <= ToolButtonCode::Pen4) PreviousTool = CurrentTool;
  PressPart = part;
  PageNumberDrag = -1;
  const ToolButtonCode tool = CurrentTool;
  Stroke.PressureSign = IsPenSlot(tool) && (PenOptions[PenSlotIndex(tool)] & 1) ? 1 : -1;
  PressSelection = selected;

  // The sample is the device's; a function key's press stands at the last
  // position.
  const TPenSample sample = given.At(x, y);
  bool result = PointerMove(sample.Holding(PressState), part);

  PressState = buttons;
  PressTime = now;
  Moved = MovedFar = false;
  NoTurnBack = true;
  Swipe.Press(sample);
  EraserRestoreMarker = ZoomedPressMarker = false;
  BothButtons = false;
  if ((buttons & 3) == 3) {
    BothButtons = true;
    PressState = 4;
  }

  if (PressState == 2) {
    if (TObj* figure = FigureInProgress.Get()) {
      auto* data = figure->GetTypeData<TDrawObjData>();
      if (data && data->Points.size() > 1) {
        data->SetPoint(-2, TPointFlag::Delete, 0, 0);
        if (FigurePointIndex > 0) --FigurePointIndex;
      } else {
        if (PressPart == figure) PressPart = TObjRef();
        DiscardFigureInProgress();
      }
      return true;
    }
    if (IsOnToolButton(x, y) || tool == ToolButtonCode::Magnifier || tool == ToolButtonCode::Scissors ||
        tool == ToolButtonCode::Arrow)
      return true;
    if (tool == ToolButtonCode::Eraser && !selected) {
      SetButtonDown(ToolButtonCode::Eraser, 0);
      SetButtonDown(LastPenSlot, 1);
      SetCurrentTool(LastPenSlot);
    } else {
      SetButtonDown(tool, -1);
      SetCurrentTool(ToolButtonCode::Eraser);
      SetButtonDown(ToolButtonCode::Eraser, 1);
    }
    if (tool != CurrentTool) {
      InvalidateToolButton(tool);
      InvalidateToolButton(CurrentTool);
    }
    UpdateToolCursor(true, part);
    UpdateCutterTint();
    return true;
  }

  if (PressState & 4) {
    SelectNextPenSlot();
    UpdateCutterTint();
    UpdateToolCursor(true, part);
    return true;
  }

  if (PointerMode != TPointerMode::None) {
    LastPoint = WindowToBoard(x, y);
    return true;
  }

  PressQuickButtonAt(x, y);

  // The tool-button bar.
  int slot = -1;
  if (requestedCode) {
    slot = FindButtonSlot(*requestedCode);
  } else {
    const ToolButtonCode code = ToolButtonAt(x, y);
    if (code != ToolButtonCode::None) slot = FindButtonSlot(code);
  }
  if (slot >= 0) {
    result = true;
    const ToolButtonCode code = SlotCode(slot);
    PressedButtonCode = code;
    if (code == ToolButtonCode::Record) {
      SetButtonDown(code, 1);
      PointerMode = TPointerMode::RecordButton;
    } else if (code == ToolButtonCode::Dialog) {
      SetButtonDown(code, 1);
      PointerMode = TPointerMode::DialogButton;
    } else if (code >= ToolButtonCode::PageUp && code <= ToolButtonCode::PageDown) {
      SetButtonDown(code, 1);
      PointerMode = PageButtonMode(code);
    } else if (code == ToolButtonCode::Undo || code == ToolButtonCode::Redo) {
      if (code == ToolButtonCode::Undo ? UndoAvailable : RedoAvailable) {
        SetButtonDown(code, 1);
        SetCurrentTool(code);
        PointerMode = TPointerMode::OtherButton;
      } else {
        PointerMode = TPointerMode::Handled;
      }
    } else if (code == CurrentTool) {
      if (IsPenSlot(code) && selected) SelectPart(nullptr);
      DiscardFigureInProgress();
      PointerMode =
          (OptionFlags & 0x20) || FunctionKeyPress ? TPointerMode::OtherButton : TPointerMode::ButtonAction;
      SetButtonDown(code, 0);
      if (code == ToolButtonCode::Eraser && (SnapshotValid & 1)) EraserRestoreMarker = true;
      if (code >= ToolButtonCode::Scissors && IsZoomed()) ZoomedPressMarker = true;
    } else {
      SetButtonDown(CurrentTool, 0);
      if (code == ToolButtonCode::Eraser && EraserClearMode == 2) {
        ClearPageDrawingIfAny();
      } else {
        SetCurrentTool(code);
        SetButtonDown(code, 1);
      }
      PointerMode = TPointerMode::OtherButton;
    }
    InvalidateToolButton(code);
    InvalidateToolButton(CurrentTool);
  }

  if (IsPenSlot(CurrentTool)) {
    const auto rgb = static_cast<std::uint32_t>(PenColor[PenSlotIndex(CurrentTool)]) & 0xFFFFFF;
    PenARGB = rgb | (CurrentPenKind() == TPenKind::Marker ? 0x80000000u : 0xFF000000u);
  }

  if (PointerMode == TPointerMode::None) StartToolStroke(sample);

  StrokeBounds = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x),
                  static_cast<std::int32_t>(y)};
  LastPoint = WindowToBoard(x, y);
  std::swap(Stroke.StrokePoints, Stroke.LinePoints);
  Stroke.StrokePoints.clear();
  PointerMove(sample.Holding(PressState), part);
  return result;
}

// The snapshot, the pointer mode and the brush of a press with the current
// tool (no bar button taken).
void TTmExeDM::StartToolStroke(const TPenSample& sample) {
  const double x = sample.X, y = sample.Y;
  const ToolButtonCode tool = CurrentTool;
  const bool selected = SelectedPart() != nullptr;
  const bool hiRes = HighResolutionDrawing != 0;

  // An eraser stroke on the plain board keeps no snapshot; over a part or
  // over ink the stroke may still be taken back.
  if (tool == ToolButtonCode::Eraser && !IsZoomed() && !selected && !PartHover && !DrawingHover) {
    SnapshotValid = 0;
  } else if (tool >= ToolButtonCode::Eraser) {
    SaveDrawSnapshot();
    std::fill(Stroke.StrokeTrace.begin(), Stroke.StrokeTrace.end(), std::uint8_t{0});
  }

  if (tool == ToolButtonCode::Scissors) {
    ClearBrushTarget();
    PointerMode = TPointerMode::Scissors;
  } else if (tool == ToolButtonCode::Magnifier) {
    if (!IsZoomed()) ClearBrushTarget();
    PointerMode = TPointerMode::Magnifier;
  } else if (tool != ToolButtonCode::Arrow) {
    PointerMode = IsPenSlot(tool) && selected ? TPointerMode::Eraser : StrokeModeOf(tool);
  }

  if (IsStrokeMode(PointerMode)) Stroke.Press(sample);
  const TPenKind kind = CurrentPenKind();
  const int size = IsPenSlot(tool) ? SizeIndex(PenSize[PenSlotIndex(tool)]) : 0;
  const bool bucket = kind == TPenKind::Bucket;
  if (IsPenMode(PointerMode) && (kind == TPenKind::FigurePen || (bucket && size >= 2))) StartFigure(x, y);
  if (IsPenMode(PointerMode) && bucket && size < 2) {
    ClearBrushTarget();
    PointerMode = TPointerMode::Scissors;
  }
  if (PointerMode == TPointerMode::Magnifier || PointerMode == TPointerMode::Scissors)
    Stroke.PressToolPlane(hiRes);
}

// A figure part started by the figure pen or a bucket of size 2 or more, at
// the pressed point in board units (snapped to the pen's grid).
void TTmExeDM::StartFigure(double x, double y) {
  if (!BoardPart) return;
  const std::size_t slot = PenSlotIndex(CurrentTool);
  const bool bucket = SlotPenKind(slot) == TPenKind::Bucket;
  const int size = SizeIndex(PenSize[slot]);
  const TBoardWindowMapping& host = BoardWindowMapping();
  double bx = (x + host.BoardOriginX()) / host.BoardScaleX();
  double by = -(y + host.BoardOriginY()) / host.BoardScaleY();
  if (const int g = GetPenGridSpacing(); g > 0) {
    bx = std::floor(bx / g + 0.5) * g;
    by = std::floor(by / g + 0.5) * g;
  } else {
    bx = std::floor(bx + 0.5);
    by = std::floor(by + 0.5);
  }
  FigureOrigin = {bx, by};
  if (FigureInProgress) return;

  PartAnimation().StopPartAnimation(BoardPart, nullptr);
  // Every part the engine makes is shown and movable.
  TObj* figure = new TObj(BoardPart, "Draw", kKindFigure, BoardPart->CurPage);
  figure->RunFlags |= kRunShown;
  figure->MouseFlags = static_cast<std::uint8_t>(figure->MouseFlags | 4);
  const std::uint32_t colour = (static_cast<std::uint32_t>(PenColor[slot]) & 0xFFFFFF) | 0xFF000000u;
  // A figure drawn inside a figure of the same colour takes its pen and
  // paint: its own are kept but not shown.
  TDrawObjData* parentFigure =
      BoardPart->Kind == kKindFigure ? BoardPart->GetTypeData<TDrawObjData>() : nullptr;
  auto sameColour = [colour](TObj* tool) {
    if (!tool) return false;
    if (const auto* pen = tool->GetTypeData<TPenObjData>()) return pen->Color == colour;
    if (const auto* paint = tool->GetTypeData<TPaintObjData>()) return paint->Color == colour;
    return false;
  };
  TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
  pen->ScaleX = pen->ScaleY = bucket || (size & 1) ? 0.21875 : 0.09375;
  if (auto* data = pen->GetTypeData<TPenObjData>()) {
    data->Color = colour;
    data->Save();
  }
  if (!parentFigure || !sameColour(parentFigure->FindPen())) pen->RunFlags |= kRunShown;
  if (bucket) {
    TObj* paint = new TObj(figure, "Paint", kKindPaint, 0);
    if (auto* data = paint->GetTypeData<TPaintObjData>()) {
      data->Color = colour;
      data->Save();
    }
    if (!parentFigure || !sameColour(parentFigure->FindPaint())) paint->RunFlags |= kRunShown;
    // An odd bucket size is translucent.
    if (size & 1) paint->Alpha = pen->Alpha = 170;
  }
  figure->X = bx;
  figure->Y = by;
  // Its state on the page holds where it stands (no events yet).
  figure->ApplyX(false, nullptr);
  figure->ApplyY(false, nullptr);
  if (auto* data = figure->GetTypeData<TDrawObjData>()) {
    data->RefreshTools();
    data->SetPoint(0, TPointFlag::Line, 0, 0);
  }
  figure->SetChangeFlags(figure->ChangeFlags | kChangedAll);
  FigureInProgress = figure;
  FigurePointIndex = 0;
}

void TTmExeDM::ClearBrushTarget() {
  if (DrawWidth <= 0 || DrawHeight <= 0) {
    BrushTarget.clear();
    return;
  }
  BrushTarget.assign(2 * static_cast<std::size_t>(DrawHeight + 2) * static_cast<std::size_t>(DrawWidth) + 4, 0);
}
