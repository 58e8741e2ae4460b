// Playing metafile records into a picture.
#include "parts/MetafilePlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Img.h"
#include "parts/MetafileRaster.h"

namespace {

// Plays the records of a Windows metafile, older or enhanced, into a picture: PlayMetafile builds
// a TPlayer, and its Play hands each record to one switch for the older form or one for the
// enhanced form. Those switches update a single TState holding the mapping, pen, brush, fill rule
// and current position. They also keep a table of created objects that later records select by
// number, and they turn drawing records into contours in picture pixels through Map. Closed shapes
// are filled and outlined, and open lines are stroked, at once; while an enhanced path is being
// recorded they are gathered into figures until a fill or stroke record draws them. SaveDC and
// RestoreDC keep a stack of whole states.
constexpr double kPi = 3.14159265358979323846;

// Map modes: the units of the page.
enum class TMapMode : std::uint32_t {
  Text = 1,
  LoMetric = 2,
  HiMetric = 3,
  LoEnglish = 4,
  HiEnglish = 5,
  Twips = 6,
  Isotropic = 7,
  Anisotropic = 8,
};

// Pen styles: the low bits hold the dash kind, the top bits the pen type.
constexpr std::uint32_t kPenStyleMask = 0x0F;
// A pen whose dash kind is this draws nothing; MakePen reads it from the style's low four bits.
constexpr std::uint32_t kPenNull = 5;
constexpr std::uint32_t kPenTypeMask = 0xF0000;
constexpr std::uint32_t kPenGeometric = 0x10000;
// Brush styles.
enum class TBrushStyle : std::uint32_t { Solid = 0, Null = 1, Hatched = 2 };
// The colour reference's top byte: 1 names a palette entry.
constexpr std::uint32_t kPaletteIndexColour = 0x01;
// The enhanced form's stock objects: the high bit set, then their number.
constexpr std::uint32_t kStockObject = 0x80000000u;
// Modes of the world transform's change.
enum class TWorldChange : std::uint32_t { Identity = 1, LeftMultiply = 2, RightMultiply = 3, Set = 4 };

// Saved states kept at most; a metafile saving more loses the oldest.
constexpr std::size_t kMaxSavedStates = 1024;

// A selected pen as the player draws it: Null skips stroking, and Width counts only when Cosmetic
// is false.
struct TPen {
  bool Null = false;
  bool Cosmetic = true;  // one pixel wide whatever the mapping
  double Width = 0;      // logical units
  std::uint32_t Colour = 0xFF000000u;
};

// A selected brush: Null skips filling, and otherwise every fill is this one solid colour.
struct TBrush {
  bool Null = false;
  std::uint32_t Colour = 0xFF000000u;
};

// One slot of the object table; Other holds a place for objects the player does not draw with, so
// that later numbers still match the metafile's.
struct TObject {
  enum class TKind : std::uint8_t { Empty, Pen, Brush, Other };
  TObject() = default;
  TObject(TKind kind) : Kind(kind) {}
  TKind Kind = TKind::Empty;
  TPen Pen;
  TBrush Brush;
};

// x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy.
struct TXform {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  // a.Then(b) maps a point by a first and then by b, so World.Then(page).Then(stretch_) applies
  // the world transform first.
  TXform Then(const TXform& b) const {
    return {M11 * b.M11 + M12 * b.M21, M11 * b.M12 + M12 * b.M22, M21 * b.M11 + M22 * b.M21,
            M21 * b.M12 + M22 * b.M22, Dx * b.M11 + Dy * b.M21 + b.Dx, Dx * b.M12 + Dy * b.M22 + b.Dy};
  }
};

// Everything SaveDC copies and RestoreDC brings back.
struct TState {
  TPen Pen;
  // The canvas the metafile is played on hands it a black brush.
  TBrush Brush;
  TFillRule Rule = TFillRule::Alternate;
  TMapMode Mode = TMapMode::Text;
  double WindowX = 0, WindowY = 0, WindowW = 1, WindowH = 1;
  double ViewX = 0, ViewY = 0, ViewW = 1, ViewH = 1;
  TXform World;
  double CurrentX = 0, CurrentY = 0;  // logical
};

struct TPathFigure {
  TRasterContour Points;
  bool Closed = false;
};

class TPlayer {
 public:
  // For the enhanced form, stretch_ takes the frame onto the picture: a frame 0 to 1000 wide with
  // a 200-pixel-wide picture gives M11 0.2, and a FrameLeft of 100 gives Dx -20. A zero-sized
  // frame axis keeps a scale of 1.
  TPlayer(const TMetafileInfo& info, TImg& image) : info_(info), image_(image) {
    if (info.Kind == TMetafileKind::Enhanced) {
      const double w = info.FrameRight - info.FrameLeft, h = info.FrameBottom - info.FrameTop;
      stretch_.M11 = w != 0 ? image.Width / w : 1;
      stretch_.M22 = h != 0 ? image.Height / h : 1;
      stretch_.Dx = -info.FrameLeft * stretch_.M11;
      stretch_.Dy = -info.FrameTop * stretch_.M22;
    } else {
      // The older form is played with its window mapped onto the picture.
      s_.Mode = TMapMode::Anisotropic;
      // A placeable file's bounding box becomes the window; otherwise the window is the header's
      // size, at least 1 on each side, so PageToPicture never divides by zero from here.
      if (info.Placeable) {
        s_.WindowX = info.Left, s_.WindowY = info.Top;
        s_.WindowW = info.Right - info.Left, s_.WindowH = info.Bottom - info.Top;
      } else {
        s_.WindowW = std::max(info.Width, 1), s_.WindowH = std::max(info.Height, 1);
      }
      s_.ViewW = image.Width, s_.ViewH = image.Height;
    }
    // The table's size is fixed by the header: records naming a slot beyond it are ignored, and
    // AddObject drops objects when no slot is free.
    objects_.resize(info.ObjectCount);
  }

