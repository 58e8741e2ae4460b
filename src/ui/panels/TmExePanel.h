#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/ObjRef.h"
#include "platform/Desktop.h"
#include "ui/panels/Panel.h"

// The buttons of the pen panel whose clicks PenTypeBtnClick takes: the eight
// kind buttons and the eight size buttons, top to bottom; None refreshes.
enum class TPenButton : std::int8_t {
  None = -1,
  PenType1Btn, PenType2Btn, PenType3Btn, PenType4Btn, PenType5Btn, PenType6Btn, PenType7Btn, PenType8Btn,
  PenSize1Btn, PenSize2Btn, PenSize3Btn, PenSize4Btn, PenSize5Btn, PenSize6Btn, PenSize7Btn, PenSize8Btn,
};
constexpr TPenButton KindButton(int index) { return static_cast<TPenButton>(index); }
constexpr TPenButton SizeButton(int index) { return static_cast<TPenButton>(8 + index); }

// The mouse button of a press on a colour cell.
enum class TPanelMouseButton { Left, Right, Middle };

// One size button's glyph: its caption drawn in a font of Height pixels and
// Colour (0xRRGGBB), or in connector mode an arrow image (0-3) instead.
struct TSizeGlyph {
  std::string Caption;
  int Height = 0;
  std::uint32_t Colour = 0;
  int ArrowImage = -1;
};

// The size group as the pen's kind and options show it.
struct TSizeGroup {
  std::string Caption;
  std::array<TSizeGlyph, 8> Glyphs;
};

// The option button ("筆圧", "繰返し", "ｺﾈｸﾀ"): shown only for the kinds that
// have an option; bold while down.
struct TOptionButton {
  bool Visible = false;
  std::string Caption;
  std::string Hint;
  bool Down = false;
};

// A clear button of the eraser panel: its action code (the tag), caption,
// hint, and the id of the tool-button command that runs the same action
// (its picture is that button's face).
struct TClearButton {
  std::int32_t Tag;
  const char* Caption;
  const char* Hint;
  const char* Id;
};

// The pen and eraser panel: opened by a second click on the selected pen or
// eraser, it chooses the pen's kind, size, colour and option, or the eraser's
// size or a clear action. Its whole result is its choice fields: the engine
// fills them, runs the panel and carries the choice out (OpenToolPanel.h).
// The view draws the buttons this class describes and forwards clicks to
// its handlers; after each handler it closes when CloseRequested is set.
class TTmExePanelF : public TPanel {
 public:
  TTmExePanelF();
  ~TTmExePanelF() override;

  // ---- The choice fields ----

  std::int32_t Mode = 0;  // kPenMode or kEraserMode
  // -1 nothing to commit; pen mode: anything else commits the pen fields (the
  // colour is kept here); eraser mode: the clear action.
  std::int32_t Choice = -1;
  std::int32_t Colour = 0;  // 0x00BBGGRR
  std::int32_t PenKind = -1;  // 1-10
  std::int32_t PenSize = -1;  // 0-7 (kinds 5 and 10: the transparency level), eraser 0-9
  std::int32_t PenOptions = 0;

  static constexpr std::int32_t kPenMode = 0;
  static constexpr std::int32_t kEraserMode = 1;

  // ---- Working fields ----

  std::int32_t KindAtShow = -1;
  std::int32_t SizeAtShow = -1;
  std::int32_t OptionsAtShow = 0;
  // The board whose current page the eraser panel examined.
  TObjRef BoardRoot;
  bool ColourPressed = false;
  bool FrontEmpty = true;
  bool BackgroundEmpty = true;
  bool PointerEntered = false;
  int ShownAt = 0;  // milliseconds of day
  // The panel asked to close; the view ends its modal loop.
  bool CloseRequested = false;
  // The eraser panel's clear buttons that can act on the page shown.
  bool EraseAllEnabled = false;
  bool EraseBKEnabled = false;
  bool SwapDrawBkEnabled = false;
  bool DeleteUndoBuffEnabled = false;

  // Mode 0, no choice, no kind or size.
  void ClearChoice();

  // ---- Handlers ----

  // The panel is shown: takes the values to restore, examines the engine's
  // page in eraser mode and arms the mouse check.
  void FormShow();
  void PenTypeBtnClick(TPenButton sender);
  void PenOptionBtnClick();
  // A colour cell (0-63, row by row from the top left) pressed, and
  // released over the cell that was pressed: the colour commits everything.
  void Shape1MouseDown(int cell, TPanelMouseButton button);
  void Shape1MouseUp(int cell);
  void PenOKBtnClick();
  // "閉じる": the kind, size and option as they were at show; nothing commits.
  void PenConfigCancelBtnClick();
  void EraseSizeBtnClick(int size);
  // A clear button's click: its action.
  void AnimConfigBtnClick(std::int32_t tag);
  // A clear button's drag ended at (x, y) of the panel's client area of
  // width x height: inside chooses its action, outside nothing.
  void BtnEndDrag(std::int32_t tag, int x, int y, int width, int height);
  // "キャンセル".
  void CloseBtnClick();
  // Every 100 ms while shown: the cursor (screen pixels) and the window's
  // bounds. Closes once the pointer, having entered, leaves the bounds grown
  // by 32 pixels, or on a right click; reads the buttons from the desktop.
  void DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& bounds, int now);

  // ---- What the view shows ----

  // The pressed kind button (0-7) and size button (0-7), -1 for none.
  int KindButtonDown() const;
  int SizeButtonDown() const;
  TSizeGroup SizeGroup() const;
  TOptionButton OptionButton() const;
  // The eraser size button pressed (0-9), -1 for none.
  int EraseSizeDown() const;
  // The colour of a cell as a Windows colour value.
  static std::int32_t CellColour(int cell);
  // The cell under a point of the colour grid (first cell's top left at 0,
  // 0); -1 in the gaps and outside.
  static int ColourCellAt(int x, int y);
  // The top-left corner of the colour marker in the pen panel, from the top
  // two bits of each channel of Colour: for the grid's colours, inside the
  // cell that holds the colour.
  TDesktopPoint ColourMarker() const;

  // The colour grid's place in the pen panel and its geometry.
  static constexpr int kGridLeft = 104;
  static constexpr int kGridTop = 8;
  static constexpr int kCellPitch = 32;
  static constexpr int kCellSide = 30;
  static constexpr int kMarkerSide = 19;
  // The clear buttons of the eraser panel, top to bottom.
  static const std::array<TClearButton, 5> kClearButtons;

 private:
  void Close() { CloseRequested = true; }
  void CheckLayers();
  bool LineMode() const;
};

// The one panel, created on first use and kept for the process.
TTmExePanelF& TmExePanel();
