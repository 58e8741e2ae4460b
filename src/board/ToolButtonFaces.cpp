// The faces of the tool buttons: atlas cells and button images, with the pen
// faces that show each pen's colour, size and options.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/ButtonLayoutHost.h"
#include "board/EngineHost.h"
#include "board/ShareIndicator.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonFace.h"
#include "core/Messages.h"
#include "net/Net.h"

namespace {

// Replace, ShiftFace, the atlas decode and the face loops index Pixels as y * kSide + x, so they
// need an image exactly kSide by kSide, which is the shape IsFaceImage checks.
constexpr int kSide = kButtonImageSide;

// Button images copied by RenderAtlasFace for cells of 100 and up.
int CopiedImageOfCell(int cell) {
  // Only these six cells name a button image. Any other cell of 100 or more gives -1, and
  // RenderAtlasFace then leaves the target as it was. For example, cell 103 copies button image 0.
  switch (cell) {
    case 100: return 10;
    case 101: return 12;
    case 102: return 2;
    case 103: return 0;
    case 109: return 11;
    case 110: return 13;
    default: return -1;
  }
}

// The match is on the whole 32-bit value, alpha included, so a pixel of the same colour with
// another alpha is not changed.
void Replace(TImg& face, std::uint32_t from, std::uint32_t to) {
  for (int i = 0; i < kSide * kSide; ++i)
    if (face.Pixels[i] == from) face.Pixels[i] = to;
}

// Contrast colour of a pen colour: each channel full where the pen's is dark.
std::uint32_t Contrast(std::uint32_t c) {
  // The result is always opaque. For example, c = 0xFF2080C0 has red 0x20 below 128, so red
  // becomes 0xFF. Green 0x80 and blue 0xC0 are not below 128, so the result is 0xFFFF0000.
  std::uint32_t out = 0xFF000000;
  for (int shift : {16, 8, 0})
    if (((c >> shift) & 0xFF) < 128) out |= 0xFFu << shift;
  return out;
}

// Every shape filler draws through this, so points outside the face are dropped and a shape near a
// tip may run past the edge.
void Put(TImg& face, int x, int y, std::uint32_t colour) {
  if (x >= 0 && y >= 0 && x < kSide && y < kSide) face.Pixels[y * kSide + x] = colour;
}

// Paints the points whose squared distance d from the centre has inner² < d ≤ outer². A negative
// inner paints the whole disc. For example, inner 2 and outer 4 keep 4 < d ≤ 16.
void FillDisc(TImg& face, int cx, int cy, int inner, int outer, std::uint32_t colour) {
  for (int y = cy - outer; y <= cy + outer; ++y)
    for (int x = cx - outer; x <= cx + outer; ++x) {
      const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d <= outer * outer && (inner < 0 || d > inner * inner)) Put(face, x, y, colour);
    }
}

// Draws a square of side 2 * half + 1. A negative half draws nothing, because the loops never run.
void FillSquare(TImg& face, int cx, int cy, int half, std::uint32_t colour) {
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x) Put(face, x, y, colour);
}

// Paints the points within Manhattan distance half of the centre, so half 0 is a single pixel and
// a negative half draws nothing.
void FillDiamondAt(TImg& face, int cx, int cy, int half, std::uint32_t colour) {
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x)
      if (std::abs(x - cx) + std::abs(y - cy) <= half) Put(face, x, y, colour);
}

// A shape sample of the figure pen and the bucket: box (left, top) to
// (right, bottom) inclusive.
void FillSample(TImg& face, int shape, int left, int top, int right, int bottom, std::uint32_t colour) {
  // An empty box draws nothing. This happens when the inner sample's shrink overtakes a thin box.
  if (right < left || bottom < top) return;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  // Each radius is half the box plus half a pixel, so the edge pixels count as inside. For
  // example, a box from 10 to 25 gives cx 17.5 and rx 8.0, so x = 10 gives u = -0.9375.
  const double rx = (right - left) / 2.0 + 0.5, ry = (bottom - top) / 2.0 + 0.5;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      // Shape 2 is an ellipse test, shape 3 and up a diamond, and shapes 0 and 1 fill the whole
      // box.
      const bool inside = shape == 2   ? u * u + v * v <= 1.0
                          : shape >= 3 ? std::abs(u) + std::abs(v) <= 1.0
                                       : true;
      if (inside) Put(face, x, y, colour);
    }
}

}  // namespace

