/*
 * Runs the pen and eraser panel's handlers over its public choice fields. FormShow saves the kind,
 * size and options so that PenConfigCancelBtnClick can restore them. In eraser mode it also checks
 * the board's current page to decide which clear buttons are enabled. Kind and size clicks go
 * through PenTypeBtnClick, and PenOptionBtnClick flips one option bit before calling it.
 * SizeGroup, OptionButton and the ButtonDown queries turn PenKind and PenOptions back into what
 * the view draws. Every closing handler sets Choice and then calls Close(), which only raises
 * CloseRequested.
 */
#include "ui/panels/TmExePanel.h"

#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "model/Obj.h"
#include "platform/PopupMouseCheck.h"
#include "ui/panels/LayerContent.h"

namespace {

using Kind = TPenKind;

// Option bits in PenOptions: the connector bit belongs to the figure pen and the pressure bit to
// the plain pen. The repeat-off bit is set when hiding pens do not repeat, so their option button
// shows down while this bit is clear.
constexpr std::int32_t kConnectorBit = 2;
constexpr std::int32_t kPressureBit = 1;
constexpr std::int32_t kRepeatOffBit = 4;
// Bits 8-15 of a hiding pen's options: 0 its transparency mode, n its line
// mode with width index n - 1.
constexpr std::int32_t kLineWidthMask = 0xFF00;
// A second click on the hiding pens' button switches to this line width.
constexpr std::int32_t kFirstLineWidth = 5;

bool Is(std::int32_t number, Kind kind) { return number == KindNumber(kind); }
bool IsHidingKind(std::int32_t number) { return Is(number, Kind::HidingPen) || Is(number, Kind::SilhouettePen); }
bool IsThinKind(std::int32_t number) { return Is(number, Kind::Pen) || Is(number, Kind::Marker) || Is(number, Kind::Drop); }
bool IsStraightKind(std::int32_t number) {
  return Is(number, Kind::StraightLine) || Is(number, Kind::StraightMarker);
}
// Reads bits 8-15 of the options, e.g. 0x0503 gives 5, which is line mode with width index 4.
int LineWidthBits(std::int32_t options) { return (options & kLineWidthMask) >> 8; }

// The pen kind each kind button gives on a first click.
constexpr std::array<Kind, 8> kKindOfButton{Kind::Pen,       Kind::Marker,    Kind::StraightMarker, Kind::HidingPen,
                                            Kind::SilhouettePen, Kind::FigurePen, Kind::Bucket,      Kind::TextPen};

// Builds a group whose eight buttons share one glyph and colour and differ only in font height;
// ArrowImage -1 means no arrow.
TSizeGroup Uniform(const char* caption, const char* glyph, std::array<int, 8> heights, std::uint32_t colour) {
  TSizeGroup group{caption, {}};
  for (int i = 0; i < 8; ++i) group.Glyphs[i] = {glyph, heights[i], colour, -1};
  return group;
}

// Font heights of the eight size glyphs for each kind. The straight kinds' last entry, 15, goes
// with the "◆" caption set in SizeGroup.
constexpr std::array<int, 8> kThinHeights{4, 6, 8, 10, 12, 20, 25, 30};
constexpr std::array<int, 8> kStraightHeights{4, 8, 12, 16, 20, 24, 28, 15};
constexpr std::array<int, 8> kLineHeights{16, 18, 20, 22, 24, 26, 28, 30};
constexpr std::array<int, 8> kEvenHeights{20, 20, 20, 20, 20, 20, 20, 20};
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGrey = 0x808080;

}  // namespace

const std::array<TClearButton, 5> TTmExePanelF::kClearButtons{{
    {1, "前面をクリア", "前面をクリア\n前面に描いた内容を全て消します。(Ctrl+E)", "cleardraw"},
    {3, "ページをクリア", "ページをクリア\n表示中のページをクリアします。", "clearpage"},
    {5, "背景をクリア",
     "背景をクリア\n背景と取込済みの背景画像をクリアします。ファイル背景やカメラ背景等は何もない背景（背景色）に切替わります。",
     "clearimage"},
    {7, "前面と背景を交換", "前面と背景を交換\n前面に描いた内容と背景を入れ替えます。背景は６４色で前面になります。",
     "exchangedrawandimage"},
    {8, "元に戻すをクリア", "元に戻すをクリア\n元に戻す・やり直しのデータを捨てます。", "clearundo"},
}};

