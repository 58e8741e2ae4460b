/*
 * Draws a shape part's picture from the description in its text attribute and keeps it in the
 * part's stored picture. BuildShapeImage parses the text, hangs a temporary figure with a pen (and
 * a paint when filled) under the part, gives it the points of the named shape, draws it into an
 * oversized canvas, and then cuts the canvas to the inner box grown evenly by the farthest opaque
 * overhang, which becomes the inset. SetShapeSize calls it for a new inner size and writes the
 * picture. It then resizes the part with Resizing set, so that SetContentBounds leaves the fresh
 * picture alone, and reports the box before and after.
 */
#include "parts/ShapeObjData.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "model/BoxText.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/DrawObjData.h"
#include "parts/ImageObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/ShapeText.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The arrow head reaches 32 pixels back from its tip and 18 (32 tan 30°) to
// either side.
constexpr double kHeadLength = 32;
constexpr double kHeadHalfWidth = 18;
// Widths beyond this draw no picture: the canvas would be too large anyway.
constexpr std::int64_t kLargestLineWidth = 1 << 20;

// The dash pattern of a dotted or dashed outline: opaque columns from..to of
// a w x 32 picture centred on the origin.
std::unique_ptr<TImg> DashPattern(std::int32_t w, std::initializer_list<std::pair<int, int>> runs,
                                  std::uint32_t colour) {
  auto pattern = std::make_unique<TImg>(w, 32);
  if (!pattern->HasPixels()) return pattern;
  for (const auto& [from, to] : runs)
    FillImageRect(*pattern, {from, -16, to, 16}, colour);
  return pattern;
}

// The temporary figure and what hangs below it go on every way out.
struct TTemporaryPart {
  TObj* Part = nullptr;
  // The figure is deleted only while a TObjRef to it still tests true, the same liveness test
  // SetShapeSize uses on its part.
  ~TTemporaryPart() {
    if (TObjRef(Part)) Part->DeleteFromPage(-3, nullptr);
  }
};

}  // namespace

// The picture lives in the stream named by the part's path plus "!0". The inset is read from the
// sixth field alone, without parsing the whole description.
TShapeObjData::TShapeObjData(TObj* part) : Part(part), Picture(part, "!0"), Inset(ShapeInsetOf(part->Text)) {}

void TShapeObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  Picture.Paint(target, clip, transform, opacity);
}

void TShapeObjData::SetContentBounds(const TRect& box, TObj*) {
  // The picture has just been written at its new size by SetShapeSize, so cropping it to the box
  // here would cut into it.
  if (Resizing) return;
  Picture.SetBounds(box);
}

