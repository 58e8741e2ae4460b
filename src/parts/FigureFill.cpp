// The fill of a figure: its outline, closed and with its arcs, scan-converted
// row by row (even-odd) into a coverage mask that the paint lays its
// colours through.
#include "parts/FigureFill.h"

#include <algorithm>
#include <cmath>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/DrawSegment.h"
#include "parts/FigureSplit.h"
#include "parts/PaintMaskFill.h"
#include "parts/PaintObjData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angular distance from an angle to an arc's end.
double AngleGap(double angle, double end) { return std::fabs(std::fmod(angle - end + 7 * kPi, 2 * kPi) - kPi); }

struct TScanLine {
  // The row's start in the figure's frame and its direction there.
  double X0 = 0, Y0 = 0, U = 1, V = 0;
  double Y = 0;  // the row's image y
};

using TChord = TFigureFill::TChord;

TChord ChordOf(const std::vector<TDrawSegment>& table, std::size_t i) {
  const TDrawSegment &s = table[i - 1], &end = table[i + 1];
  const double phi = std::atan2(end.DrawnY - s.DrawnY, end.DrawnX - s.DrawnX);
  return {std::sin(phi), std::cos(phi)};
}

// The crossings of an arc entry with the row.
void ArcCrossings(const std::vector<TDrawSegment>& table, std::size_t i, const TChord& chord,
                  const TScanLine& line, const TPartTransform& t, std::vector<double>& crossings) {
  const TDrawSegment& e = table[i];
  const double zx = e.CentreX, zy = e.CentreY, r = e.Radius;
  const double b = line.U * (zx - line.X0) + line.V * (zy - line.Y0);
  const double k = line.U * (zy - line.Y0) - line.V * (zx - line.X0);
  if (!(std::fabs(k) <= r + 0.01)) return;
  const double half = std::fabs(k) >= r ? 0 : std::sqrt(r * r - k * k);
  const double q1x = line.X0 + (b - half) * line.U, q1y = line.Y0 + (b - half) * line.V;
  const double q2x = line.X0 + (b + half) * line.U, q2y = line.Y0 + (b + half) * line.V;
  double d1x = t.fa * q1x + t.fb * q1y + t.fc, d1y = t.fd * q1x + t.fe * q1y + t.ff;
  double d2x = t.fa * q2x + t.fb * q2y + t.fc, d2y = t.fd * q2x + t.fe * q2y + t.ff;
  const TDrawSegment &s = table[i - 1], &end = table[i + 1];
  const double sinP = chord.Sin, cosP = chord.Cos;
  const double k1 = e.Side * (-sinP * (d1x - s.DrawnX) + cosP * (d1y - s.DrawnY));
  const double k2 = e.Side * (-sinP * (d2x - s.DrawnX) + cosP * (d2y - s.DrawnY));
  const double y = line.Y;
  if ((s.DrawnY >= y && y > end.DrawnY) || (s.DrawnY < y && y <= end.DrawnY)) {
    // The chord crosses the row: the arc crosses it once.
    if (k1 < -0.001) {
      crossings.push_back(d2x);
    } else if (k2 < -0.001) {
      crossings.push_back(d1x);
    } else {
      const double a1 = std::atan2(q1y - zy, q1x - zx), a2 = std::atan2(q2y - zy, q2x - zx);
      const double q1a0 = AngleGap(a1, e.Incoming), q2a0 = AngleGap(a2, e.Incoming);
      const double q1a1 = AngleGap(a1, e.Outgoing), q2a1 = AngleGap(a2, e.Outgoing);
      const double m = std::min(q1a0, q2a0);
      if ((q1a1 < m || q2a0 < q1a0) && !(q2a1 < std::min(m, q1a1))) std::swap(d1x, d2x);
      crossings.push_back(std::fabs(end.DrawnY - y) <= std::fabs(s.DrawnY - y) ? d1x : d2x);
    }
    return;
  }
  bool both = false;
  if (std::fabs(s.DrawnY - end.DrawnY) >= 0.5) {
    both = k1 > -0.01 && k2 > -0.01;
  } else if (std::fabs(e.Incoming - e.Outgoing) <= 2 * kPi - 0.5) {
    const double ym = t.fd * e.SourceX + t.fe * e.SourceY + t.ff;
    both = (ym >= s.DrawnY && y > s.DrawnY) || (ym < s.DrawnY && y <= s.DrawnY);
  } else {
    both = true;
  }
  if (both) {
    crossings.push_back(d1x);
    crossings.push_back(d2x);
  }
}