TTmExePanelF::TTmExePanelF() = default;
TTmExePanelF::~TTmExePanelF() = default;

// Function-local static, so the panel is built on the first call.
TTmExePanelF& TmExePanel() {
  static TTmExePanelF panel;
  return panel;
}

// Colour and PenOptions are left as they are.
void TTmExePanelF::ClearChoice() {
  Mode = kPenMode;
  Choice = -1;
  PenKind = -1;
  PenSize = -1;
  ColourPressed = false;
}

// Only the hiding and silhouette kinds can be in line mode, e.g. HidingPen with options 0x0500 has
// the size buttons editing width index 4.
bool TTmExePanelF::LineMode() const { return IsHidingKind(PenKind) && LineWidthBits(PenOptions) != 0; }

// ---- Showing ----

void TTmExePanelF::FormShow() {
  // Choice starts at -1 so that an eraser panel commits nothing unless a clear action is picked.
  CloseRequested = false;
  Choice = -1;
  // Restore point read by PenConfigCancelBtnClick.
  KindAtShow = PenKind;
  SizeAtShow = PenSize;
  OptionsAtShow = PenOptions;
  BoardRoot = TmExeDM ? TmExeDM->BoardPart : nullptr;
  if (Mode == kEraserMode) {
    CheckLayers();
    const TObj* root = BoardRoot.Get();
    // A missing board, or a page background of 0, counts as the plain backdrop.
    const bool plainBackdrop = !root || root->GetPageBackground(root->CurPage) == 0;
    DeleteUndoBuffEnabled = TmExeDM && (TmExeDM->ToolBar().UndoAvailable || TmExeDM->ToolBar().RedoAvailable);
    EraseAllEnabled = !FrontEmpty;
    // Clearing the background is worth offering when the background layer has content or the page
    // uses another backdrop.
    EraseBKEnabled = !BackgroundEmpty || !plainBackdrop;
    // Swapping is disabled only when the front, the background layer and the backdrop are all
    // empty.
    SwapDrawBkEnabled = !(FrontEmpty && BackgroundEmpty && plainBackdrop);
  } else {
    // In pen mode any close that does not reset Choice commits the pen fields with the current
    // colour.
    Choice = Colour;
  }
  // Arms the mouse check: the pointer has not yet entered, and the time of showing is stored.
  PointerEntered = false;
  ShownAt = MillisecondsOfDay();
}

void TTmExePanelF::CheckLayers() {
  const TLayerContent layers = CheckLayerContent(BoardRoot.Get());
  FrontEmpty = layers.FrontEmpty;
  BackgroundEmpty = layers.BackgroundEmpty;
}

// ---- Kind, size and option ----