  // Each record goes to the switch of the file's kind, with its type cast to that form's record
  // enum.
  void Play(std::span<const std::uint8_t> bytes) {
    const bool enhanced = info_.Kind == TMetafileKind::Enhanced;
    ForEachMetafileRecord(bytes, info_, [&](std::uint32_t type, const TRecordParams& p) {
      if (enhanced) {
        Enhanced(static_cast<TEmfRecord>(type), p);
      } else {
        Windows(static_cast<TWmfRecord>(type), p);
      }
    });
  }

 private:
  // ---- Mapping ----

  TXform PageToPicture() const {
    // Builds the page mapping from the map mode and composes it with the world transform and the
    // picture stretch; it is rebuilt on every call, so a change to the state takes effect on the
    // next mapped point.
    TXform page;
    double sx = 1, sy = 1;
    switch (s_.Mode) {
      case TMapMode::Isotropic:
      case TMapMode::Anisotropic:
        // Both isotropic and anisotropic scale each axis by its own viewport-to-window ratio; an
        // axis with a zero window extent keeps a scale of 1.
        sx = s_.WindowW != 0 ? s_.ViewW / s_.WindowW : 1;
        sy = s_.WindowH != 0 ? s_.ViewH / s_.WindowH : 1;
        break;
      // The fixed modes count 96 pixels to the inch and turn y upward: LoMetric's 0.1 mm gives 96
      // / 25.4 / 10, about 0.378 pixels a unit, and twips give 96 / 1440, about 0.067.
      case TMapMode::LoMetric: sx = PixelsPerMm() / 10, sy = -sx; break;
      case TMapMode::HiMetric: sx = PixelsPerMm() / 100, sy = -sx; break;
      case TMapMode::LoEnglish: sx = PixelsPerMm() * 0.254, sy = -sx; break;
      case TMapMode::HiEnglish: sx = PixelsPerMm() * 0.0254, sy = -sx; break;
      case TMapMode::Twips: sx = PixelsPerMm() * 25.4 / 1440, sy = -sx; break;
      case TMapMode::Text: break;
    }
    page.M11 = sx, page.M22 = sy;
    // The window origin maps onto the viewport origin.
    page.Dx = s_.ViewX - s_.WindowX * sx;
    page.Dy = s_.ViewY - s_.WindowY * sy;
    return s_.World.Then(page).Then(stretch_);
  }

  double PixelsPerMm() const { return 96 / 25.4; }