// Whether the map from the image to the figure undoes the map from the
// figure to the image.
bool Undoes(const TPartTransform& t) {
  constexpr double kSlack = 1e-9;
  return std::fabs(t.ia * t.fa + t.ib * t.fd - 1) < kSlack && std::fabs(t.ia * t.fb + t.ib * t.fe) < kSlack &&
         std::fabs(t.id * t.fa + t.ie * t.fd) < kSlack && std::fabs(t.id * t.fb + t.ie * t.fe - 1) < kSlack &&
         std::fabs(t.ia * t.fc + t.ib * t.ff + t.ic) < kSlack * (1 + std::fabs(t.ic)) &&
         std::fabs(t.id * t.fc + t.ie * t.ff + t.if_) < kSlack * (1 + std::fabs(t.if_));
}

// An arc's whole circle as drawn, in image rows: its centre's row, and how far
// it reaches above and below (reachY: how far one unit of the figure reaches
// in rows).
struct TArcRowSpan {
  double Centre, Reach;
};
TArcRowSpan ArcRowSpan(const TDrawSegment& e, const TPartTransform& t, double reachY) {
  return {t.fd * e.CentreX + t.fe * e.CentreY + t.ff, (e.Radius + 0.01) * reachY};
}

// The rows of the image the outline can cross, from the first to the last
// (none when last < first): the span of its lines, and of each arc's whole
// circle as drawn, a little widened against rounding. None either when the
// outline lies wholly left or right of the image. extent: how wide the
// outline is within the image.
void CandidateRows(const std::vector<TDrawSegment>& table, const TPartTransform& t, const TRect& b,
                   std::int64_t& first, std::int64_t& last, double& extent) {
  struct TSpan {
    double Low = HUGE_VAL, High = -HUGE_VAL;
    void Add(double from, double to) {
      // Not a number: no bound at all.
      Low = std::isnan(from) ? -HUGE_VAL : std::min(Low, from);
      High = std::isnan(to) ? HUGE_VAL : std::max(High, to);
    }
    bool Finite() const { return std::isfinite(Low) && std::isfinite(High); }
  } rows, columns;
  const double reachY = std::hypot(t.fd, t.fe), reachX = std::hypot(t.fa, t.fb);
  const std::size_t n = table.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TDrawSegment& e = table[i];
    rows.Add(e.DrawnY, e.DrawnY);
    columns.Add(e.DrawnX, e.DrawnX);
    if (e.Flag == TPointFlag::Arc && i != 0 && i + 1 < n) {
      const TArcRowSpan span = ArcRowSpan(e, t, reachY);
      const double cx = t.fa * e.CentreX + t.fb * e.CentreY + t.fc;
      const double r = e.Radius + 0.01;
      rows.Add(span.Centre - span.Reach, span.Centre + span.Reach);
      columns.Add(cx - r * reachX, cx + r * reachX);
    }
  }
  first = 0, last = std::int64_t{b.bottom} - b.top - 1;
  extent = static_cast<double>(b.right) - b.left;
  // A position that is not a number, or a map whose two directions do not
  // undo each other (a flat figure), leaves every row a candidate.
  if (!rows.Finite() || !columns.Finite() || !Undoes(t)) return;
  constexpr double kSlack = 2;
  if (columns.High < b.left - kSlack || columns.Low > b.right + kSlack) {
    last = first - 1;
    return;
  }
  extent = std::min<double>(columns.High, b.right) - std::max<double>(columns.Low, b.left);
  // Both ends held within reach of 64 bits: an outline wholly far below the
  // image has a far first row, one wholly far above a far last row.
  constexpr double kFarRow = 1e15;
  first = std::max(first, static_cast<std::int64_t>(std::floor(std::clamp(rows.Low, -kFarRow, kFarRow))) - 2 - b.top);
  last = std::min(last, static_cast<std::int64_t>(std::ceil(std::clamp(rows.High, -kFarRow, kFarRow))) + 2 - b.top);
}

// The fill's coverage mask, one byte a pixel of the image, kept zero between
// fills so that a board redrawing its figures clears only the rows it used.
// A fill asked for while the mask is in use (a figure inside a pattern) gets
// a mask of its own.
struct TScratchMask {
  std::vector<std::uint8_t> Bytes;
  bool Busy = false;
};

}  // namespace