void TTmExePanelF::PenTypeBtnClick(TPenButton sender) {
  const int index = static_cast<int>(sender);
  // Index 0-7 is a kind button, 8-15 a size button, and -1 (None) changes no field.
  const bool kindButton = index >= 0 && index < 8;
  std::int32_t k = -1;
  if (kindButton) {
    k = KindNumber(kKindOfButton[static_cast<std::size_t>(index)]);
    // The Marker button alternates between Marker and Drop, and the straight button between
    // StraightMarker and StraightLine. These two buttons therefore never match the current kind
    // and never close the panel.
    if (sender == TPenButton::PenType2Btn && Is(PenKind, Kind::Marker)) k = KindNumber(Kind::Drop);
    if (sender == TPenButton::PenType3Btn && Is(PenKind, Kind::StraightMarker)) k = KindNumber(Kind::StraightLine);
    // A second click on the hiding pens switches between their transparency
    // and line modes, on the figure pen its connector mode.
    if ((sender == TPenButton::PenType4Btn || sender == TPenButton::PenType5Btn) && PenKind == k)
      PenOptions = (PenOptions & ~kLineWidthMask) | (LineWidthBits(PenOptions) != 0 ? 0 : kFirstLineWidth << 8);
    if (sender == TPenButton::PenType6Btn && PenKind == k) PenOptions ^= kConnectorBit;
  }
  // The hiding and figure buttons only switch modes on a second click, so they never close the
  // panel.
  const bool toggles = sender == TPenButton::PenType4Btn || sender == TPenButton::PenType5Btn ||
                       sender == TPenButton::PenType6Btn;
  // A second click on the current kind returns.
  if (k != -1 && k == PenKind && !toggles) Close();
  // Uses the old PenKind, so this block runs before the assignment below. Thin and straight kinds
  // keep their size within their own family, e.g. Pen size 3 to Marker stays 3, while StraightLine
  // to Pen resets to 1.
  if (k != -1 && k != PenKind) {
    switch (static_cast<Kind>(k)) {
      case Kind::Pen:
      case Kind::Marker:
      case Kind::Drop:
        if (!IsThinKind(PenKind)) PenSize = 1;
        break;
      case Kind::StraightLine:
      case Kind::StraightMarker:
        if (!IsStraightKind(PenKind)) PenSize = 4;
        break;
      case Kind::HidingPen:
        PenSize = 7;
        PenOptions &= ~kLineWidthMask;
        break;
      case Kind::SilhouettePen:
        PenSize = 0;
        PenOptions &= ~kLineWidthMask;
        break;
      case Kind::FigurePen:
        PenSize = 1;
        break;
      case Kind::Bucket:
      case Kind::TextPen:
      case Kind::None:
        PenSize = 0;
        break;
    }
  }
  if (k != -1) PenKind = k;

  // Size buttons 8-15 give sizes 0-7.
  const int size = index >= 8 ? index - 8 : -1;
  // A second click on the current size returns.
  if (LineMode()) {
    if (size != -1 && LineWidthBits(PenOptions) - 1 == size) Close();
    if (size != -1) PenOptions = (PenOptions & ~kLineWidthMask) | (size + 1) << 8;
  } else {
    if (size != -1 && size == PenSize) Close();
    if (size != -1) PenSize = size;
  }
}

void TTmExePanelF::PenOptionBtnClick() {
  const TOptionButton button = OptionButton();
  if (!button.Visible) return;
  // The new state of the button once the click has toggled it.
  const bool down = !button.Down;
  const auto set = [this](std::int32_t bit, bool on) { PenOptions = on ? PenOptions | bit : PenOptions & ~bit; };
  // For hiding pens, a button going up sets the repeat-off bit.
  if (Is(PenKind, Kind::Pen)) set(kPressureBit, down);
  else if (IsHidingKind(PenKind)) set(kRepeatOffBit, !down);
  else set(kConnectorBit, down);
  // A call with None changes no field.
  PenTypeBtnClick(TPenButton::None);
}

int TTmExePanelF::KindButtonDown() const {
  for (int i = 0; i < 8; ++i)
    if (Is(PenKind, kKindOfButton[static_cast<std::size_t>(i)])) return i;
  // Drop and StraightLine are not in kKindOfButton, so they light the buttons that switch to them.
  if (Is(PenKind, Kind::Drop)) return 1;
  if (Is(PenKind, Kind::StraightLine)) return 2;
  return -1;
}

int TTmExePanelF::SizeButtonDown() const {
  // In line mode the lit button is the width index, e.g. bits 8-15 equal to 3 light button 2. A
  // value of 0, or anything past 8, lights none.
  const int index = LineMode() ? LineWidthBits(PenOptions) - 1 : PenSize;
  return index >= 0 && index < 8 ? index : -1;
}

int TTmExePanelF::EraseSizeDown() const { return PenSize >= 0 && PenSize < 10 ? PenSize : -1; }

