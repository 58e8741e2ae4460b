// Faces that follow the board: the record time, the page number, whether a
// next page exists and whether the view is zoomed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonFace.h"
#include "core/CursorDM.h"
#include "journal/CommToBLink.h"
#include "platform/MonoBitmap.h"
#include "model/Obj.h"
#include "platform/GlyphRenderer.h"

namespace {

constexpr int kSide = kButtonImageSide;
// Digits are drawn at twice the face size and halved.
constexpr int kTextSide = 2 * kSide;
constexpr char kDigitFont[] = "Tahoma";
constexpr int kWaitingIcon = 20;

// Each line centred at its height on a bitmap of twice the face size; every
// ink pixel sets the face pixel at half its position.
void DrawHalvedText(TImg& face, const std::string& text, int fontHeight, int top, std::uint32_t colour) {
  TGlyphRenderer glyphs(kDigitFont, fontHeight);
  // If the renderer is not ready, the face is left as it was.
  if (!glyphs.IsReady()) return;
  TMonoBitmap bitmap;
  bitmap.SetWidth(kTextSide);
  bitmap.SetHeight(kTextSide);
  // The text is centred across the double-size bitmap. top is in bitmap pixels, so it lands on
  // face row top / 2.
  glyphs.DrawText(bitmap, (kTextSide - glyphs.TextWidth(text)) / 2, top, text);
  for (int y = 0; y < kTextSide; ++y)
    for (int x = 0; x < kTextSide; ++x)
      if (bitmap.Pixel(x, y)) face.Pixels[(y / 2) * kSide + x / 2] = colour;
}

// The waiting record button: share icon 20 at 48 x 48, centred.
void DrawWaitingFace(TImg& face) {
  constexpr int kIcon = 32, kShown = 48;
  TImg icon(kIcon, kIcon);
  // Without a cursor object or a made icon, the face is left as it was.
  if (!CursorDM || !icon.HasPixels()) return;
  CursorDM->CopyShareIconKeyed(kWaitingIcon, icon);
  const int offset = (kSide - kShown) / 2;
  for (int y = 0; y < kShown; ++y)
    for (int x = 0; x < kShown; ++x)
      face.Pixels[(y + offset) * kSide + x + offset] = icon.Pixels[(y * kIcon / kShown) * kIcon + x * kIcon / kShown];
}

}  // namespace

void RecordTimeLines(int time, std::string& minutes, std::string& seconds) {
  char buffer[16];
  // time is in hundredths of a second. For example, 12345 gives minutes 2, shown as "02:", and 123
  // % 60 = 3 seconds, shown as "03". Minutes do not wrap at 60.
  std::snprintf(buffer, sizeof buffer, "%02d:", time / 6000);
  minutes = buffer;
  std::snprintf(buffer, sizeof buffer, "%02d", time / 100 % 60);
  seconds = buffer;
}

// ---- Record button ----

void TTmExeDM::ComposeRecordFace(TImg& normal, TImg& pressed) const {
  TImg work(kSide, kSide);
  if (!work.HasPixels()) return;
  // Times -2 and -1 show button images 3 and 2 instead of a clock.
  if (RecordTime == -2 || RecordTime == -1) {
    DrawButtonImage(work, RecordTime == -2 ? 3 : 2, false);
  } else if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) {
    DrawWaitingFace(work);
  } else {
    // Any other negative time shows as zero.
    const int t = std::max(RecordTime, 0);
    // Between two takes the box turns yellow and the digits red.
    const bool split = CommToBLinkF && CommToBLinkF->TakePending;
    // The face starts semi-transparent black, and the box at 4..44 is drawn over it.
    work.Fill(0x80000000);
    for (int y = 4; y <= 44; ++y)
      for (int x = 4; x <= 44; ++x) work.Pixels[y * kSide + x] = split ? 0x8FFFF000 : 0x800FF000;
    std::string minutes, seconds;
    RecordTimeLines(t, minutes, seconds);
    const std::uint32_t digits = split ? 0xFF0040FF : 0xFF000000;
    // Lines at bitmap tops 0 and 40 land on face rows 0 and 20.
    DrawHalvedText(work, minutes, 58, 0, digits);
    DrawHalvedText(work, seconds, 58, 40, digits);
  }
  // A soft halo keeps the icon readable on any background.
  TImg halo(work);
  // Only fully transparent pixels with a non-transparent neighbour among their eight become
  // half-white. Neighbours are read from work, not halo, so the halo is one pixel wide.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      if (work.Pixels[y * kSide + x] >> 24 != 0) continue;
      bool beside = false;
      for (int dy = -1; dy <= 1 && !beside; ++dy)
        for (int dx = -1; dx <= 1 && !beside; ++dx) {
          const int nx = x + dx, ny = y + dy;
          beside = nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && work.Pixels[ny * kSide + nx] >> 24 != 0;
        }
      if (beside) halo.Pixels[y * kSide + x] = 0x80FFFFFF;
    }
  // Normal and pressed get the same picture, moved by (2, 2).
  ShiftFace(halo, normal, 2, 2);
  ShiftFace(halo, pressed, 2, 2);
  RaiseToFloor(normal);
  RaiseToFloor(pressed);
}

