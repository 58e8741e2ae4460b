#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/ObjRef.h"
#include "model/TypeData.h"
#include "parts/PaintObjData.h"

class TImg;
class TObj;
struct TDrawSegment;
class TConnector;

// What a point of a figure's outline does (TFigurePoint::Flag, the stored
// byte). Delete is only an argument of TDrawObjData::SetPoint.
enum class TPointFlag : std::uint8_t {
  Move = 0,  // no segment from the previous point
  Line = 1,  // a straight segment from the previous point
  Arc = 2,   // on an arc from the previous point to the next one
  Delete = 15,
};

// A point of the outline, in the figure's frame: origin at the centre of the
// part, y downwards. Children of the figure stand with y upwards, so a child
// placed on a point (x, y) stands at (x, -y).
struct TFigurePoint {
  TPointFlag Flag = TPointFlag::Line;
  double X = 0;
  double Y = 0;
};

// The record of the stream P!0 (P the part's path), little-endian: the point
// count n (int32), n points (flag byte, x and y doubles), two reserved bytes,
// the bounds (four int32) and the pen sizes x and y (doubles): 17 n + 38
// bytes.
struct TFigureRecord {
  std::vector<TFigurePoint> Points;
  TRect Bounds{-2, -2, 2, 2};
  double PenSizeX = 0.001;
  double PenSizeY = 0.001;
};
// Reads a stream's bytes. False: the count does not fit the size, or a
// coordinate is not a number; the record is then empty. An empty stream, and
// a count of 0 whatever the size, give an empty figure.
bool ParseFigureRecord(const std::vector<std::uint8_t>& bytes, TFigureRecord& record);
std::vector<std::uint8_t> FigureRecordBytes(const TFigureRecord& record);

// Type data of figure parts (kind 4): an outline of straight segments and
// circular arcs, filled by the paint part inside the figure and stroked by
// its pen part (or those of the figure it sits in). Drawing is
// FigureDrawing.cpp (with LineImage.cpp and FigureFill.cpp), arrows and
// links FigureArrows.cpp.
class TDrawObjData : public TTypeData {
 public:
  static constexpr std::size_t kPointBytes = 17;
  static constexpr std::size_t kRecordTail = 38;
  static constexpr char kLoadError[] = "図形部品のデータが正しく読み込めません。";

  explicit TDrawObjData(TObj* part);

  // ---- The stream (DrawObjData.cpp) ----

  // Reads the stream; a damaged one says so, naming the part, and leaves an
  // empty figure.
  void Load();
  // Writes the stream (the board's only when it differs).
  void Save();
  void StoreContent(int, std::vector<std::string>&) override { Save(); }
  void BeforeStreamCopy() override { Save(); }
  void ReloadTypeData() override { Load(); }

  // ---- The outline ----

  // Delete: every point (index -1), the last one (-2) or the one at index,
  // each only when it exists. Another flag overwrites the point at index or
  // appends one. Marks the part changed.
  void SetPoint(int index, TPointFlag flag, double x, double y);
  // The figure pen drags the point at index (a bend) to (x, y): an arc
  // through it while it lies between its neighbours along their chord, a
  // corner beyond them; past the next point, with arrowHead, an arrow head
  // shows at the end.
  void DragPoint(int index, double x, double y, bool arrowHead);
  // The outline's bounds with a margin of 12 (arc flags that cannot be arcs
  // are written back as lines); kept in Bounds.
  TRect GetPointBounds();
  // The part's box from the bounds: twice the farthest side, 16 to 10000.
  void UpdateSize();
  // A long, thin outline turns its frame onto the chord of its end points.
  void StraightenStroke();
  // Sets the figure's own paint to colour, or removes it when it has that
  // colour already; reported as a replacement of the part.
  void SetFillColor(std::uint32_t colour);

  // ---- Pen and paint ----