  TRasterPoint Map(double x, double y) const {
    const TXform m = PageToPicture();
    return {m.M11 * x + m.M21 * y + m.Dx, m.M12 * x + m.M22 * y + m.Dy};
  }

  // Stroke width in picture pixels: width times the square root of the mapping's area scale. For
  // example, a width of 10 mapped at 0.5 on both axes gives sqrt(0.25) = 0.5, so 5 pixels. The
  // result is never below one pixel.
  double PenPixels() const {
    if (s_.Pen.Cosmetic || s_.Pen.Width <= 1e-9) return 1;
    const TXform m = PageToPicture();
    const double scale = std::sqrt(std::fabs(m.M11 * m.M22 - m.M12 * m.M21));
    return std::max(1.0, s_.Pen.Width * scale);
  }

  // A colour reference is 0x00BBGGRR and comes back opaque as 0xFFRRGGBB. A palette reference uses
  // its low 16 bits as the index, and an index past the palette gives opaque black.
  std::uint32_t Colour(std::uint32_t ref) const {
    if (ref >> 24 == kPaletteIndexColour) {
      const std::size_t index = ref & 0xFFFF;
      return 0xFF000000u | (index < info_.Palette.size() ? info_.Palette[index] : 0u);
    }
    const std::uint32_t red = ref & 0xFF, green = ref >> 8 & 0xFF, blue = ref >> 16 & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
  }

  // ---- Drawing ----

  void Fill(const std::vector<TRasterContour>& contours) {
    // A null brush leaves the fill undone, but Shape still outlines the contours.
    if (!s_.Brush.Null) FillContours(image_, contours, s_.Rule, s_.Brush.Colour);
  }
  void Stroke(const TRasterContour& points, bool closed) {
    if (!s_.Pen.Null) StrokeContour(image_, points, closed, PenPixels(), s_.Pen.Colour);
  }

  // A closed shape: into the path while one is being recorded, else filled
  // and outlined.
  void Shape(std::vector<TRasterContour> contours) {
    // While a path is recorded, each contour becomes a closed figure and nothing is drawn.
    if (recording_) {
      for (TRasterContour& c : contours) path_.push_back({std::move(c), true});
      return;
    }
    Fill(contours);
    for (const TRasterContour& c : contours) Stroke(c, true);
  }

  // An open line from the current figure of the path on, or drawn.
  void Line(TRasterContour points, bool continues) {
    if (recording_) {
      // A continuing line joins the last figure when that figure is still open, skipping its first
      // point, which repeats the figure's end; otherwise it starts a figure of its own.
      if (continues && !path_.empty() && !path_.back().Closed) {
        auto& figure = path_.back().Points;
        figure.insert(figure.end(), points.begin() + (points.empty() ? 0 : 1), points.end());
      } else {
        path_.push_back({std::move(points), false});
      }
      return;
    }
    Stroke(points, false);
  }

  void Rectangle(double l, double t, double r, double b) {
    Shape({{Map(l, t), Map(r, t), Map(r, b), Map(l, b)}});
  }