void RaiseToFloor(TImg& face) {
  if (!face.HasPixels()) return;
  // std::max compares whole packed words. A pixel whose alpha byte is 0 or 1 becomes exactly
  // kFloorPixel and loses its colour, while every other pixel is unchanged. The product is taken
  // in 64 bits so width times height cannot overflow int.
  for (std::int64_t i = 0, n = std::int64_t{face.Width} * face.Height; i < n; ++i)
    face.Pixels[i] = std::max(face.Pixels[i], kFloorPixel);
}

bool IsFaceImage(const TImg* face) {
  // Accepts null. Every face writer below checks both faces with this before writing kSide * kSide
  // pixels.
  return face && face->HasPixels() && face->Width == kSide && face->Height == kSide;
}

// Target (x, y) takes source (x - dx, y - dy). With (2, 2), the top two rows and the left two
// columns become 0, and the source's last two rows and columns are dropped. Neither image is
// size-checked here. Source and target must be different images, because each target pixel is
// written before later reads of it.
void ShiftFace(const TImg& source, TImg& target, int dx, int dy) {
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int sx = x - dx, sy = y - dy;
      target.Pixels[y * kSide + x] =
          sx >= 0 && sy >= 0 && sx < kSide && sy < kSide ? source.Pixels[sy * kSide + sx] : 0;
    }
}

void TTmExeDM::RenderAtlasFace(int cell, TImg& target) const {
  if (!IsFaceImage(&target)) return;
  // Cells of 100 and up copy a whole button image instead of decoding the atlas. An unmapped cell
  // or a missing image leaves the target as it was, not cleared.
  if (cell >= 100) {
    const int index = CopiedImageOfCell(cell);
    if (index >= 0 && ToolBarShown.ButtonImages[index] && ToolBarShown.ButtonImages[index]->HasPixels())
      std::memcpy(target.Pixels, ToolBarShown.ButtonImages[index]->Pixels, sizeof(std::uint32_t) * kSide * kSide);
    return;
  }
  // The atlas holds 18 cells, 9 to a row, and is read only once it has at least kAtlasPixels
  // entries.
  if (cell < 0 || cell >= 18 || ToolBarShown.ButtonAtlas.size() < static_cast<std::size_t>(kAtlasPixels)) return;
  // For example, cell 11 gives column 2 and row 1, so x0 = 2 * kSide and y0 = kSide.
  const int x0 = cell % 9 * kSide, y0 = cell / 9 * kSide;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const std::uint32_t b = ToolBarShown.ButtonAtlas[static_cast<std::size_t>(y0 + y) * kAtlasWidth + x0 + x];
      // Each entry packs 2-bit channels: bits 0-1 red, 2-3 green, 4-5 blue, and the bits from 6 up
      // alpha. Each is scaled by 85, so 3 gives 255. For example, 0xC3 decodes to 0xFFFF0000.
      const std::uint32_t r = (b & 3) * 85, g = (b >> 2 & 3) * 85, bl = (b >> 4 & 3) * 85, a = (b >> 6) * 85;
      target.Pixels[y * kSide + x] = a << 24 | r << 16 | g << 8 | bl;
    }
}

void TTmExeDM::DrawButtonImage(TImg& target, int index, bool pressed) const {
  if (index < 0 || index >= kButtonImageCount || !target.HasPixels()) return;
  int shift = 0;
  // A pressed face of images 0 to 12 uses the next image, for example 10 becomes 11. A higher
  // index keeps its image and is drawn two pixels down and right.
  if (pressed && index <= 12)
    ++index;
  else if (pressed)
    shift = 2;
  const TImg* image = ToolBarShown.ButtonImages[index].get();
  if (!image || !image->HasPixels()) return;
  // The destination rectangle has the image's own size, placed from the target's top-left bound
  // plus the shift.
  const TRect at{target.Bounds.left + shift, target.Bounds.top + shift, target.Bounds.left + shift + image->Width,
                 target.Bounds.top + shift + image->Height};
  image->DrawTo(target, at, 255);
}

namespace {

// Without RaiseToFloor, which the caller applies to every face.
void DrawUndoRedoFace(const TTmExeDM& dm, bool undo, TImg& normal, TImg& pressed) {
  // Both faces start transparent, so nothing of the previous face is left under the new image.
  normal.Fill(0);
  pressed.Fill(0);
  // Undo uses images 10 and 11, and redo uses 12 and 13. The pressed image is chosen here, so
  // false is passed.
  dm.DrawButtonImage(normal, undo ? 10 : 12, false);
  dm.DrawButtonImage(pressed, undo ? 11 : 13, false);
  // When there is nothing to undo, undo's exact 0xFFFFFF00 pixels become light grey. Redo does the
  // same with its 0xFF00FF00 pixels.
  if (!(undo ? dm.ToolBar().UndoAvailable : dm.ToolBar().RedoAvailable))
    for (TImg* face : {&normal, &pressed}) Replace(*face, undo ? 0xFFFFFF00 : 0xFF00FF00, 0xFFC0C0C0);
}

}  // namespace

