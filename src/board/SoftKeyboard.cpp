// The on-screen keyboard of a table part: which table it types into, its
// picture drawn into the board beside the table, and the keys that edit the
// table's selected cell. Closing it takes the cell selection off the table.

#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/SoftKeyboardKeys.h"
#include "board/TmExeDM.h"
#include "core/TextMask.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"

namespace {

constexpr int kNumericPadCode = -1;
// Opaque ARGB colours for the keyboard's background, a key at rest and a pressed key.
constexpr std::uint32_t kKeyboardGrey = 0xFF808080;
constexpr std::uint32_t kKeyUp = 0xFFFFFFFF;
constexpr std::uint32_t kKeyDown = 0xFF404040;

// Null-tolerant lookup of a part's table data; callers test the result before using it.
TTableObjData* TableOf(TObj* part) { return part ? part->GetTypeData<TTableObjData>() : nullptr; }

// Closed also maps to the numeric pad here, but each caller checks that Mode is not Closed first.
const TSoftKeyboardLayout& LayoutOf(TTmExeDM::TSoftKeyboardMode mode) {
  return mode == TTmExeDM::TSoftKeyboardMode::Kana ? KanaLayout() : NumericPadLayout();
}

// Black ink over the key with the mask's alpha, centred on (cx, cy).
void DrawLabel(TImg& image, const TImg& mask, double cx, double cy) {
  // The mask is centred by rounding half its size off the centre. For example, a 20-pixel-wide
  // mask at cx 35.0 starts at x 25. Mask pixels that fall outside the image are skipped one by
  // one.
  const int left = static_cast<int>(std::lround(cx - mask.Width / 2.0));
  const int top = static_cast<int>(std::lround(cy - mask.Height / 2.0));
  for (int y = 0; y < mask.Height; ++y) {
    const int iy = top + y;
    if (iy < 0 || iy >= image.Height) continue;
    for (int x = 0; x < mask.Width; ++x) {
      const int ix = left + x;
      if (ix < 0 || ix >= image.Width) continue;
      const std::uint32_t a = mask.Pixels[std::int64_t{y} * mask.Width + x] >> 24;
      if (a == 0) continue;
      std::uint32_t& p = image.Pixels[std::int64_t{iy} * image.Width + ix];
      std::uint32_t out = 0xFF000000u;
      // Each colour channel is scaled by (255 - a) / 255 and alpha stays 0xFF, so ink darkens
      // towards black. For example, a white channel under a = 128 becomes 255 * 127 / 255 = 127.
      for (int shift = 0; shift < 24; shift += 8) out |= (((p >> shift) & 0xFF) * (255 - a) / 255) << shift;
      p = out;
    }
  }
}

// Out-of-range keys draw nothing; this includes -1 for no last key and the 10000 used by
// RedrawSoftKeyboard. Key k takes the s-sized cell at column k % Columns and row k / Columns, with
// its face inset by 5% of s. For example, s = 40 and key 4 on the 3-column pad give a 36-pixel
// face at (42, 42). The label is rendered at 80% of s, at least 1 pixel, and centred on the cell.
void DrawKey(TImg& image, const TSoftKeyboardLayout& layout, int key, double s, bool pressed) {
  if (key < 0 || key >= layout.KeyCount()) return;
  const int column = key % layout.Columns, row = key / layout.Columns;
  const int left = static_cast<int>(column * s + 0.05 * s), top = static_cast<int>(row * s + 0.05 * s);
  const int side = static_cast<int>(0.9 * s);
  FillImageRect(image, {left, top, left + side, top + side}, pressed ? kKeyDown : kKeyUp);
  const std::unique_ptr<TImg> mask =
      RenderTextAlphaMask(std::string(layout.Shown[key]), std::max(1, static_cast<int>(0.8 * s)));
  if (mask && mask->HasPixels()) DrawLabel(image, *mask, column * s + s / 2, row * s + s / 2);
}

}  // namespace

