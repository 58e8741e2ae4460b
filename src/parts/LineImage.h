#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "core/Rect.h"
#include "core/RowSpan.h"
#include "model/PartTransform.h"
#include "parts/ArcStepRow.h"

class TObj;
class TPenObjData;
struct TDrawSegment;
struct TStrokeInk;

// The rasteriser of one figure stroke: an antialiased band of the pen's
// thickness along each segment, round or square at its open ends, cut at
// the bisector where it meets its neighbour, in the pen's colour or showing
// the pen's brush along its length. Pixels are visited rectangle by
// rectangle along the segment; each pixel's place across and along the
// stroke gives its coverage, and a pixel already more opaque keeps its
// value.
class TLineImage {
 public:
  // pen may be none (a thin black stroke); s = (sx + sy) / 2 is the scale of
  // the drawing.
  TLineImage(TObj* pen, double sx, double sy);
  ~TLineImage();
  // A copy shares the brush and the target: copies draw bands of rows of one
  // stroke side by side, each with its own current segment.
  TLineImage(const TLineImage&) = default;
  TLineImage& operator=(const TLineImage&) = delete;

  // False when the stroke shows nothing: no width or thickness, or a brush
  // that could not be made.
  bool Usable() const;

  // Prepares segment i of the table (a line, or an arc as a whole); closed:
  // the outline's ends meet.
  void SetSegment(const std::vector<TDrawSegment>& table, std::size_t i, bool closed);
  // One of the 32 steps of the current arc, from s to e through m (image
  // pixels), with the drawn length of the arc at its start and end; circle,
  // when given, is StepCircle of the three points.
  struct TStepCircle {
    double X = 0, Y = 0, Radius = 0;
  };
  static TStepCircle StepCircle(double sx, double sy, double mx, double my, double ex, double ey);
  void SetArcStep(double sx, double sy, double mx, double my, double ex, double ey, double lengthStart,
                  double lengthEnd, const TStepCircle* circle = nullptr);
  // The circles of all the steps of the current arc (after SetSegment and
  // before its steps): the rows' crossings of a ring holding every step's
  // band are then worked out once an arc instead of once a step.
  void SetArcCircles(const TStepCircle* circles, int count);

  // The pixel (x, y) of the target image on the current line or arc step.
  void PlotLinePixel(std::int32_t x, std::int32_t y);
  void PlotArcPixel(std::int32_t x, std::int32_t y);
  // The pixels x0 <= x < x1 of the rows top <= y < bottom on the current
  // arc step, leaving out those nearer than the root of least to the pixel
  // (cx, cy) when near is given.
  struct TNearCentre {
    std::int64_t X = 0, Y = 0;
    double Least = 0;
  };
  // The rows top <= y < bottom of the stamp rect on the current line,
  // leaving out the pixels of last (the stamp before it on the segment,
  // which visited them).
  void PlotLineStamp(const TRect& rect, const TRect& last, std::int32_t top, std::int32_t bottom);
  // Narrows the rows [top, bottom) to those where the current arc step can
  // reach the columns [x0, x1).
  void ArcRows(std::int32_t& top, std::int32_t& bottom, std::int32_t x0, std::int32_t x1) const;
  void PlotArcRows(std::int32_t top, std::int32_t bottom, std::int32_t x0, std::int32_t x1, const TNearCentre* near);

  // The fields the drawing sets.
  TImg* Target = nullptr;
  TObj* FigurePart = nullptr;
  // The stroke's real thickness and width at the drawing's scale.
  double Thickness = 1;
  double Width = 1;

  // Set from the pen.
  std::int32_t BrushWidth = 1;
  std::int32_t IntThickness = 1;
  double HalfBrushWidth = 0.5;
  double HalfThickness = 0.5;
  double JoinReach = 0.8;
  std::uint32_t Colour = 0xFF000000u;
  bool RoundCaps = true;
  std::shared_ptr<const TImg> Brush;
  bool BrushMissing = false;

  // The current segment.
  double Sin = 0, Cos = 1;
  double Along = 0, Across = 0;
  double Length = 0;
  double RunStart = 0;
  bool Upright = true;
  bool StartJoin = false, EndJoin = false;
  double StartCos = 0, StartSin = 1, EndCos = 0, EndSin = 1;
  // The current arc: orientation, the ends of the arc (image pixels).
  std::uint8_t Orientation = 0;
  double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  // The current arc step.
  double LocalX = 0, LocalY = 0, LocalRadius = 0;
  double LengthStart = 0, LengthEnd = 0;
  double ChordCos = 1, ChordSin = 0, StartProjection = 0, EndProjection = 0;