class TFigureFill::TMaskLoan {
 public:
  explicit TMaskLoan(std::size_t size) {
    thread_local TScratchMask shared;
    if (!shared.Busy) {
      Shared = &shared;
      Shared->Busy = true;
      Mask = &shared.Bytes;
    } else {
      Mask = &Own;
    }
    Mask->resize(size, 0);
  }
  ~TMaskLoan() {
    if (!Shared) return;
    std::fill(Shared->Bytes.begin() + static_cast<std::ptrdiff_t>(DirtyFrom),
              Shared->Bytes.begin() + static_cast<std::ptrdiff_t>(DirtyTo), std::uint8_t{0});
    Shared->Busy = false;
  }
  TMaskLoan(const TMaskLoan&) = delete;
  TMaskLoan& operator=(const TMaskLoan&) = delete;
  std::vector<std::uint8_t>& Bytes() { return *Mask; }
  // The bytes [from, to) were written and are cleared when the loan ends.
  void Written(std::size_t from, std::size_t to) { DirtyFrom = from, DirtyTo = std::max(to, from); }

 private:
  TScratchMask* Shared = nullptr;
  std::vector<std::uint8_t> Own;
  std::vector<std::uint8_t>* Mask = nullptr;
  std::size_t DirtyFrom = 0, DirtyTo = 0;
};


namespace {

// An entry of the outline a row may cross: the line from table[Prev] to
// table[At], or the arc at At.
struct TScanEntry {
  std::size_t At = 0, Prev = 0;
  bool Arc = false;
};

// The entries of the outline, in the order the rows take them, that can
// cross a row from first to last (image y): a line only between its ends'
// rows, an arc only within its circle's rows (as CandidateRows bounds them,
// with the same slack); the others give those rows no crossing.
std::vector<TScanEntry> EntriesOfRows(const std::vector<TDrawSegment>& table, const TPartTransform& t, double first,
                                      double last) {
  const std::size_t n = table.size();
  const double reachY = std::hypot(t.fd, t.fe);
  const bool undoes = Undoes(t);
  std::vector<TScanEntry> entries;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t at = i % n;
    const TDrawSegment& e = table[at];
    if (e.Flag == TPointFlag::Arc && at != 0 && at + 1 < n) {
      ++i;
      const auto [cy, reach] = ArcRowSpan(e, t, reachY);
      const double slack = 2 + 1e-6 * (std::fabs(cy) + reach + std::fabs(first) + std::fabs(last));
      const bool apart = cy + reach + slack < first || cy - reach - slack > last;
      if (undoes && std::isfinite(cy) && std::isfinite(reach) && std::isfinite(slack) && apart) continue;
      entries.push_back({at, at, true});
      continue;
    }
    const std::size_t prev = (i - 1) % n;
    const double ya = table[prev].DrawnY, yb = e.DrawnY;
    if ((ya < first && yb < first) || (ya >= last && yb >= last)) continue;
    entries.push_back({at, prev, false});
  }
  return entries;
}

// Scan-converts the outline into the mask's rows [from, to).
void ScanRows(const TImg& image, const TPartTransform& t, const std::vector<TDrawSegment>& table,
              const std::vector<TChord>& chords, std::uint8_t* mask, std::int64_t from, std::int64_t to,
              std::int64_t& firstRow, std::int64_t& lastRow) {
  const std::int64_t width = image.Width;
  const TRect& b = image.Bounds;
  if (from >= to) return;
  const std::vector<TScanEntry> entries =
      EntriesOfRows(table, t, static_cast<double>(b.top + from), static_cast<double>(b.top + to - 1));
  std::vector<double> crossings;
  for (std::int64_t r = from; r < to; ++r) {
    const double y = static_cast<double>(b.top + r);
    TScanLine line;
    line.Y = y;
    const double xa = b.left, xb = static_cast<double>(b.left) + width;
    line.X0 = t.ia * xa + t.ib * y + t.ic;
    line.Y0 = t.id * xa + t.ie * y + t.if_;
    const double x1 = t.ia * xb + t.ib * y + t.ic, y1 = t.id * xb + t.ie * y + t.if_;
    const double theta = std::atan2(y1 - line.Y0, x1 - line.X0);
    line.U = std::cos(theta), line.V = std::sin(theta);

    crossings.clear();
    for (const TScanEntry& entry : entries) {
      if (entry.Arc) {
        ArcCrossings(table, entry.At, chords[entry.At], line, t, crossings);
        continue;
      }
      const TDrawSegment &p = table[entry.Prev], &e = table[entry.At];
      const double ya = p.DrawnY, yb = e.DrawnY;
      if (!((ya < y && y <= yb) || (yb < y && y <= ya))) continue;
      if (std::fabs(ya - yb) <= 1e-100)
        crossings.push_back((p.DrawnX + e.DrawnX) / 2);
      else
        crossings.push_back(p.DrawnX + (y - ya) * (e.DrawnX - p.DrawnX) / (yb - ya));
    }
    std::erase_if(crossings, [](double v) { return !std::isfinite(v); });
    std::sort(crossings.begin(), crossings.end());
    // Pairs from the left; an unpaired last crossing closes nothing.
    std::uint8_t* row = mask + r * width;
    bool any = false;
    for (std::size_t c = 0; c + 1 < crossings.size(); c += 2) {
      double from = crossings[c] - b.left, to = crossings[c + 1] - b.left;
      from = std::max(from, 0.0);
      if (!(from < static_cast<double>(width) && to >= 0)) continue;
      if (to >= static_cast<double>(width)) to = static_cast<double>(width - 1);
      const auto first = static_cast<std::int64_t>(std::ceil(from));
      const auto last = static_cast<std::int64_t>(std::floor(to));
      if (first > last) continue;
      std::fill(row + first, row + last + 1, std::uint8_t{255});
      any = true;
    }
    if (any) {
      firstRow = std::min(firstRow, r);
      lastRow = std::max(lastRow, r);
    }
  }
}

}  // namespace