// A negative key opens the keyboard (and is a no-op when it is already open); a key of 0 or more
// draws that key pressed and returns the text it types. The table's selected cell is remembered
// first, because closing clears it and opening selects it again. A keyboard open for another table
// is closed and reopened as the numeric pad.
std::string TTmExeDM::DrawSoftKeyboard(TObj* table, int key) {
  TTableObjData* data = BoardPart && BoardPart->Contains(table) ? TableOf(table) : nullptr;
  if (data) {
    Keyboard.Column = data->SelCol;
    Keyboard.Row = data->SelRow;
  }
  if (Keyboard.Mode != TSoftKeyboardMode::Closed && Keyboard.Part.Get() != table) {
    CloseSoftKeyboard();
    Keyboard.Part = table;
    key = kNumericPadCode;
  }
  if (key < 0) {
    Keyboard.LastKey = -1;
    if (Keyboard.Mode != TSoftKeyboardMode::Closed) return "";
    // Closing clears the selection: the cell being typed into is given back.
    CloseSoftKeyboard();
    Keyboard.Part = table;
    if (data) data->SelectCell(Keyboard.Row, Keyboard.Column);
    Keyboard.Mode = key == kNumericPadCode ? TSoftKeyboardMode::NumericPad : TSoftKeyboardMode::Kana;
  }
  if (Keyboard.Mode == TSoftKeyboardMode::Closed || !FrontImage || !FrontImage->HasPixels()) return "";
  const TSoftKeyboardLayout& layout = LayoutOf(Keyboard.Mode);

  // Keys as large as the tool buttons, a fifth larger.
  const bool vertical = ToolBarShown.ButtonRects[0].top != ToolBarShown.ButtonRects[1].top;
  // The keyboard is shrunk to fit the picture's width. For example, buttons of 40 give s = 48 and
  // the kana board is 528 wide. On a 400-wide picture s becomes about 36.4, h goes from 240 to 181
  // and w becomes 400.
  double s = std::max(vertical ? ToolBarShown.ButtonRects[1].Height() : ToolBarShown.ButtonRects[1].Width(), 10) * 1.2;
  const int pictureW = FrontImage->Width, pictureH = FrontImage->Height;
  int w = static_cast<int>(layout.Columns * s), h = static_cast<int>(layout.Rows * s);
  if (w > pictureW) {
    s = s * pictureW / w;
    h = static_cast<int>(std::int64_t{pictureW} * h / w);
    w = pictureW;
  }
  if (w < 1 || h < 1) return "";

  // A press at an unchanged size repaints only the previous key up and the new key down. DrawKey
  // works in picture-local coordinates, so Bounds sits at the origin while it draws and is
  // restored afterwards.
  const bool reuse = key >= 0 && Keyboard.Image && Keyboard.Image->Width == w && Keyboard.Image->Height == h;
  if (reuse) {
    TImg& image = *Keyboard.Image;
    const TRect bounds = image.Bounds;
    image.Bounds = {0, 0, w, h};
    DrawKey(image, layout, Keyboard.LastKey, s, false);
    DrawKey(image, layout, key, s, true);
    image.Bounds = bounds;
    // Each changed key's cell, offset by the picture's board place and grown by one pixel, is
    // invalidated. Out-of-range keys are skipped here as well.
    for (const int k : {key, Keyboard.LastKey}) {
      if (k < 0 || k >= layout.KeyCount()) continue;
      const int left = bounds.left + static_cast<int>((k % layout.Columns) * s);
      const int top = bounds.top + static_cast<int>((k / layout.Columns) * s);
      InvalidateBoardRect({left, top, left + static_cast<int>(s) + 1, top + static_cast<int>(s) + 1});
    }
  } else {
    auto image = std::make_unique<TImg>(w, h);
    if (!image->HasPixels()) return "";
    // The keys are placed from the picture's top left corner, as in the
    // reused picture above; its place on the board is set below.
    image->Bounds = {0, 0, w, h};
    image->Fill(kKeyboardGrey);
    for (int k = 0; k < layout.KeyCount(); ++k) DrawKey(*image, layout, k, s, k == key);
    // With no table on the board, partRect stays default and the picture is placed from that. The
    // old picture's area is invalidated before the new one replaces it.
    TRect partRect;
    if (TObj* part = Keyboard.Part.Get(); part && BoardPart && BoardPart->Contains(part)) {
      const TBoardViewport& view = BoardWindowMapping().Viewport();
      partRect = view.ImageToClient(part->CalcBounds(BoardPart, view.BoardScaleX, view.BoardScaleY, nullptr));
    }
    if (Keyboard.Image) InvalidateBoardRect(Keyboard.Image->Bounds);
    image->Bounds = PlaceSoftKeyboard(partRect, w, h, s, pictureW, pictureH);
    Keyboard.Image = std::move(image);
    Keyboard.Rect = Keyboard.Image->Bounds;
    InvalidateBoardRect(Keyboard.Rect);
  }
  BoardPresenter().SetPending();
  // An empty result tells SoftKeyboardKey not to edit the cell.
  return key >= 0 && key < layout.KeyCount() ? std::string(layout.Typed[key]) : std::string();
}

