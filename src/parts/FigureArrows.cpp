// Figures as arrows and links between parts: arrow heads, the connectors at
// a line's ends with the statement that passes a value along it, and the
// figures a drag on the board makes (arrows, links, rectangles, circles).
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/DrawObjData.h"
#include "parts/FigureHost.h"
#include "script/Prog.h"

namespace {

constexpr double kLeastHeadSize = 4;
constexpr std::int32_t kEndConnectorRadius = 10;
constexpr double kPi = 3.14159265358979323846;
// This is appended to an arrow's source: Out takes In's value, and the end connector is bound to
// Out while the start is bound to In.
constexpr char kArrowRelation[] = "Out=In;\r\n";
// A link binds one variable, InOut, to both of its ends.
constexpr char kLinkRelation[] = "InOut;\r\n";

// The name entry of a variable of the part, -1 when it has none.
int VariableIndex(const TObj* part, std::string_view name) {
  // The global compiler is used when there is one; otherwise a temporary compiler looks the name
  // up.
  if (ProgF) return ProgF->FindVariable(part, name);
  TProgF compiler;
  return compiler.FindVariable(part, name);
}

// A connector at a point of the figure (its own frame), placed in the world.
TConnector* AddEndConnector(TObj* part, double x, double y) {
  // The part's connector list takes ownership; the returned pointer refers to the entry now in
  // that list.
  auto connector = std::make_unique<TConnector>();
  connector->Kind = kConnectorDeform;
  connector->Owner = part;
  connector->X = x;
  connector->Y = y;
  connector->Radius = kEndConnectorRadius;
  TConnector* added = connector.get();
  part->Connectors.push_back(std::move(connector));
  added->UpdateWorldPosition();
  return added;
}

bool IsArrowHead(const TObj* child) {
  // A head with alpha 0 does not count, so a line whose heads are all hidden gets the link
  // statement.
  return child->Kind == kKindFigure && std::string_view(child->Name).starts_with("Arrow") && child->Alpha != 0;
}

}  // namespace

void PlaceArrowHead(TObj* head, double x, double y, double angle) {
  // Each setter can remove the head, so every later step checks that it is still alive.
  const TObjRef alive = head;
  head->SetX(x);
  // Y is passed negated, as BuildPartArrow also does for the part itself.
  if (alive) head->SetY(-y);
  if (alive) head->SetAngle(angle);
  if (alive) head->SetAlpha(255);
  if (!alive) return;
  head->SetAbsoluteScale(true);
  head->MouseFlags = 0;
}

TObj* TDrawObjData::MakeArrowHead(double x, double y, double angle) {
  TObj* head = new TObj(Part, "Arrow", kKindFigure, -1);
  if (TObj* pen = FindPen()) {
    // The head takes its own copy of the figure's pen, with Local cleared on that copy.
    if (TObj* copy = TObj::CreateCopy(head, pen, true, -1)) copy->Local = 0;
  }
  if (TDrawObjData* data = head->GetTypeData<TDrawObjData>()) data->SetArrowHeadShape();
  PlaceArrowHead(head, x, y, angle);
  return head;
}

void TDrawObjData::SetArrowHeadShape() {
  TObj* pen = FindPen();
  // The pen's height times its scale gives the half-height a; a missing pen, a value below 4 or a
  // value that is not a number gives 4.
  double a = pen ? pen->Height * pen->GetLocalScaleY() : kLeastHeadSize;
  if (!(a >= kLeastHeadSize)) a = kLeastHeadSize;
  // The tip is at the origin and both barbs trail back along -x, so at angle 0 the head points to
  // +x. With a = 6 the points are (-6·kArrowCotangent, 6), (0, 0) and (-6·kArrowCotangent, -6).
  SetPoint(0, TPointFlag::Line, -kArrowCotangent * a, a);
  SetPoint(1, TPointFlag::Line, 0, 0);
  SetPoint(2, TPointFlag::Line, -kArrowCotangent * a, -a);
  UpdateSize();
  Save();
}

void TDrawObjData::AddRelation(bool arrow, TConnector* start, TConnector* end) {
  const TObjRef self = Part;
  Part->Source += arrow ? kArrowRelation : kLinkRelation;
  // Compiling can remove the part, and the variable lookups below need the new statement already
  // compiled.
  ProgramHost().CompilePart(Part, false);
  if (!self) return;
  const int in = VariableIndex(Part, arrow ? "In" : "InOut");
  const int out = arrow ? VariableIndex(Part, "Out") : in;
  // A name the compiler did not find is bound as -1.
  if (end) end->BindVariableIndex(out);
  if (start) start->BindVariableIndex(in);
}

void TDrawObjData::LinkArrowEnds() {
  if (Points.size() < 2) return;
  const TFigurePoint first = Points.front(), last = Points.back();
  // A closed figure is no line.
  if (std::fabs(first.X - last.X) + std::fabs(first.Y - last.Y) < 0.001) return;
  const bool arrow = std::any_of(Part->Children.begin(), Part->Children.end(), IsArrowHead);
  TConnector* end = AddEndConnector(Part, last.X, last.Y);
  TConnector* start = AddEndConnector(Part, first.X, first.Y);
  AddRelation(arrow, start, end);
}