  // The ellipse inside the rectangle, from angle a0 through a1, in steps
  // enough for its drawn size.
  void EllipseArc(TRasterContour& out, double cx, double cy, double rx, double ry, double a0, double a1) {
    // The step count follows the drawn size: reach is the mapped corner offset in pixels, |dx| +
    // |dy|. A circle of 50 pixels' radius gives a reach of 100 and 100 * 2π / 4, about 157 steps
    // for a whole turn, kept between 4 and 256; a reach that is not finite gives 4.
    const TRasterPoint c = Map(cx, cy), e = Map(cx + rx, cy + ry);
    const double reach = std::fabs(e.X - c.X) + std::fabs(e.Y - c.Y);
    const int steps = static_cast<int>(std::clamp(std::isfinite(reach) ? reach * (a1 - a0) / 4 : 0.0, 4.0, 256.0));
    // k runs to steps inclusive, so the arc's end point is in the list as well as its start.
    for (int k = 0; k <= steps; ++k) {
      const double a = a0 + (a1 - a0) * k / steps;
      out.push_back(Map(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
  }

  void Ellipse(double l, double t, double r, double b) {
    TRasterContour points;
    EllipseArc(points, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, 0, 2 * kPi);
    // For a whole turn the last point repeats the first, so it is dropped before the contour is
    // closed.
    points.pop_back();
    Shape({std::move(points)});
  }

  void RoundRect(double l, double t, double r, double b, double w, double h) {
    // Corners given in either order are sorted first, so the corner radii, at most half the box on
    // each axis, are never negative.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double rx = std::min(std::fabs(w) / 2, (r - l) / 2), ry = std::min(std::fabs(h) / 2, (b - t) / 2);
    TRasterContour points;
    // Four quarter arcs from the top right corner clockwise on screen, each centred inside its
    // corner, make one closed outline.
    EllipseArc(points, r - rx, t + ry, rx, ry, -kPi / 2, 0);
    EllipseArc(points, r - rx, b - ry, rx, ry, 0, kPi / 2);
    EllipseArc(points, l + rx, b - ry, rx, ry, kPi / 2, kPi);
    EllipseArc(points, l + rx, t + ry, rx, ry, kPi, 3 * kPi / 2);
    Shape({std::move(points)});
  }

  // Cubic pieces after a start point: three points each.
  TRasterContour Bezier(const TRasterPoint& start, const TRasterContour& controls) {
    TRasterContour out{start};
    TRasterPoint p0 = start;
    // Each cubic takes the next three points; leftover points fewer than three are not drawn.
    for (std::size_t i = 0; i + 2 < controls.size(); i += 3) {
      const TRasterPoint &p1 = controls[i], &p2 = controls[i + 1], &p3 = controls[i + 2];
      // Steps follow the control polygon's length in pixels, one per 4 pixels and kept between 2
      // and 64; k starts at 1 because each piece's start is already in the list.
      const double reach = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
                           std::hypot(p3.X - p2.X, p3.Y - p2.Y);
      const int steps = static_cast<int>(std::clamp(std::isfinite(reach) ? reach / 4 : 0.0, 2.0, 64.0));
      for (int k = 1; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.X + b * p1.X + c * p2.X + d * p3.X, a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y});
      }
      p0 = p3;
    }
    return out;
  }

  // ---- Objects and states ----

  void SaveState() {
    // At the limit the oldest saved state is dropped, so the stack never holds more than
    // kMaxSavedStates.
    if (saved_.size() == kMaxSavedStates) saved_.erase(saved_.begin());
    saved_.push_back(s_);
  }

  void RestoreState(std::int32_t which) {
    // Negative: that many back; positive: the saved state of that number.
    std::int64_t index = which < 0 ? static_cast<std::int64_t>(saved_.size()) + which : std::int64_t{which} - 1;
    if (index < 0 || index >= static_cast<std::int64_t>(saved_.size())) return;
    s_ = saved_[static_cast<std::size_t>(index)];
    // The restored state is taken off the stack together with every one saved after it.
    saved_.resize(static_cast<std::size_t>(index));
  }

  void Select(const TObject& object) {
    // Selecting an Other or Empty slot changes nothing.
    if (object.Kind == TObject::TKind::Pen) s_.Pen = object.Pen;
    if (object.Kind == TObject::TKind::Brush) s_.Brush = object.Brush;
  }

  void SelectStock(std::uint32_t number) {
    // Stock numbers 0 to 4 are solid brushes from white to black, 5 is the null brush, 6 and 7 are
    // white and black one-pixel pens, and 8 is the null pen; other numbers change nothing.
    static constexpr std::uint32_t kBrushGreys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    if (number < 5) s_.Brush = {false, 0xFF000000u | kBrushGreys[number]};
    if (number == 5) s_.Brush.Null = true;
    if (number == 6 || number == 7) s_.Pen = {false, true, 0, number == 6 ? 0xFFFFFFFFu : 0xFF000000u};
    if (number == 8) s_.Pen.Null = true;
  }

  TPen MakePen(std::uint32_t style, double width, std::uint32_t colour) const {
    TPen pen;
    pen.Null = (style & kPenStyleMask) == kPenNull;
    // The width is kept unsigned, and the colour is converted here, once, when the object is made.
    pen.Width = std::fabs(width);
    pen.Colour = Colour(colour);
    pen.Cosmetic = info_.Kind == TMetafileKind::Enhanced && (style & kPenTypeMask) != kPenGeometric;
    // Older-form pens always scale with the mapping.
    if (info_.Kind == TMetafileKind::Windows) pen.Cosmetic = false;
    return pen;
  }

  TBrush MakeBrush(std::uint32_t style, std::uint32_t colour) const {
    const auto s = static_cast<TBrushStyle>(style);
    // Only solid and hatched brushes fill, and a hatched one fills with its plain colour.
    return {s != TBrushStyle::Solid && s != TBrushStyle::Hatched, Colour(colour)};
  }

  // The older form puts a new object into the lowest free slot.
  void AddObject(const TObject& object) {
    // With a slot freed by DeleteObject, the next created object takes it; this keeps the
    // numbering the older form's SelectObject relies on.
    for (TObject& slot : objects_)
      if (slot.Kind == TObject::TKind::Empty) {
        slot = object;
        return;
      }
  }

  void SetObject(std::uint32_t index, const TObject& object) {
    if (index < objects_.size()) objects_[index] = object;
  }

  // ---- Records of the older form ----

  TRasterContour Points16(const TRecordParams& p, std::size_t at, std::uint32_t count) {
    TRasterContour points;
    // When the parameters cannot hold count points of 4 bytes, the result is empty rather than
    // partial.
    if (!p.Holds(at, count, 4)) return points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) points.push_back(Map(p.I16(at + 4 * i), p.I16(at + 4 * i + 2)));
    return points;
  }