TFigureFill::TFigureFill(TDrawObjData& figure, TImg& image, TObj* paint, const TPartTransform& transform,
                         const std::vector<TDrawSegment>& table, double sx, double sy, TObj* ancestor)
    : Figure(figure), Image(image), Transform(transform), Table(table) {
  TPaintObjData* data = paint ? paint->GetTypeData<TPaintObjData>() : nullptr;
  if (!data || !image.HasPixels() || table.empty()) return;
  const TRect& b = image.Bounds;
  std::int64_t fromRow = 0, toRow = -1;
  CandidateRows(table, transform, b, fromRow, toRow, Extent);
  if (fromRow > toRow) return;
  // Where the paint lays its colours: the figure part's whole box, in the
  // image's frame.
  TFillArea area;
  area.MeanScale = (sx + sy) / 2;
  const TRect box = figure.Part->CalcBounds(ancestor, sx, sy, nullptr);
  area.CentreX = static_cast<std::int32_t>((std::int64_t{box.left} + box.right) / 2 - b.left);
  area.CentreY = static_cast<std::int32_t>((std::int64_t{box.top} + box.bottom) / 2 - b.top);
  area.Width = box.right - box.left;
  area.Height = box.bottom - box.top;
  Area = area;
  // None when the paint lays nothing: the rows are still scanned, to
  // record where the fill lay.
  Paint = data->PrepareFill(area);
  const std::int64_t width = image.Width;
  Mask = std::make_unique<TMaskLoan>(static_cast<std::size_t>(width * image.Height));
  Mask->Written(static_cast<std::size_t>(fromRow * width), static_cast<std::size_t>((toRow + 1) * width));
  Candidates = {b.top + fromRow, b.top + toRow + 1};
  const std::size_t n = table.size();
  Chords.resize(n);
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (table[i].Flag == TPointFlag::Arc) Chords[i] = ChordOf(table, i);
}

TFigureFill::~TFigureFill() = default;

double TFigureFill::RowWork() const {
  // A row costs a look at each segment, a pass over its mask bytes and the
  // paint of the outline's width.
  return static_cast<double>(Table.size()) / 4 + static_cast<double>(Image.Width) / 32 + Extent;
}

void TFigureFill::DrawBand(const TRowBand& band) {
  const std::int64_t top = std::max(band.Top, Candidates.Top), bottom = std::min(band.Bottom, Candidates.Bottom);
  if (top >= bottom) return;
  const std::int64_t from = top - Image.Bounds.top, to = bottom - Image.Bounds.top;
  std::int64_t firstRow = 100000, lastRow = -100000;
  std::uint8_t* mask = Mask->Bytes().data();
  ScanRows(Image, Transform, Table, Chords, mask, from, to, firstRow, lastRow);
  if (lastRow < firstRow) return;
  if (Paint) Paint->Rows(Image, mask, firstRow, lastRow + 1);
  const std::lock_guard<std::mutex> hold(Lock);
  FirstRow = std::min(FirstRow, firstRow);
  LastRow = std::max(LastRow, lastRow);
}

void TFigureFill::Finish() {
  if (LastRow < FirstRow) return;
  Figure.Fill = Area;
  Figure.Fill.FirstRow = static_cast<std::int32_t>(FirstRow);
  Figure.Fill.LastRow = static_cast<std::int32_t>(LastRow);
}

void TDrawObjData::FillPath(TImg& image, TObj* paint, const TPartTransform& transform,
                            std::vector<TDrawSegment>& table, double sx, double sy, TObj* ancestor) {
  TFigureFill fill(*this, image, paint, transform, table, sx, sy, ancestor);
  const TRowBand rows = fill.Rows();
  DrawBands(SplitRowsEvenly(rows.Top, rows.Bottom, fill.RowWork()),
            [&](const TRowBand& band) { fill.DrawBand(band); });
  fill.Finish();
}