void TDrawObjData::AddArrowHead(int mode) {
  if (Points.size() != 2) return;
  const TObjRef self = Part;
  TObj* head = nullptr;
  if (mode == 1) {
    // In mode 1 the head is made first, so LinkArrowEnds sees it and writes the arrow statement.
    head = MakeArrowHeadAt(Points[1], 0);
    if (!self) return;
    LinkArrowEnds();
  } else {
    // Otherwise the ends are linked before the new heads exist, so unless a visible head is
    // already there they get the link statement; heads then go on both ends, the start's turned by
    // pi.
    LinkArrowEnds();
    if (!self) return;
    MakeArrowHeadAt(Points[0], kPi);
    if (!self) return;
    head = MakeArrowHeadAt(Points[1], 0);
  }
  if (!self) return;
  Part->SavePageState(Part->CurPage);
  const TObjRef made = head;
  // Only the end head (made last in either mode) is reported, and only if it still exists.
  if (made) PartChangeReports().NotifyPartReplace(nullptr, head, -1, nullptr);
}

TObj* TDrawObjData::MakeArrowHeadAt(const TFigurePoint& point, double angle) {
  TObj* head = new TObj(Part, "Arrow", kKindFigure, -1);
  if (TDrawObjData* data = head->GetTypeData<TDrawObjData>()) data->SetArrowHeadShape();
  PlaceArrowHead(head, point.X, point.Y, angle);
  return head;
}

void TDrawObjData::BuildPartArrow(const std::array<std::int32_t, 4>& points, std::int32_t layerWidth,
                                  std::int32_t layerHeight, std::int32_t type) {
  TFigureBoardHost& host = FigureBoardHost();
  const TRect zoom = host.ZoomRect();
  Points.clear();
  TObj* parent = Part->Parent;
  if (!parent || layerWidth <= 0 || layerHeight <= 0) return;
  const double wp = parent->Width, hp = parent->Height;
  const double halfW = layerWidth / 2, halfH = layerHeight / 2;
  // Points come in tenths of a layer pixel and move to parent units around the parent's centre:
  // with layer width 200, parent width 400 and v = 1500, x = (150 − 100) · 2 = 100.
  auto toParentX = [&](std::int32_t v) { return (v / 10.0 - halfW) * wp / layerWidth; };
  auto toParentY = [&](std::int32_t v) { return (v / 10.0 - halfH) * hp / layerHeight; };
  double x0 = toParentX(points[0]), y0 = toParentY(points[1]);
  double x1 = toParentX(points[2]), y1 = toParentY(points[3]);
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  const TObjRef self = Part;
  // The part sits at the drag's midpoint, and the figure's points are then taken relative to it.
  Part->SetX(mx);
  if (self) Part->SetY(-my);
  if (!self) return;
  x0 -= mx, x1 -= mx, y0 -= my, y1 -= my;

  // Type 2 is the drag's rectangle, closed by repeating its first corner.
  if (type == 2) {
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
      Points.push_back({TPointFlag::Line, x, y});
    MarkChanged();
    UpdateSize();
    return;
  }
  if (type == 3) {
    // The arc through the far end and back is the circle on the drag.
    Points = {{TPointFlag::Line, x0, y0}, {TPointFlag::Arc, x1, y1}, {TPointFlag::Line, x0, y0}};
    MarkChanged();
    UpdateSize();
    return;
  }

  const double length = std::hypot(x1 - x0, y1 - y0);
  // The line lies along the part's x axis and the part is turned, with y flipped: a drag of (30,
  // 40) gives length 50, points at ±25 and angle atan2(−40, 30).
  Part->SetAngle(std::atan2(-(y1 - y0), x1 - x0));
  if (!self) return;
  Points = {{TPointFlag::Line, -length / 2, 0}, {TPointFlag::Line, length / 2, 0}};
  MarkChanged();
  UpdateSize();
  TConnector* start = AddEndConnector(Part, -length / 2, 0);
  TConnector* end = AddEndConnector(Part, length / 2, 0);
  // Type 0 gets a head at the far end and the arrow statement, and type 1 the link statement; any
  // other type keeps bare connectors.
  if (type == 0) {
    MakeArrowHead(length / 2, 0, 0);
    if (!self) return;
    AddRelation(true, start, end);
  } else if (type == 1) {
    AddRelation(false, start, end);
  }
  if (!self) return;
  Part->UpdateConnectors(nullptr);
  if (!self) return;

  // The parts under the two ends get a joining connector there.
  const double bw = host.BoardWidth(), bh = host.BoardHeight();
  const TRect view = host.ViewImageRect();
  // The drag point is mapped through the zoom rectangle only when the zoom differs from the view
  // and has a size.
  const bool zoomed = view != zoom && zoom.Width() > 0 && zoom.Height() > 0;
  for (int side = 0; side < 2 && self; ++side) {
    const std::int32_t px = points[static_cast<std::size_t>(2 * side)];
    const std::int32_t py = points[static_cast<std::size_t>(2 * side + 1)];
    // The host holds the end being joined while that end's target is found and given its
    // connector, and the end is cleared after both sides.
    host.SetJoiningConnector(side == 0 ? start : end);
    double bx = px / 10.0 * bw / layerWidth, by = py / 10.0 * bh / layerHeight;
    if (zoomed) {
      bx = (bx - zoom.left) * view.Width() / zoom.Width();
      by = (by - zoom.top) * view.Height() / zoom.Height();
    }
    TObj* target = host.PartAt(bx, by);
    while (target && target->Parent != parent) target = target->Parent;
    if (target && target != Part) {
      // The point is in parent units measured from the parent's truncated centre and is truncated;
      // a connector already at that point is reused.
      const auto ex = std::trunc(px / 10.0 * wp / layerWidth - std::trunc(wp / 2));
      const auto ey = std::trunc(py / 10.0 * hp / layerHeight - std::trunc(hp / 2));
      if (!target->FindConnectorAt(ex, ey, 0)) target->AddConnectorAt(ex, ey, nullptr);
    }
  }
  host.SetJoiningConnector(nullptr);
  if (self) Part->UpdateConnectors(nullptr);
}