void TTmExeDM::UpdateRecordButton(int time, bool repaint) {
  const int slot = FindButtonSlot(ToolButtonCode::Record);
  // When the bar has no record button, RecordTime is not stored.
  if (slot < 0) return;
  RecordTime = time;
  TImg* normal = ButtonFaces[2 * slot].get();
  TImg* pressed = ButtonFaces[2 * slot + 1].get();
  if (!IsFaceImage(normal) || !IsFaceImage(pressed)) return;
  ComposeRecordFace(*normal, *pressed);
  if (repaint) InvalidateToolButton(ToolButtonCode::Record);
}

// ---- Page number ----

void TTmExeDM::RenderPageNumberFaces(TImg& normal, TImg& pressed) const {
  if (!BoardPart) return;
  // A page being dragged to is shown instead of the current page.
  const int dragged = Bar.DraggedToPage();
  const int page = dragged >= 0 ? dragged : BoardPart->CurPage;
  normal.Fill(0x40FFFFFF);
  for (int y = 1; y <= 48; ++y)
    for (int x = 1; x <= 48; ++x) {
      const bool band = x <= 3 || x >= 46 || y <= 3 || y >= 46;
      const bool corner = (x == 1 || x == 48) && (y == 1 || y == 48);
      // A three-pixel dark band just inside the face edge, with its four outer corner pixels left
      // light.
      if (band && !corner) normal.Pixels[y * kSide + x] = 0x80000000;
    }
  const std::string text = std::to_string(page);
  // Pages above 99 use font height 60 at top 20 instead of 90 at top 5, to fit three or more
  // digits.
  const bool small = page > 99;
  const std::uint32_t colour = PageNumberHighlight || AutoPageShow ? 0xFF00C000 : 0xFF000000;
  DrawHalvedText(normal, text, small ? 60 : 90, small ? 20 : 5, colour);
  ShiftFace(normal, pressed, 2, 2);
  RaiseToFloor(normal);
  RaiseToFloor(pressed);
}

void TTmExeDM::RenderPageNumberButton() {
  const int slot = FindButtonSlot(ToolButtonCode::PageNumber);
  if (slot < 0) return;
  TImg* normal = ButtonFaces[2 * slot].get();
  TImg* pressed = ButtonFaces[2 * slot + 1].get();
  if (IsFaceImage(normal) && IsFaceImage(pressed)) RenderPageNumberFaces(*normal, *pressed);
}

void TTmExeDM::RefreshPageNumberButton() {
  RenderPageNumberButton();
  if (ToolButtonsVisible) InvalidateToolButton(ToolButtonCode::PageNumber);
}

void TTmExeDM::SetPageNumberHighlight(bool on) {
  // An unchanged value returns without a redraw. Outside editor mode, the flag is stored but the
  // face is not redrawn.
  if (PageNumberHighlight == on) return;
  PageNumberHighlight = on;
  if (!WindowState().EditorMode()) return;
  RefreshPageNumberButton();
}

// ---- Next page ----