 private:
  // Antialiased edges and caps: false drops the pixel. t runs along the
  // segment (0 to Length), a across it from the centre line, h across from
  // the stroke's edge.
  bool Coverage(double t, double a, double h, int& coverage, std::int32_t& row) const;
  void Write(std::uint32_t& pixel, int coverage, double along, std::int32_t row) const;
  // The colour or brush Write lays, for loops that write many pixels.
  TStrokeInk Ink() const;
  // An opaque pixel keeps its value whatever a stroke would write: the
  // stamps overlap, and most pixels they visit again are opaque already, so
  // the plotters look at the pixel first.
  std::uint32_t& PixelAt(std::int32_t x, std::int32_t y) const;
  // The rest of the arc pixel routine, from the pixel's place across (d from
  // the circle, e from the band's edge) and along (f) the current step.
  void PlotArcPlace(std::uint32_t& pixel, std::int32_t x, std::int32_t y, double d, double e, double f);
  // The rest of the line pixel routine, from the pixel's place across (a
  // from the centre line, h from the band's edge) and along (t) the line.
  void PlotLinePlace(std::uint32_t& pixel, double a, double t, double h);
  // The pixels (xs[i], ys[i]) of one stamp (each once) with their places
  // across (band) and along, and their fates: those well inside take the
  // ink whole, those at an edge go to edge(pixel, i).
  // Gathers the pixels not yet opaque of the rows top <= y < bottom into
  // (xs, ys) (n of them), stretchesOf(y, out) giving a row's stretches (at
  // most kMostArcStretches, apart) and answering their count, leaving out
  // those too near near's centre when near is given, and hands them to
  // place (which empties the lists) a chunk at a time and at the end.
  template <class TStretches, class TPlace>
  void GatherOpen(std::int32_t top, std::int32_t bottom, TStretches&& stretchesOf, const TNearCentre* near,
                  std::int32_t* xs, std::int32_t* ys, int& n, TPlace&& place);
  template <class TEdge>
  void LayPlaced(const std::int32_t* xs, const std::int32_t* ys, int n, const double* band, const double* along,
                 const TArcPixelFate* fate, TEdge&& edge);
  // For the brush column's remainder by multiplication.
  std::uint64_t BrushColumnMagic = 0;
  // Each row of the brush one value (a pen's brush on its background with
  // nothing drawn on it): the place along the stroke picks nothing.
  bool BrushRowsUniform = false;

  // Where the current arc step can plot, worked out once a step: the ring of
  // its band around its circle and, where it can be told, the two wedges of
  // its length window (mirrored about the chord) and the reach of its joins.
  // A row then visits only those stretches; a pixel outside them would be
  // dropped by the pixel routine anyway.
  struct TArcReach {
    bool Known = false;  // false: visit the whole row
    double Inner = 0, Outer = 0;
    bool Wedges = false;  // false: the whole ring
    int WedgeCount = 0;   // 0 when the window holds nowhere on the ring
    // Each wedge: counter-clockwise of its first ray, clockwise of its
    // second.
    THalfPlaneRows Sides[2][2];
    // Each wedge's part of the ring lies within this box (left, top, right,
    // bottom).
    double Box[2][4] = {};
  };
  // Where rows cross a join's reach on the side of its bisector where it
  // keeps pixels: the same for every step of an arc, so worked out once an
  // arc for the rows near the join (a row farther off crosses none).
  class TJoinRows {
   public:
    // The join at (x, y) reaching reach, its bisector's normal (-sin, cos)
    // with the offset bias; keeps the rows when nothing changed.
    void Prepare(double x, double y, double sin, double cos, double bias, double reach);
    TRowSpan At(std::int32_t row) const;

   private:
    TRowSpan Compute(double row) const;
    double X = NAN, Y = NAN, Sin = NAN, Cos = NAN, Bias = NAN, Reach = NAN;
    THalfPlaneRows Side;
    bool Kept = false;  // false: each row is worked out when asked
    std::int32_t Top = 0;
    std::vector<TRowSpan> Rows;
  };
  TJoinRows StartJoinRows, EndJoinRows;
  // A ring around (X, Y) from Inner to Outer holding every step's ring of
  // the current arc, and its rows' crossings as worked out (a row's entry is
  // current when its stamp is the arc's).
  struct TArcRing {
    bool Known = false;
    double X = 0, Y = 0, Inner = 0, Outer = 0;
    std::int32_t Top = 0;
    std::uint32_t Arc = 0;
    struct TRow {
      std::uint32_t Arc = 0;
      double Lo[2], Hi[2];
    };
    std::vector<TRow> Rows;
  };
  TArcRing Ring;
  // The row's crossings of the current step's ring, or of the arc's.
  void RingOfRow(std::int32_t y, double* lo, double* hi);
  // Two wedges and two joins, each crossing the ring in up to two pieces.
  static constexpr int kMostArcStretches = 8;
  void ReachArcStep();
  // The distances from the centre of a step's circle of radius r within
  // which its band shows (as PlotArcPixel reckons them; FastSqrt's are at
  // most a pixel short of the true ones).
  void BandDistances(double r, double& lo, double& hi) const;
  // The stretches of row y within [x0, x1) the current arc step can plot,
  // sorted and apart; answers their count.
  int ArcRowStretches(std::int32_t y, std::int32_t x0, std::int32_t x1, std::int32_t (*stretches)[2]);
  TArcReach Reach;
  // Where the current line can plot: within its band, its caps' reach and
  // its joins' bisectors.
  void ReachLine();
  THalfPlaneRows LineSides[6];
  int LineSideCount = 0;
  TPenObjData* PenData = nullptr;
  bool SquarePen = false;
};