  // The first pen (paint) part on the figure's current page; the figure it
  // sits in wins unless the own one is Local. Kept in Pen (Paint); the pen's
  // stroke size in PenSizeX and PenSizeY (1 without pen).
  TObj* FindPen() override;
  TObj* FindPaint();
  // Marks the figure changed and looks its pen and paint up again, and those
  // of the inner figures that are not Local.
  void RefreshTools() override;

  // ---- Requests of the part object ----

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  void PaintScaled(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity, double sx,
                   double sy, TObj* ancestor) override;
  std::optional<TRect> ContentRect() override { return GetPointBounds(); }
  // Every point through the linear map (m11 m12; m21 m22), then UpdateSize.
  void BakeTransform(double m11, double m12, double m21, double m22);
  void BakeContent(const TPartTransform& sample, int width, int height, TObj* source) override;
  void FinishBake(int, int, TObj*) override { UpdateSize(); }
  // The box moved within the part's frame: the points keep their place.
  void SetContentBounds(const TRect& box, TObj* source) override;

  // ---- Drawing (FigureDrawing.cpp) ----

  // Fills and strokes the figure into image through transform, at the
  // drawing scales (sx, sy) of ancestor, the part whose frame image uses.
  void DrawFigure(TImg& image, const TPartTransform& transform, double sx, double sy, TObj* ancestor);
  void FillPath(TImg& image, TObj* paint, const TPartTransform& transform, std::vector<TDrawSegment>& table,
                double sx, double sy, TObj* ancestor);
  void StrokePath(TImg& image, const TPartTransform& transform, std::vector<TDrawSegment>& table, double sx,
                  double sy);
  // Both, the stroke laid over the fill, band by band.
  void FillAndStroke(TImg& image, TObj* paint, const TPartTransform& transform, std::vector<TDrawSegment>& table,
                     double sx, double sy, TObj* ancestor);
  // The pixels within bounds that StrokePath can reach (empty: none).
  TRect StrokeBox(const TRect& bounds, const TPartTransform& transform,
                  const std::vector<TDrawSegment>& table) const;

  // ---- Arrows and links (FigureArrows.cpp) ----

  // The figure becomes an arrow head: a 30-degree chevron sized by its pen.
  void SetArrowHeadShape();
  // A two-point line gets a head at its end (mode 1) or at both ends, and
  // its ends linked.
  void AddArrowHead(int mode);
  // An open line gets a connector at each end and the statement that
  // passes the value along it.
  void LinkArrowEnds();
  // A figure made from a drag on the board: points x0, y0, x1, y1 in tenths
  // of a pixel of the drawing layer (layerWidth x layerHeight); type 0 arrow,
  // 1 link, 2 rectangle, 3 circle, others a line.
  void BuildPartArrow(const std::array<std::int32_t, 4>& points, std::int32_t layerWidth,
                      std::int32_t layerHeight, std::int32_t type);

  TObj* Part;
  std::vector<TFigurePoint> Points;
  TRect Bounds{-2, -2, 2, 2};
  TObjRef Pen;
  TObjRef PaintPart;
  double PenSizeX = 0.001;
  double PenSizeY = 0.001;
  // The pen size at the scale of the drawing in progress.
  double StrokeThickness = 1;
  double StrokeWidth = 1;
  // Where the last fill lay, for the paint.
  TFillArea Fill;

 private:
  void MarkChanged();
  // A child figure named "Arrow" with the head's outline on the figure's
  // current page, placed at (x, -y) with the angle; with the line's pen
  // copied in.
  TObj* MakeArrowHead(double x, double y, double angle);
  // The same without a pen of its own: it strokes with the line's.
  TObj* MakeArrowHeadAt(const TFigurePoint& point, double angle);
  // Appends the statement and binds the end connectors to its variables.
  void AddRelation(bool arrow, TConnector* start, TConnector* end);
};

// The arrow head's chevron reaches back 3.732 (the cotangent of 15 degrees)
// times its half width.
constexpr double kArrowCotangent = 3.732;

// An arrow head stands on (x, -y) of its line, turned by angle, at its own
// scale, opaque and fixed in place.
void PlaceArrowHead(TObj* head, double x, double y, double angle);