void TTmExeDM::RenderPageDownFaces(TImg& normal, TImg& pressed) const {
  RenderAtlasFace(8, normal);
  RenderAtlasFace(17, pressed);
  // Only the two lowest decimal digits count. Pixels with zero RGB are skipped. For example,
  // 0xFFC08040 becomes 0xFF006080 in state 1 (green from half the red, blue from green) and
  // 0xFF808000 in state 2.
  const int state = PageDownState % 100;
  if (state == 1 || state == 2)
    for (TImg* face : {&normal, &pressed})
      for (int i = 0; i < kSide * kSide; ++i) {
        const std::uint32_t p = face->Pixels[i];
        if ((p & 0xFFFFFF) == 0) continue;
        const std::uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
        face->Pixels[i] = state == 1 ? (p & 0xFF000000) | (r >> 1) << 8 | g
                                     : (p & 0xFF000000) | g << 16 | g << 8;
      }
  RaiseToFloor(normal);
  RaiseToFloor(pressed);
}

void TTmExeDM::UpdatePageDownButton() {
  if (!BoardPart) return;
  const int page = BoardPart->CurPage;
  // State 1 means a next page exists. State 2 replaces it when the page's raw background is 3 and
  // a board camera part exists.
  int state = page < BoardPart->PageCount() - 1 ? 1 : 0;
  if (BoardPart->GetPageBackgroundRaw(page) == 3 && BoardPresenter().BoardCameraPart()) state = 2;
  // Faces are redrawn only when the state changes. The new state is stored even when the bar has
  // no page-down button.
  if (state == PageDownState) return;
  PageDownState = state;
  const int slot = FindButtonSlot(ToolButtonCode::PageDown);
  if (slot < 0) return;
  TImg* normal = ButtonFaces[2 * slot].get();
  TImg* pressed = ButtonFaces[2 * slot + 1].get();
  if (!IsFaceImage(normal) || !IsFaceImage(pressed)) return;
  RenderPageDownFaces(*normal, *pressed);
  InvalidateToolButton(ToolButtonCode::PageDown);
}

// ---- Magnifier ----

void TTmExeDM::RenderZoomButton(bool refresh) {
  const int slot = FindButtonSlot(ToolButtonCode::Magnifier);
  TImg* normal = slot < 0 ? nullptr : ButtonFaces[2 * slot].get();
  TImg* pressed = slot < 0 ? nullptr : ButtonFaces[2 * slot + 1].get();
  if (!IsFaceImage(normal) || !IsFaceImage(pressed) || !FrontImage) {
    ZoomFaceState = -1;
    return;
  }
  const bool viewZoomed = ViewRect != FrontImage->Bounds;
  // A pending view move counts toward ZoomFaceState, but the yellow bars below need the view
  // actually zoomed.
  const int zoomed = viewZoomed || (ViewMovePending && PendingViewRect != FrontImage->Bounds) ? 1 : 0;
  // With refresh, an unchanged state skips the redraw.
  if (refresh && zoomed == ZoomFaceState) return;
  ZoomFaceState = zoomed;
  RenderAtlasFace(1, *normal);
  RenderAtlasFace(10, *pressed);
  for (TImg* face : {normal, pressed})
    for (int i = 0; i < kSide * kSide; ++i)
      if (face->Pixels[i] == 0xFFFFFFFF) face->Pixels[i] = 0x40FFFFFF;
  if (viewZoomed) {
    for (int y = 17; y <= 22; ++y)
      for (int x = 17; x <= 32; ++x) normal->Pixels[y * kSide + x] = 0xFFFFFF00;
    for (int y = 18; y <= 24; ++y)
      for (int x = 11; x <= 32; ++x) pressed->Pixels[y * kSide + x] = 0xFFFFFF00;
  }
  RaiseToFloor(*normal);
  RaiseToFloor(*pressed);
}

void TTmExeDM::RedrawZoomButton() {
  RenderZoomButton(false);
  InvalidateToolButton(ToolButtonCode::Magnifier);
}

// ---- Scissors tint ----

void TTmExeDM::UpdateCutterTint() {
  const std::int32_t tint = CurrentTool == ToolButtonCode::Scissors ? 0xFF0000 : 0;
  // The board's children are flagged only when the tint changes. The tint is stored even without a
  // board part.
  if (tint == CutterTint) return;
  CutterTint = tint;
  if (!BoardPart) return;
  for (TObj* child : BoardPart->Children)
    if (child) child->SetChangeFlags(child->ChangeFlags | kChangedAll);
}