std::unique_ptr<TImg> TShapeObjData::BuildShapeImage(int a, int b) {
  // Widening to 64 bits before taking the absolute value keeps INT_MIN from overflowing. A zero
  // side becomes 1, so the inner box is never empty.
  std::int64_t wa = std::llabs(static_cast<std::int64_t>(a)), hb = std::llabs(static_cast<std::int64_t>(b));
  if (wa == 0) wa = 1;
  if (hb == 0) hb = 1;
  TShapeText shape = ParseShapeText(Part->Text);
  // Alpha is forced opaque, so a colour stored as 0 draws opaque black.
  shape.Colour |= 0xFF000000u;
  const std::int64_t c = shape.Width;
  // A negative or huge width yields no picture, and SetShapeSize then leaves everything as it was.
  if (c < 0 || c > kLargestLineWidth) return nullptr;
  // The margin e leaves room for the line and the arrow head. For a = 100, b = 50, c = 4: e = (8 +
  // 64 + 100) / 2 = 86, canvasW = 273 / 2 * 2 = 272, canvasH = 223 / 2 * 2 = 222, and then x = 136
  // − 86 = 50 and y = 111 − 86 = 25.
  const std::int64_t e = (2 * c + 64 + std::max(wa, hb)) / 2;
  const std::int64_t canvasW = (2 * e + wa + 1) / 2 * 2, canvasH = (2 * e + hb + 1) / 2 * 2;
  if (!IsSanePictureSize(canvasW, canvasH)) return nullptr;
  // The half-extents x and y of the inner box are the coordinates the shape's points are given in,
  // around the centre.
  const double x = static_cast<double>(canvasW / 2 - e), y = static_cast<double>(canvasH / 2 - e);
  auto canvas = std::make_unique<TImg>(static_cast<std::int32_t>(canvasW), static_cast<std::int32_t>(canvasH));
  if (!canvas->HasPixels()) return nullptr;

  const std::string_view name = shape.Name;
  const bool arrow = name.starts_with("Arrow");
  const bool line = name.starts_with("Line") || arrow;
  TTemporaryPart figure{new TObj(Part, "DrawObj", kKindFigure, -1)};
  TObj* drawObj = figure.Part;
  drawObj->SetSize(static_cast<std::int32_t>(canvasW), static_cast<std::int32_t>(canvasH), nullptr);
  TObj* pen = new TObj(drawObj, "Pen", kKindPen, -1);
  TPenObjData* penData = pen->GetTypeData<TPenObjData>();
  // Scaling the pen's height to c makes the stroke c pixels thick.
  pen->ScaleY = pen->Height != 0 ? static_cast<double>(c) / pen->Height : 0;
  pen->ScaleX = 1;
  if (penData) penData->Color = shape.Colour;
  if (shape.Filled != 0) {
    TObj* paint = new TObj(drawObj, "Paint", kKindPaint, -1);
    if (TPaintObjData* paintData = paint->GetTypeData<TPaintObjData>()) paintData->Color = shape.Colour;
    // A filled closed shape gets a solid outline, so no dash pattern lies over its fill.
    if (!line) shape.Style = 0;
  }
  if (penData) penData->Style = static_cast<std::uint8_t>(TPenShape::Square);
  const auto style = static_cast<TShapeStyle>(shape.Style);
  if (style == TShapeStyle::Dotted || style == TShapeStyle::Dashed) {
    const bool dotted = style == TShapeStyle::Dotted;
    // The dotted pattern repeats every 32 columns and is opaque for 16 of them, or for 24 when c
    // is not 1. The dashed pattern repeats every 48 columns, with runs of 24 and 8.
    std::unique_ptr<TImg> pattern =
        dotted ? DashPattern(32, {{-16, c == 1 ? 0 : 8}}, shape.Colour) : DashPattern(48, {{-24, 0}, {8, 16}}, shape.Colour);
    TObj* image = new TObj(pen, "PenImage", kKindImage, -1);
    if (TImageObjData* imageData = image->GetTypeData<TImageObjData>()) imageData->SetFrameImage(-1, pattern.get(), nullptr);
    if (image->Width != 0 && image->Height != 0) {
      image->ScaleX = static_cast<double>(pen->Width) / image->Width;
      image->ScaleY = static_cast<double>(pen->Height) / image->Height;
    }
    if (penData) penData->Style = static_cast<std::uint8_t>(TPenShape::SquareBrush);
    // The pen is stretched so that one pattern repeat spans 4c pixels (dotted) or 6c pixels
    // (dashed). For c = 3 that is 12 or 18.
    if (pen->Width != 0) pen->ScaleX = static_cast<double>((dotted ? 4 : 6) * c) / pen->Width;
  }

  TDrawObjData* data = drawObj->GetTypeData<TDrawObjData>();
  if (!data) return nullptr;
  // Each point is appended at index Points.size().
  auto point = [&](TPointFlag flag, double px, double py) { data->SetPoint(static_cast<int>(data->Points.size()), flag, px, py); };
  constexpr TPointFlag kLine = TPointFlag::Line;
  if (name == "Rect") {
    for (const auto& [px, py] : {std::pair{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}}) point(kLine, px, py);
  } else if (name == "Ellipse") {
    // The ellipse is drawn as a circle across the longer axis, and the figure is then scaled on
    // the other axis by the ratio of the half-extents.
    if (canvasW < canvasH) {
      drawObj->ScaleX = y != 0 ? x / y : 1;
      point(TPointFlag::Move, 0, -y), point(TPointFlag::Arc, 0, y), point(TPointFlag::Move, 0, -y);
    } else {
      drawObj->ScaleY = x != 0 ? y / x : 1;
      point(TPointFlag::Move, -x, 0), point(TPointFlag::Arc, x, 0), point(TPointFlag::Move, -x, 0);
    }
  } else if (name == "Triangle") {
    for (const auto& [px, py] : {std::pair{-x, y}, {0.0, -y}, {x, y}, {-x, y}}) point(kLine, px, py);
  } else if (name == "Pentagon") {
    // Point 5 lies a full turn after point 0, so the outline closes on itself; the hexagon's point
    // 6 does the same.
    for (int i = 0; i <= 5; ++i) {
      const double t = i * 2 * kPi * 0.2 + 4.71238898038469;
      point(kLine, std::trunc(x * std::cos(t)), std::trunc(y * std::sin(t)));
    }
  } else if (name == "Hexagon") {
    for (int i = 0; i <= 6; ++i) {
      const double t = i * 2 * kPi / 6;
      point(kLine, std::trunc(x * std::cos(t)), std::trunc(y * std::sin(t)));
    }
  } else if (name.starts_with("ArrowTwo")) {
    point(kLine, -x - 1, 0), point(kLine, x - 1, 0);
  } else if (arrow) {
    point(kLine, -x, 0), point(kLine, x - 1, 0);
  } else {
    point(kLine, -x, 0), point(kLine, x, 0);
  }
  // The first draw puts the outline, or the line, onto the canvas.
  Part->DrawExcept(Part, *canvas, -1, 1, 1);

  if (arrow) {
    // The head goes over the line, drawn with a round pen.
    if (penData) penData->Style = static_cast<std::uint8_t>(TPenShape::Round);
    pen->ScaleX = 1;
    // The children are copied first, because each deletion changes pen->Children. Deleting them
    // removes the dash pattern, so the head is drawn solid.
    for (TObj* child : std::vector<TObj*>(pen->Children)) child->DeleteFromPage(-3, nullptr);
    // With the Delete flag the figure's points are dropped, so the second draw adds only the head
    // to a canvas that already holds the line.
    data->SetPoint(-1, TPointFlag::Delete, 0, 0);
    point(kLine, x - kHeadLength, kHeadHalfWidth), point(kLine, x, 0), point(kLine, x - kHeadLength, -kHeadHalfWidth);
    if (name.starts_with("ArrowTwo")) {
      point(TPointFlag::Move, -x + kHeadLength, kHeadHalfWidth), point(kLine, -x, 0);
      point(kLine, -x + kHeadLength, -kHeadHalfWidth);
    }
    Part->DrawExcept(Part, *canvas, -1, 1, 1);
  }

  // The inset is what the drawing reaches beyond the inner box.
  const TRect opaque = GetOpaqueBounds(*canvas);
  // With an inner box of 100 × 50 (ha 50, hh 25) and opaque bounds −52..52 × −27..27, t = 2, so
  // the canvas becomes 104 × 54 and the inset 2.
  const std::int64_t ha = wa / 2, hh = hb / 2;
  const std::int64_t t = std::max({std::int64_t{0}, -std::int64_t{opaque.left} - ha, std::int64_t{opaque.right} - ha,
                                   -std::int64_t{opaque.top} - hh, std::int64_t{opaque.bottom} - hh});
  canvas->ResizeCanvas(static_cast<std::int32_t>(2 * t + wa), static_cast<std::int32_t>(2 * t + hb));
  Inset = static_cast<std::int32_t>(t);
  shape.Inset = Inset;
  // The new inset is written back to the text, so ShapeInsetOf reads the same value when the part
  // is opened again.
  Part->SetText(FormatShapeText(shape));
  return canvas;
}

void TShapeObjData::SetShapeSize(int a, int b, TObj* origin) {
  // An inner size that has not changed draws nothing and reports nothing.
  if (a == Part->Width - 2 * Inset && b == Part->Height - 2 * Inset) return;
  // Drawing and resizing can delete the part; self is checked after each of them before Part is
  // used again.
  const TObjRef self = Part;
  const std::string before = BoxText(Part->GetBoxRect());
  std::unique_ptr<TImg> image = BuildShapeImage(a, b);
  if (!image || !self) return;
  Picture.WriteRaw(*image);
  if (Part->Width != image->Width || Part->Height != image->Height) {
    // Resizing stays set through SetSize, whose SetContentBounds call would otherwise crop the
    // picture just written.
    Resizing = 1;
    Part->SetSize(image->Width, image->Height, Part);
    if (!self) return;
    Resizing = 0;
  }
  const std::string after = BoxText(Part->GetBoxRect());
  // The page is the parent's current page, or −1 for a part with no parent.
  const int page = Part->Parent ? Part->Parent->CurPage : -1;
  PartChangeReports().NotifyTextChange(Part, TChangeCode::SendResize, after, origin, page, before);
}