TSizeGroup TTmExePanelF::SizeGroup() const {
  // A kind outside 1-10, such as -1 after ClearChoice, is drawn as the plain pen group.
  switch (PenKind >= 1 && PenKind <= 10 ? static_cast<Kind>(PenKind) : Kind::Pen) {
    case Kind::None:
    case Kind::Pen:
    case Kind::Drop:
      return Uniform("サイズ", "●", kThinHeights, kBlack);
    case Kind::Marker:
      return Uniform("サイズ", "●", kThinHeights, kBlue);
    case Kind::StraightLine:
    case Kind::StraightMarker: {
      TSizeGroup group =
          Uniform("サイズ", "■", kStraightHeights, Is(PenKind, Kind::StraightMarker) ? kBlue : kBlack);
      group.Glyphs[7].Caption = "◆";
      return group;
    }
    case Kind::HidingPen:
    case Kind::SilhouettePen: {
      const bool hide = Is(PenKind, Kind::HidingPen);
      if (LineMode()) return Uniform("サイズ", "■", kLineHeights, hide ? kGrey : kBlue);
      // Eight transparency levels from white to black for the hiding pen, and from white to blue
      // for the silhouette pen.
      static constexpr std::array<std::uint32_t, 8> kHideLevels{0xFFFFFF, 0xE0E0E0, 0xC0C0C0, 0xA0A0A0,
                                                                0x808080, 0x606060, 0x404040, 0x000000};
      static constexpr std::array<std::uint32_t, 8> kSeeThroughLevels{0xFFFFFF, 0xE0E0FF, 0xC0C0FF, 0xA0A0FF,
                                                                      0x8080FF, 0x6060FF, 0x4040FF, 0x0000FF};
      TSizeGroup group = Uniform("透明度", "◆", kEvenHeights, 0);
      for (int i = 0; i < 8; ++i) group.Glyphs[i].Colour = (hide ? kHideLevels : kSeeThroughLevels)[i];
      return group;
    }
    case Kind::FigurePen: {
      TSizeGroup group{"形状", {}};
      static constexpr std::array<const char*, 8> kShapes{"―", "―", "□", "□", "○", "○", "◇", "◇"};
      // Shapes come in pairs: even buttons at height 20 and odd buttons at height 30.
      for (int i = 0; i < 8; ++i) group.Glyphs[i] = {kShapes[i], i % 2 ? 30 : 20, kBlack, -1};
      // In connector mode, buttons 2-5 show arrow images 0-3 instead of captions and keep their
      // heights.
      if (PenOptions & kConnectorBit)
        for (int i = 2; i <= 5; ++i) group.Glyphs[i] = {"", group.Glyphs[i].Height, kBlack, i - 2};
      return group;
    }
    case Kind::Bucket: {
      TSizeGroup group{"形状", {}};
      static constexpr std::array<const char*, 8> kShapes{"●", "●", "□", "□", "○", "○", "◇", "◇"};
      // The first two buttons are 10 pixels high and the rest 30; odd buttons are blue.
      for (int i = 0; i < 8; ++i) group.Glyphs[i] = {kShapes[i], i < 2 ? 10 : 30, i % 2 ? kBlue : kBlack, -1};
      return group;
    }
    case Kind::TextPen: {
      static constexpr std::array<std::uint32_t, 8> kBackgrounds{0x000000, 0x8080FF, 0x80FF80, 0x80FFFF,
                                                                 0xFF8080, 0xFF80FF, 0xFFFF80, 0xFFFFFF};
      TSizeGroup group = Uniform("背景", "■", kEvenHeights, 0);
      group.Glyphs[0].Caption = " ";
      for (int i = 0; i < 8; ++i) group.Glyphs[i].Colour = kBackgrounds[i];
      return group;
    }
  }
  return {};
}

TOptionButton TTmExePanelF::OptionButton() const {
  if (Is(PenKind, Kind::Pen))
    return {true, "筆圧", "筆圧\nﾍﾟﾝの筆圧によってﾍﾟﾝ幅を変化させます。対応しているﾀﾌﾞﾚｯﾄ使用時にのみ有効です。",
            (PenOptions & kPressureBit) != 0};
  if (IsHidingKind(PenKind))
    return {true, "繰返し",
            "繰返し\n隠すと表示を繰り返します。指定がない場合はペンで表示後に書き込みが出来ます。矢印の場合は再度隠します.",
            (PenOptions & kRepeatOffBit) == 0};
  if (Is(PenKind, Kind::FigurePen))
    return {true, "ｺﾈｸﾀ", "ｺﾈｸﾀ\n線の両端にコネクタを追加します。閉じた図形の場合は追加しません。",
            (PenOptions & kConnectorBit) != 0};
  // Other kinds get an invisible button.
  return {};
}