bool RenderUndoRedoFaces(TTmExeDM& dm) {
  // Both buttons are checked before either is drawn, so a false return leaves every face
  // untouched. A button missing from the bar is skipped and does not cause false.
  for (const ToolButtonCode code : {ToolButtonCode::Undo, ToolButtonCode::Redo}) {
    const int slot = dm.FindButtonSlot(code);
    if (slot < 0) continue;
    TImg* normal = dm.ToolBar().ButtonFaces[2 * slot].get();
    TImg* pressed = dm.ToolBar().ButtonFaces[2 * slot + 1].get();
    if (!IsFaceImage(normal) || !IsFaceImage(pressed)) return false;
  }
  for (const ToolButtonCode code : {ToolButtonCode::Undo, ToolButtonCode::Redo}) {
    const int slot = dm.FindButtonSlot(code);
    if (slot < 0) continue;
    TImg& normal = *dm.ToolBar().ButtonFaces[2 * slot];
    TImg& pressed = *dm.ToolBar().ButtonFaces[2 * slot + 1];
    DrawUndoRedoFace(dm, code == ToolButtonCode::Undo, normal, pressed);
    // DrawUndoRedoFace leaves the alpha floor to its caller, so it is applied here.
    RaiseToFloor(normal);
    RaiseToFloor(pressed);
  }
  return true;
}

void TTmExeDM::RenderToolButtons() {
  // A play-only board shows no bar.
  if (!BoardPart || !WindowState().EditorMode() || WindowState().PlayOnly()) return;
  TMessagePumpBlock pumpBlocked;
  // The clamp keeps an out-of-range ButtonCount from indexing past the face array. Slot s owns
  // face 2s (normal) and face 2s + 1 (pressed).
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  // Missing faces are made at face size. Existing faces are reused and drawn over.
  for (int i = 0; i < 2 * count; ++i)
    if (!ToolBarShown.ButtonFaces[i]) ToolBarShown.ButtonFaces[i] = std::make_unique<TImg>(kSide, kSide);
  for (int slot = 0; slot < count; ++slot) {
    TImg* normal = ToolBarShown.ButtonFaces[2 * slot].get();
    TImg* pressed = ToolBarShown.ButtonFaces[2 * slot + 1].get();
    // A face that exists but has the wrong size or no pixels is skipped, not redrawn.
    if (!IsFaceImage(normal) || !IsFaceImage(pressed)) continue;
    const ToolButtonCode code = SlotCode(slot);
    // A code held by an earlier slot shows only there.
    if (FindButtonSlot(code) != slot) {
      normal->Fill(0);
      pressed->Fill(0);
      RaiseToFloor(*normal);
      RaiseToFloor(*pressed);
      continue;
    }
    switch (code) {
      case ToolButtonCode::Record:
        // ComposeRecordFace raises its faces itself. Raising again below gives the same pixels.
        ComposeRecordFace(*normal, *pressed);
        break;
      case ToolButtonCode::Dialog:
        // Each pressed cell is its normal cell plus 9, the one below it in the atlas: 0/9, 2/11,
        // 3/12, 7/16, and so on.
        RenderAtlasFace(0, *normal);
        RenderAtlasFace(9, *pressed);
        if (NetF) {
          const std::uint32_t status = NetF->GetShareStatus();
          DrawShareIndicator(*normal, status, false);
          DrawShareIndicator(*pressed, status, true);
        }
        break;
      case ToolButtonCode::Magnifier:
        // Setting the state to -1 and passing false makes RenderZoomButton redraw in every case.
        // It finds the magnifier's slot itself, which is this slot, since the duplicate check
        // above passed.
        ToolBarShown.ZoomFaceState = -1;
        RenderZoomButton(false);
        break;
      case ToolButtonCode::Scissors:
        normal->Fill(0);
        pressed->Fill(0);
        DrawButtonImage(*normal, 0, false);
        DrawButtonImage(*pressed, 1, false);
        break;
      case ToolButtonCode::Arrow:
        RenderAtlasFace(2, *normal);
        RenderAtlasFace(11, *pressed);
        // Exact red pixels of the arrow cells become white.
        Replace(*normal, 0xFFFF0000, 0xFFFFFFFF);
        Replace(*pressed, 0xFFFF0000, 0xFFFFFFFF);
        break;
      case ToolButtonCode::Eraser:
        RenderAtlasFace(3, *normal);
        RenderAtlasFace(12, *pressed);
        break;
      case ToolButtonCode::Pen0:
      case ToolButtonCode::Pen1:
      case ToolButtonCode::Pen2:
      case ToolButtonCode::Pen3:
      case ToolButtonCode::Pen4:
        RenderPenFace(code, *normal, false);
        RenderPenFace(code, *pressed, true);
        break;
      case ToolButtonCode::PageUp:
        RenderAtlasFace(7, *normal);
        RenderAtlasFace(16, *pressed);
        break;
      case ToolButtonCode::PageNumber:
        RenderPageNumberFaces(*normal, *pressed);
        break;
      case ToolButtonCode::PageDown:
        RenderPageDownFaces(*normal, *pressed);
        break;
      case ToolButtonCode::Undo:
      case ToolButtonCode::Redo:
        // Both faces are drawn in full here. RenderUndoRedoFaces redraws just these two
        // afterwards.
        DrawUndoRedoFace(*this, code == ToolButtonCode::Undo, *normal, *pressed);
        break;
      default:
        // The layout's commands show the faces of their dialog buttons,
        // pressed a little down and right.
        normal->Fill(0);
        pressed->Fill(0);
        // If the layout has no face for the code, both faces stay transparent. Otherwise pressed
        // is normal moved by (2, 2).
        if (ButtonLayoutHost().CommandFace(code, *normal)) ShiftFace(*normal, *pressed, 2, 2);
        break;
    }
    // Every face, blank ones included, gets the floor alpha here.
    RaiseToFloor(*normal);
    RaiseToFloor(*pressed);
  }
}