// DrawSoftKeyboard must run before LastKey is updated, because it repaints the previous key up. If
// the table is not shown on the board's current page, nothing is typed. With no cell selected, row
// and column fall back to 0.
void TTmExeDM::SoftKeyboardKey(int x, int y) {
  TObj* part = Keyboard.Part.Get();
  if (part && (!BoardPart || !BoardPart->ShowsAtPage(part, BoardPart->PagePos))) {
    // The table left the page: its keys have nothing to type into.
    part = nullptr;
    Keyboard.LastKey = -1;
  }
  if (!part || Keyboard.Mode == TSoftKeyboardMode::Closed || !Keyboard.Image) return;
  const int key = SoftKeyIndexAt(LayoutOf(Keyboard.Mode), Keyboard.Image->Bounds, x, y);
  if (key < 0) return;
  const std::string label = DrawSoftKeyboard(part, key);
  TTableObjData* data = TableOf(part);
  if (!data) return;
  const std::int32_t column = std::max(data->SelCol, 0), row = std::max(data->SelRow, 0);
  // This is read before LastKey is overwritten. The first key since opening replaces the cell's
  // text (see ApplySoftKey).
  const bool first = Keyboard.LastKey == -1;
  Keyboard.LastKey = key;
  if (label.empty()) return;
  data->SetCellText(row, column, ApplySoftKey(data->GetCellText(column, row), label, first));
  data->InputHook();
}

void TTmExeDM::RedrawSoftKeyboard() {
  if (Keyboard.Mode == TSoftKeyboardMode::Closed || !Keyboard.Image || Keyboard.LastKey < 0) return;
  // This value is out of range for both layouts (at most 55 keys), so it takes the press path but
  // draws no key down and returns an empty string. It does nothing when no key has been pressed
  // since opening.
  constexpr int kNoKey = 10000;
  DrawSoftKeyboard(Keyboard.Part.Get(), kNoKey);
}

bool TTmExeDM::IsOnSoftKeyboard(double x, double y) const {
  if (Keyboard.Mode == TSoftKeyboardMode::Closed || !Keyboard.Image) return false;
  const TRect& b = Keyboard.Image->Bounds;
  return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// This records the press and refreshes Rect before typing the key. It returns false only when (x,
// y) lies outside the open picture.
bool TTmExeDM::SoftKeyboardPress(int x, int y) {
  if (!IsOnSoftKeyboard(x, y)) return false;
  Pressed.PressPoint = {static_cast<double>(x), static_cast<double>(y)};
  Pressed.Moved = Pressed.MovedFar = false;
  Keyboard.Rect = Keyboard.Image->Bounds;
  SoftKeyboardKey(x, y);
  return true;
}

// The table's cell selection is cleared only while the table is still on the board. The picture's
// area, grown by one pixel, is invalidated, and the grid and presenter are refreshed only when a
// picture existed.
void TTmExeDM::CloseSoftKeyboard() {
  TObj* table = Keyboard.Part.Get();
  if (TTableObjData* data = BoardPart && BoardPart->Contains(table) ? TableOf(table) : nullptr)
    data->SelectCell(-1, -1);
  Keyboard.Mode = TSoftKeyboardMode::Closed;
  Keyboard.Part = TObjRef();
  Keyboard.LastKey = -1;
  if (Keyboard.Image) {
    const TRect& b = Keyboard.Image->Bounds;
    InvalidateBoardRect({b.left - 1, b.top - 1, b.right + 1, b.bottom + 1});
    Keyboard.Image.reset();
    UpdateGrid();
    BoardPresenter().SetPending();
  }
}

void TTmExeDM::CloseKeyboardOnOutsidePress(TObj* hit) {
  if (Keyboard.Mode == TSoftKeyboardMode::Closed) return;
  const TTableObjData* data = TableOf(hit);
  // A press on an input-enabled part shown as a table keeps the keyboard open. Any other hit,
  // including null, closes it.
  if (data && data->IsInputEnabled() && data->GetDisplayKind() == TDisplayKind::Table) return;
  CloseSoftKeyboard();
}

void TTmExeDM::PaintSoftKeyboard(TImg& t, const TRect& area) const {
  if (Keyboard.Mode == TSoftKeyboardMode::Closed || !Keyboard.Image) return;
  const TImg& k = *Keyboard.Image;
  // Rows are copied opaquely, without blending, clipped to the area, the keyboard picture and the
  // target. Each image is indexed relative to its own Bounds.
  const TRect clip = IntersectRects(IntersectRects(area, k.Bounds), t.Bounds);
  for (std::int32_t y = clip.top; y < clip.bottom; ++y)
    std::copy_n(k.Pixels + std::int64_t{y - k.Bounds.top} * k.Width + (clip.left - k.Bounds.left), clip.Width(),
                t.Pixels + std::int64_t{y - t.Bounds.top} * t.Width + (clip.left - t.Bounds.left));
}