  void Windows(TWmfRecord type, const TRecordParams& p) {
    using R = TWmfRecord;
    switch (type) {
      // The older form stores a record's parameters last first, so y comes before x here, and in
      // MoveTo and LineTo too.
      case R::SetWindowOrg: s_.WindowY = p.I16(0), s_.WindowX = p.I16(2); break;
      case R::SetWindowExt: s_.WindowH = p.I16(0), s_.WindowW = p.I16(2); break;
      case R::OffsetWindowOrg: s_.WindowY += p.I16(0), s_.WindowX += p.I16(2); break;
      // The parameters are y denominator, y numerator, x denominator, x numerator; a zero
      // denominator leaves both extents unchanged.
      case R::ScaleWindowExt:
        if (p.I16(0) != 0 && p.I16(4) != 0) {
          s_.WindowH = s_.WindowH * p.I16(2) / p.I16(0);
          s_.WindowW = s_.WindowW * p.I16(6) / p.I16(4);
        }
        break;
      // The viewport and the map mode stay as the picture's box sets them:
      // the metafile's own would place it outside the box.
      case R::SetPolyFillMode: s_.Rule = p.U16(0) == 2 ? TFillRule::Winding : TFillRule::Alternate; break;
      case R::SaveDC: SaveState(); break;
      // RestoreDC's relative count is signed, so it is read as a signed 16-bit value.
      case R::RestoreDC: RestoreState(p.I16(0)); break;
      case R::MoveTo: s_.CurrentY = p.I16(0), s_.CurrentX = p.I16(2); break;
      case R::LineTo: {
        const double x = p.I16(2), y = p.I16(0);
        // A LineTo continues the current figure of a recorded path, and the pen moves to its end
        // in logical units.
        Line({Map(s_.CurrentX, s_.CurrentY), Map(x, y)}, true);
        s_.CurrentX = x, s_.CurrentY = y;
        break;
      }
      case R::Polyline: Line(Points16(p, 2, p.U16(0)), false); break;
      case R::Polygon: Shape({Points16(p, 2, p.U16(0))}); break;
      case R::PolyPolygon: {
        // A count of polygons, then that many point counts, then all the points; reading stops at
        // the first polygon whose points do not fit, and the polygons read so far are still drawn.
        const std::uint16_t count = p.U16(0);
        if (!p.Holds(2, count, 2)) break;
        std::vector<TRasterContour> contours;
        std::size_t at = 2 + 2 * std::size_t{count};
        for (std::uint16_t i = 0; i < count; ++i) {
          const std::uint16_t n = p.U16(2 + 2 * std::size_t{i});
          if (!p.Holds(at, n, 4)) break;
          contours.push_back(Points16(p, at, n));
          at += 4 * std::size_t{n};
        }
        Shape(std::move(contours));
        break;
      }
      // The box's parameters come bottom, right, top, left.
      case R::Rectangle: Rectangle(p.I16(6), p.I16(4), p.I16(2), p.I16(0)); break;
      case R::Ellipse: Ellipse(p.I16(6), p.I16(4), p.I16(2), p.I16(0)); break;
      // The corner ellipse's height and width come before the box.
      case R::RoundRect: RoundRect(p.I16(10), p.I16(8), p.I16(6), p.I16(4), p.I16(2), p.I16(0)); break;
      case R::CreatePenIndirect: {
        TObject pen{TObject::TKind::Pen};
        // The style at 0, the width's x at 2 and the colour at 6; the width's y at 4 is not read.
        pen.Pen = MakePen(p.U16(0), p.I16(2), p.U32(6));
        AddObject(pen);
        break;
      }
      case R::CreateBrushIndirect: {
        TObject brush{TObject::TKind::Brush};
        brush.Brush = MakeBrush(p.U16(0), p.U32(2));
        AddObject(brush);
        break;
      }
      // Pattern brushes take a slot as null brushes, so shapes drawn with them are only outlined.
      case R::DibCreatePatternBrush:
      case R::CreatePatternBrush: {
        TObject brush{TObject::TKind::Brush};
        brush.Brush.Null = true;
        AddObject(brush);
        break;
      }
      case R::CreatePalette:
      case R::CreateFontIndirect:
      // These take a slot so that later object numbers stay in step.
      case R::CreateRegion: AddObject({TObject::TKind::Other}); break;
      case R::SelectObject:
        if (p.U16(0) < objects_.size()) Select(objects_[p.U16(0)]);
        break;
      case R::DeleteObject:
        // A freed slot becomes Empty, so it can be filled again and selecting it does nothing.
        if (p.U16(0) < objects_.size()) objects_[p.U16(0)] = TObject{};
        break;
      default: break;
    }
  }