// ---- Colour ----

std::int32_t TTmExePanelF::CellColour(int cell) {
  const int column = cell % 8, row = cell / 8;
  // Each channel takes four levels 0-3 times 0x55, with red in the low byte. Blue's level combines
  // column/4 and twice row/4. E.g. cell 13 (row 1, column 5) gives 0x555555, and cell 63 gives
  // 0xFFFFFF.
  const std::int32_t red = row % 4 * 0x55, green = column % 4 * 0x55, blue = (column / 4 + 2 * (row / 4)) * 0x55;
  return red | green << 8 | blue << 16;
}

int TTmExePanelF::ColourCellAt(int x, int y) {
  // Cells are 30 pixels wide on a 32-pixel pitch, so each cell has a 2-pixel gap after it, e.g. x
  // = 31 falls in a gap.
  if (x < 0 || y < 0 || x % kCellPitch >= kCellSide || y % kCellPitch >= kCellSide) return -1;
  const int column = x / kCellPitch, row = y / kCellPitch;
  // E.g. (65, 40) is column 2, row 1, so cell 10.
  return column < 8 && row < 8 ? row * 8 + column : -1;
}

TDesktopPoint TTmExePanelF::ColourMarker() const {
  const auto c = static_cast<std::uint32_t>(Colour);
  // This undoes CellColour: bits 6-7 of red give the row, bits 6-7 of green give the column, and
  // blue's top two bits add 4 to the row and to the column. E.g. 0x555555 gives row 1, column 5,
  // with the marker at (270, 46).
  const int red = (c >> 6) & 3, green = (c >> 14) & 3, blue7 = (c >> 23) & 1, blue6 = (c >> 22) & 1;
  const int row = red + 4 * blue7, column = green + 4 * blue6;
  // The marker sits 6 pixels inside its cell.
  return {column * kCellPitch + kGridLeft + 6, row * kCellPitch + kGridTop + 6};
}

void TTmExePanelF::Shape1MouseDown(int cell, TPanelMouseButton button) {
  // The press already records the colour, and ColourPressed lets the release close the panel.
  if (button == TPanelMouseButton::Right || cell < 0 || cell >= 64) return;
  Choice = Colour = CellColour(cell);
  ColourPressed = true;
}

void TTmExePanelF::Shape1MouseUp(int cell) {
  // A release whose press did not come in the panel chooses nothing.
  if (!ColourPressed || cell < 0 || cell >= 64) return;
  // The colour comes from the cell under the release.
  Choice = Colour = CellColour(cell);
  Close();
}

// ---- Closing ----

void TTmExePanelF::PenOKBtnClick() { Close(); }

void TTmExePanelF::PenConfigCancelBtnClick() {
  // Choice -1 makes the restore final: nothing commits.
  PenKind = KindAtShow;
  PenSize = SizeAtShow;
  PenOptions = OptionsAtShow;
  Choice = -1;
  Close();
}

void TTmExePanelF::EraseSizeBtnClick(int size) {
  // Choice keeps the -1 set at show, so only the size changes.
  PenSize = size;
  Close();
}

void TTmExePanelF::AnimConfigBtnClick(std::int32_t tag) {
  Choice = tag;
  Close();
}

void TTmExePanelF::BtnEndDrag(std::int32_t tag, int x, int y, int width, int height) {
  // The right and bottom edges are outside, e.g. with width 200, x = 199 chooses and x = 200 does
  // not.
  Choice = x >= 0 && y >= 0 && x < width && y < height ? tag : -1;
  Close();
}

void TTmExePanelF::CloseBtnClick() {
  Choice = -1;
  Close();
}

void TTmExePanelF::DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& bounds, int now) {
  // The shared popup check decides from the time of showing and the entered flag.
  if (PopupMouseCheckCloses(ShownAt, PointerEntered, cursor, bounds, now)) Close();
}