void TTmExeDM::RefreshToolButtons() {
  // Faces are drawn first, then placed, and only then are the clamped slots' rectangles
  // invalidated, so the repaint shows the new faces.
  RenderToolButtons();
  PlaceToolButtons();
  InvalidateToolButtonRects(std::clamp(ButtonCount, 0, kMaxToolButtons));
}

void TTmExeDM::RenderPenFace(ToolButtonCode pen, TImg& face, bool pressed) const {
  using Kind = TPenKind;
  const std::size_t slot = PenSlotIndex(pen);
  const Kind kind = SlotPenKind(slot);
  // m is a size for most kinds. For the figure pen and the bucket, m / 2 is a shape and m & 1 a
  // flag.
  const int m = PenSize[slot];
  // Keeps the pen colour's low 24 bits and forces it opaque.
  const std::uint32_t c = 0xFF000000 | (static_cast<std::uint32_t>(PenColor[slot]) & 0xFFFFFF);
  // PenOptions packs option bits in its low byte and an area size in the next byte. For example,
  // 0x0305 gives options 5 and areaSize 3.
  const int options = PenOptions[slot] & 0xFF;
  const int areaSize = PenOptions[slot] >> 8 & 0xFF;
  const std::uint32_t contrast = Contrast(c);

  face.Fill(0);
  // The text pen uses images 31 and 32. The bucket uses atlas cells 6 and 15, and every other kind
  // 5 and 14.
  if (kind == Kind::TextPen)
    DrawButtonImage(face, pressed ? 32 : 31, false);
  else
    RenderAtlasFace(kind == Kind::Bucket ? (pressed ? 15 : 6) : (pressed ? 14 : 5), face);

  // Exact blue pixels mark the tip, and the last one in row order wins. Blue and red pixels both
  // take the pen colour. For a bucket with odd m, white becomes 0xFF00FFFF.
  int tipX = -1, tipY = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint32_t& p = face.Pixels[y * kSide + x];
      if (p == 0xFF0000FF) {
        tipX = x, tipY = y;
        p = c;
      } else if (p == 0xFFFF0000) {
        p = c;
      } else if (kind == Kind::Bucket && (m & 1) && p == 0xFFFFFFFF) {
        p = 0xFF00FFFF;
      }
    }
  // Without a blue marker, the tip falls back to (25, 35), or (27, 30) when pressed.
  if (tipX < 0) {
    tipX = pressed ? 27 : 25;
    tipY = pressed ? 30 : 35;
  }

  switch (kind) {
    case Kind::Pen:
    case Kind::Drop:
      // A full disc of radius m + 2 in the contrast colour. For example, m = 3 gives radius 5.
      FillDisc(face, tipX, tipY, -1, m + 2, contrast);
      break;
    case Kind::None:
    case Kind::Marker:
      // A ring between radius m and m + 2, so the middle keeps the base cell's colours. For
      // example, m = 3 paints 9 < d ≤ 25.
      FillDisc(face, tipX, tipY, m, m + 2, contrast);
      break;
    case Kind::StraightLine:
    case Kind::StraightMarker:
    case Kind::HidingPen:
    case Kind::SilhouettePen: {
      const bool diamond = IsHidingPen(kind) || m == 7;
      // A diamond's half comes from areaSize, and an areaSize of 0 gives 8. A square's half is m +
      // 2.
      const int half = diamond ? (areaSize + 1 <= 1 ? 8 : areaSize + 1) : m + 2;
      const std::uint32_t inner = kind == Kind::StraightLine || kind == Kind::HidingPen ? contrast : c;
      // The outer shape is drawn first in the contrast colour, then an inner one of half - 2 over
      // it, leaving a two-pixel frame. For example, m = 2 gives a 9x9 square with a 5x5 inner
      // square.
      for (auto [h, colour] : {std::pair{half, contrast}, std::pair{half - 2, inner}}) {
        if (h < 0) continue;
        if (diamond)
          FillDiamondAt(face, tipX, tipY, h, colour);
        else
          FillSquare(face, tipX, tipY, h, colour);
      }
      break;
    }
    case Kind::TextPen:
      // Sizes 1 to 7 pick one of seven fill colours inside a black frame two pixels wide at x
      // 34..49, y 23..46. Any other size draws no box.
      if (m >= 1 && m <= 7) {
        static constexpr std::uint32_t kBoxColours[] = {0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080,
                                                        0xFF80FF, 0xFFFF80, 0xFFFFFF};
        for (int y = 23; y <= 46; ++y)
          for (int x = 34; x <= 49; ++x) {
            const bool frame = x < 36 || x > 47 || y < 25 || y > 44;
            Put(face, x, y, frame ? 0xFF000000 : 0xFF000000 | kBoxColours[m - 1]);
          }
      }
      break;
    case Kind::FigurePen:
    case Kind::Bucket: {
      // For example, m = 5 is shape 2 (ellipse) with the odd flag set. Shape 0 draws nothing for a
      // bucket.
      const int shape = m / 2;
      if (shape == 0 && kind == Kind::Bucket) break;
      // The box is 16x16, from tip - 8 to tip + 7. Shape 0 narrows it to 2 rows, or 4 when odd.
      // For example, tipY 35 with 4 rows gives rows 33..36.
      int left = tipX - 8, top = tipY - 8, right = tipX + 7, bottom = tipY + 7;
      if (shape == 0) {
        const int rows = (m & 1) ? 4 : 2;
        top = tipY - rows / 2;
        bottom = top + rows - 1;
      }
      FillSample(face, shape, left, top, right, bottom, contrast);
      // An odd figure pen shrinks the inner sample by 4, for a thicker outline, and everything
      // else by 2. For shape 0 the shrunk box is empty, so only the outer bar shows.
      const int shrink = (m & 1) && kind != Kind::Bucket ? 4 : 2;
      FillSample(face, shape, left + shrink, top + shrink, right - shrink, bottom - shrink, c);
      break;
    }
  }

  // Width bar: how wide the area pens and the figure pen's lines are.
  if (kind == Kind::FigurePen || IsStraightPen(kind) || (IsHidingPen(kind) && areaSize != 0)) {
    // d is the bar's half-thickness. For example, normal row 10 with d 3 paints a grey line at row
    // 6 and black rows 7..13, from x 25 to 44. Pressed uses row 4 from x 10.
    const int d = kind != Kind::FigurePen ? 3 : (m & 1) ? 2 : 1;
    const int row = pressed ? 4 : 10, from = pressed ? 10 : 25;
    for (int x = from; x <= 44; ++x) {
      Put(face, x, row - d - 1, 0xFF808080);
      for (int y = row - d; y <= row + d; ++y) Put(face, x, y, 0xFF000000);
    }
  }

  // Corner mark of the options.
  std::uint32_t inside = 0;
  if ((kind == Kind::Pen && (options & 1)) || (kind == Kind::FigurePen && (options & 2)) ||
      (IsHidingPen(kind) && !(options & 4)))
    inside = 0xFFFFFFFF;
  else if (kind == Kind::Drop)
    inside = (options & 1) ? 0xFF606060 : 0xFFFF2020;
  // Zero serves as "no mark". Any other value fills x 42..47, y 42..47 inside a black border
  // covering x 40..48, y 40..49.
  if (inside != 0)
    for (int y = 40; y <= 49; ++y)
      for (int x = 40; x <= 48; ++x)
        Put(face, x, y, x >= 42 && x <= 47 && y >= 42 && y <= 47 ? inside : 0xFF000000);
}