  // ---- Records of the enhanced form ----

  TRasterContour Points(const TRecordParams& p, std::size_t at, std::uint32_t count, bool small) {
    TRasterContour points;
    const std::size_t size = small ? 4 : 8;
    if (!p.Holds(at, count, size)) return points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t q = at + size * i;
      points.push_back(small ? Map(p.I16(q), p.I16(q + 2)) : Map(p.I32(q), p.I32(q + 4)));
    }
    return points;
  }

  // The last point of a record's list in logical units: the new current position.
  void MoveAlong(const TRecordParams& p, std::size_t at, std::uint32_t count, bool small) {
    // An empty list, or a last point that does not fit, leaves the current position where it was.
    if (count == 0) return;
    const std::size_t q = at + (small ? 4 : 8) * (std::size_t{count} - 1);
    if (!p.Holds(q, 1, small ? 4 : 8)) return;
    s_.CurrentX = small ? p.I16(q) : p.I32(q);
    s_.CurrentY = small ? p.I16(q + 2) : p.I32(q + 4);
  }

  // Poly-polygons and poly-polylines: after the bounds, the list count,
  // the point count, the counts and the points.
  std::vector<TRasterContour> PolyPoly(const TRecordParams& p, bool small) {
    std::vector<TRasterContour> lists;
    // After the 16-byte bounds, a count of lists sits at 16 and the total of points at 20, then a
    // 4-byte count for each list, then the points.
    const std::uint32_t count = p.U32(16), total = p.U32(20);
    if (!p.Holds(24, count, 4)) return lists;
    std::size_t at = 24 + 4 * std::size_t{count};
    if (!p.Holds(at, total, small ? 4 : 8)) return lists;
    std::uint64_t used = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t n = p.U32(24 + 4 * std::size_t{i});
      // Lists whose counts would add up past the stated total are not read, so the lists together
      // never reach beyond the points checked above.
      if (used + n > total) break;
      lists.push_back(Points(p, at, n, small));
      at += (small ? 4 : 8) * std::size_t{n};
      used += n;
    }
    return lists;
  }

  TXform ReadXform(const TRecordParams& p) const {
    // The six 32-bit floats in the order M11, M12, M21, M22, Dx, Dy; any value that is not finite
    // turns the whole transform into the identity.
    TXform x{p.F32(0), p.F32(4), p.F32(8), p.F32(12), p.F32(16), p.F32(20)};
    for (double v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy})
      if (!std::isfinite(v)) return TXform{};
    return x;
  }

  void Enhanced(TEmfRecord type, const TRecordParams& p) {
    using R = TEmfRecord;
    // The records whose kinds lie from PolyBezier16 to PolyPolygon16 carry 16-bit points; all
    // others carry 32-bit points.
    const bool small = type >= R::PolyBezier16 && type <= R::PolyPolygon16;
    switch (type) {
      case R::SetWindowExtEx: s_.WindowW = p.I32(0), s_.WindowH = p.I32(4); break;
      case R::SetWindowOrgEx: s_.WindowX = p.I32(0), s_.WindowY = p.I32(4); break;
      case R::SetViewportExtEx: s_.ViewW = p.I32(0), s_.ViewH = p.I32(4); break;
      case R::SetViewportOrgEx: s_.ViewX = p.I32(0), s_.ViewY = p.I32(4); break;
      case R::SetMapMode:
        // Only the eight known modes are taken; any other value leaves the mode unchanged.
        if (p.U32(0) >= 1 && p.U32(0) <= 8) s_.Mode = static_cast<TMapMode>(p.U32(0));
        break;
      case R::SetPolyFillMode: s_.Rule = p.U32(0) == 2 ? TFillRule::Winding : TFillRule::Alternate; break;
      case R::SetWorldTransform: s_.World = ReadXform(p); break;
      case R::ModifyWorldTransform: {
        const TXform x = ReadXform(p);
        // The mode follows the six floats; an unknown mode leaves the world transform unchanged.
        switch (static_cast<TWorldChange>(p.U32(24))) {
          case TWorldChange::Identity: s_.World = TXform{}; break;
          case TWorldChange::LeftMultiply: s_.World = x.Then(s_.World); break;
          case TWorldChange::RightMultiply: s_.World = s_.World.Then(x); break;
          case TWorldChange::Set: s_.World = x; break;
        }
        break;
      }
      case R::SaveDC: SaveState(); break;
      case R::RestoreDC: RestoreState(p.I32(0)); break;
      case R::MoveToEx:
        s_.CurrentX = p.I32(0), s_.CurrentY = p.I32(4);
        // In a path, a move starts a new open figure holding just the point, which later LineTo
        // and PolyLineTo records extend.
        if (recording_) path_.push_back({{Map(s_.CurrentX, s_.CurrentY)}, false});
        break;
      case R::LineTo: {
        const double x = p.I32(0), y = p.I32(4);
        Line({Map(s_.CurrentX, s_.CurrentY), Map(x, y)}, true);
        s_.CurrentX = x, s_.CurrentY = y;
        break;
      }
      case R::Polyline:
      // Counts and points follow the 16-byte bounds, so the point count sits at 16 and the points
      // start at 20.
      case R::Polyline16: Line(Points(p, 20, p.U32(16), small), false); break;
      case R::Polygon:
      case R::Polygon16: Shape({Points(p, 20, p.U32(16), small)}); break;
      case R::PolyLineTo:
      case R::PolylineTo16: {
        TRasterContour points = Points(p, 20, p.U32(16), small);
        // The drawn line starts from the current position, and the record's last point becomes the
        // new current position.
        points.insert(points.begin(), Map(s_.CurrentX, s_.CurrentY));
        Line(std::move(points), true);
        MoveAlong(p, 20, p.U32(16), small);
        break;
      }
      case R::PolyBezier:
      case R::PolyBezier16: {
        TRasterContour points = Points(p, 20, p.U32(16), small);
        if (points.empty()) break;
        // The first listed point is the curve's start, and the rest are control triples.
        const TRasterPoint start = points.front();
        points.erase(points.begin());
        Line(Bezier(start, points), false);
        break;
      }
      case R::PolyBezierTo:
      case R::PolyBezierTo16: {
        const TRasterContour points = Points(p, 20, p.U32(16), small);
        // This curve starts from the current position instead, and continues the figure a recorded
        // path is building.
        Line(Bezier(Map(s_.CurrentX, s_.CurrentY), points), true);
        MoveAlong(p, 20, p.U32(16), small);
        break;
      }
      case R::PolyPolyline:
      case R::PolyPolyline16:
        for (TRasterContour& line : PolyPoly(p, small)) Line(std::move(line), false);
        break;
      case R::PolyPolygon:
      case R::PolyPolygon16: Shape(PolyPoly(p, small)); break;
      case R::Rectangle: Rectangle(p.I32(0), p.I32(4), p.I32(8), p.I32(12)); break;
      case R::Ellipse: Ellipse(p.I32(0), p.I32(4), p.I32(8), p.I32(12)); break;
      case R::RoundRect: RoundRect(p.I32(0), p.I32(4), p.I32(8), p.I32(12), p.I32(16), p.I32(20)); break;
      case R::CreatePen: {
        TObject pen{TObject::TKind::Pen};
        // The slot number at 0, the style at 4, the width's x at 8 and the colour at 16.
        pen.Pen = MakePen(p.U32(4), p.I32(8), p.U32(16));
        // A pen made this way is geometric when it is wider than a pixel.
        pen.Pen.Cosmetic = p.I32(8) <= 1;
        SetObject(p.U32(0), pen);
        break;
      }
      case R::ExtCreatePen: {
        TObject pen{TObject::TKind::Pen};
        // The slot number at 0, the style at 20, the width at 24 and the colour at 32.
        pen.Pen = MakePen(p.U32(20), p.U32(24), p.U32(32));
        SetObject(p.U32(0), pen);
        break;
      }
      case R::CreateBrushIndirect: {
        TObject brush{TObject::TKind::Brush};
        brush.Brush = MakeBrush(p.U32(4), p.U32(8));
        SetObject(p.U32(0), brush);
        break;
      }
      case R::CreatePalette: SetObject(p.U32(0), {TObject::TKind::Other}); break;
      case R::SelectObject: {
        const std::uint32_t index = p.U32(0);
        // With the high bit set, the rest of the value is a stock object's number, not a slot.
        if (index & kStockObject) {
          SelectStock(index & ~kStockObject);
        } else if (index < objects_.size()) {
          Select(objects_[index]);
        }
        break;
      }
      case R::DeleteObject: SetObject(p.U32(0), TObject{}); break;
      case R::BeginPath:
        recording_ = true;
        // Beginning a path discards any figures still held from an earlier path.
        path_.clear();
        break;
      // Ending keeps the figures for a later fill or stroke record.
      case R::EndPath: recording_ = false; break;
      case R::AbortPath:
        recording_ = false;
        path_.clear();
        break;
      case R::CloseFigure:
        if (!path_.empty()) path_.back().Closed = true;
        break;
      case R::FillPath:
      case R::StrokeAndFillPath:
      case R::StrokePath: {
        // These records draw only after EndPath, so they are ignored while a path is still being
        // recorded.
        if (recording_) break;
        if (type != R::StrokePath) {
          std::vector<TRasterContour> contours;
          // Every figure fills as a closed contour, open or not; StrokeAndFillPath also strokes
          // every figure closed.
          for (const TPathFigure& f : path_) contours.push_back(f.Points);
          Fill(contours);
        }
        if (type != R::FillPath)
          for (const TPathFigure& f : path_) Stroke(f.Points, f.Closed || type == R::StrokeAndFillPath);
        // A path is drawn once: the figures are cleared after any of these records.
        path_.clear();
        break;
      }
      default: break;
    }
  }

  // Both are borrowed: the header and the picture must outlive the player.
  const TMetafileInfo& info_;
  TImg& image_;
  // The identity for the older form, whose window is mapped through the viewport instead.
  TXform stretch_;
  TState s_;
  std::vector<TState> saved_;
  std::vector<TObject> objects_;
  bool recording_ = false;
  std::vector<TPathFigure> path_;
};

}  // namespace

// A file of no known kind, or a picture without pixels, is left undrawn.
void PlayMetafile(std::span<const std::uint8_t> bytes, const TMetafileInfo& info, TImg& image) {
  if (info.Kind == TMetafileKind::None || !image.HasPixels()) return;
  TPlayer player(info, image);
  player.Play(bytes);
}
