#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "parts/TextPartRecord.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;
class TImageObjData;
class TTextObjData;
class TTableObjData;
class TPenObjData;
class TPaintObjData;
struct TTableSettings;
struct TTableDispItem;
class TTmExeDM;

// The colour samples every colour dialog shows and edits (256 RGB values),
// kept by the main window for the life of the process; a table of its own
// until the main window registers its table.
std::array<std::uint32_t, 256>& ColourSamples();
void SetColourSamples(std::array<std::uint32_t, 256>* samples);

// The sheets of the dialog.
enum class TColourSheet : std::int8_t { Rgb = 0, Samples = 1, Hsb = 2 };
// The channel (RGB sheet) or component (HSB sheet) the depth strip sets.
enum class TDepthChannel : std::int8_t { First = 0, Second = 1, Third = 2 };

// The part targets this dialog offers (codes as stored in its target list).
enum class TColorTarget : std::int8_t {
  None = 0,
  Part = 1,
  Page = 3,
  Illustration = 8,
  Text = 16,
  Frame1 = 17,
  Frame2 = 18,
  TextBackground = 19,
  Shadow = 20,
  Pen = 21,
  Pen2 = 22,
  Bucket = 23,
  Bucket2 = 24,
  Wall = 25,
  Scale = 26,
  GraphLine = 27,
  GraphLine2 = 28,
  GraphFace = 29,
  GraphFace2 = 30,
};

// A picture of a sheet: 0x00RRGGBB pixels, row by row.
struct TSheetPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// The one colour dialog: a colour picked from samples, an RGB slice or an
// HSB plane, either for a caller's colour value (colour-variable mode) or
// applied live to a part's colours (part mode), OK keeping and anything else
// restoring them.
class TColorEditDialogF : public TPanel {
 public:
  TColorEditDialogF();
  ~TColorEditDialogF() override;

  // ---- Set-up ----
  void EditTargetColor(std::int32_t* colour, const std::string& caption);
  void EditPartColors(TObj* part);

  // ---- The colour model ----
  std::int32_t GetTargetColor();
  void SetTargetColor(std::int32_t colour);
  void RefreshTarget();
  // After every user change: the board repaints while the dialog is open.
  void RefreshBoard();

  // ---- Sheets ----
  // The three edit texts of the sheet ("%3d" each).
  std::array<std::string, 3> SheetEdits(TColourSheet sheet);
  // The RGB slice and strip, and the HSB plane and strip, of a picture area
  // of width x height; none when the area is too small to hold them.
  std::optional<TSheetPicture> DrawRgbPicture(int width, int height) const;
  std::optional<TSheetPicture> DrawHsbPicture(int width, int height);
  // Picks on a picture area of width x height: a press, a move with the
  // buttons held (left: whether the left one is), the release.
  void RgbImageMouseDown(int x, int y, int width, int height);
  void RgbImageMouseMove(int x, int y, bool left, int width, int height);
  void HsbImageMouseDown(int x, int y, int width, int height);
  void HsbImageMouseMove(int x, int y, bool left, int width, int height);
  void ImageMouseUp();

  // The sample grid over a client width: columns and rows, kept when they
  // already fit (a width of fewer than 11 pixels keeps the last layout).
  void LayOutGrid(int clientWidth);
  int GridColumns() const { return gridColumns_; }
  int GridRows() const { return gridRows_; }
  // The colour of a cell (white past the samples).
  std::uint32_t CellColour(int index) const;
  void SelectSampleCell(int index);
  void ResetColorSamples();

  // The edit (0..2) of the sheet left with text: the value is read,
  // clamped and applied; answers the text the edit then shows.
  std::string PalEditExit(TColourSheet sheet, int edit, const std::string& text);
  // Up (+1) or Down (-1) in an edit holding text.
  std::string PalEditStep(TColourSheet sheet, int edit, const std::string& text, int step);

  // ---- Eyedropper ----
  // Starts it; false when the screen cannot be read (reason says why).
  bool GetColorBtnClick(std::string& reason);
  // A move over a screen colour (already 0x00RRGGBB) while it is active.
  void SpoidMove(std::uint32_t screenColour);
  void SpoidMouseUp(bool leftButton);
  bool SpoidActive = false;

  // ---- Closing ----
  void OKBtnClick();
  // Hiding without OK (Cancel, Escape, the close box) restores the part.
  void FormHide();
  void FormShow();

  // ---- Part mode: targets ----
  const std::vector<TColorTarget>& Targets() const { return targets_; }
  static const char* TargetName(TColorTarget target);
  void SelectTarget(int index);
  void Tr0CheckBoxClick(bool ticked);
  bool Tr0Ticked();
  // "背景色を透明化": the board's background colour becomes transparency in
  // the page's picture; offered for that target alone.
  bool BackColourButtonEnabled() const;
  void BackColotToTrColorBtnClick();
  // The transparency slider: the mean alpha of the page's picture for the
  // page target, the part's opacity for the others.
  int TrValue() const;
  void TrTrackBarChange(int value);
  // The least opacity a visible pixel keeps (the board's floor pixel).
  static int MinVisibleAlpha;
  // The option box: "一色" (every pixel takes the picked hue; for a graph,
  // one colour for each series) or "継承" (a pen or bucket follows the
  // figure's own).
  void OneColorCBoxClick(bool ticked);
  const char* OptionCaption() const;
  bool OptionEnabled() const;
  bool OptionTicked() const;
  bool OneHue = false;

  std::int32_t Mode = 0;
  bool Dragging = false;
  std::int32_t CurrentColour = 0;
  std::int32_t OldColour = 0;
  std::uint32_t CurrentHsb = 0;
  std::int32_t* TargetVariable = nullptr;
  std::int32_t SampleIndex = 0;
  std::string Caption = "色 -";
  TColourSheet ActiveSheet = TColourSheet::Hsb;
  TDepthChannel RgbDepth = TDepthChannel::First;
  TDepthChannel HsbDepth = TDepthChannel::First;
  TColorTarget TargetCode = TColorTarget::None;
  int TargetIndex = -1;
  // -1 until a text colour was applied.
  std::int64_t TextColour = -1;
  bool OkPressed = false;
  TObjRef Part;

  // The sheet shown first by the next dialog.
  static TColourSheet RememberedSheet;

 private:
  void ApplyRgbPick(int x, int y, int width, int height, bool press);
  void ApplyHsbPick(int x, int y, int width, int height, bool press);
  // A press and a drag on either picture, picked through pick.
  using TPick = void (TColorEditDialogF::*)(int x, int y, int width, int height, bool press);
  void PickerMouseDown(TPick pick, int x, int y, int width, int height);
  void PickerMouseMove(TPick pick, int x, int y, bool left, int width, int height);
  TTextObjData* TextData() const;
  TTextBkColorData* Frame() const;
  void MarkPartChanged();
  void RestorePart();
  // The image part's picture of a page (an illustration's rendered raster,
  // whatever the page) and storing one back; none for other parts.
  std::unique_ptr<TImg> PartPicture(int page) const;
  void StorePartPicture(int page, TImg& picture);
  // The targets whose colour and slider are the image part's picture.
  bool IsPictureTarget() const {
    return TargetCode == TColorTarget::Page || TargetCode == TColorTarget::Illustration;
  }
  // OK on an illustration: it becomes an image part of one frame showing
  // its rendered raster.
  void ConvertIllustration();
  // The current page's picture recoloured from the colour at set-up; while
  // the pointer drags, only shown so (see PreviewRecolour).
  void RecolourPage(std::uint32_t from, std::uint32_t colour);
  // The image part whose page a drag previews; none for other parts.
  TImageObjData* PreviewTarget() const;
  // The end of a pick's drag: the previewed colour is stored.
  void EndPickerDrag();
  // OK on "部品": the other pages follow the current one.
  void RecolourOtherPages();

  // Tables and graphs, pens and buckets of figures (ColorDialogToolTargets.cpp).
  TTableObjData* TableData() const;
  void SetUpTable(TObj* part);
  std::int32_t TableColour() const;
  void SetTableColour(std::int32_t colour);
  bool TableTransparent() const;
  void SetTableTransparent(bool ticked);
  void SetUpFigure(TObj* figure);
  TPenObjData* PenData() const;
  TPaintObjData* BucketData() const;
  std::int32_t ToolColour() const;
  void SetToolColour(std::int32_t colour);
  bool ToolTransparent() const;
  void SetToolTransparent(bool ticked);
  void SetToolInherits(bool inherits);
  // The table, pen and bucket as they were; the pen and bucket made here go.
  void RestoreTools();
  bool IsTableTarget() const;
  bool IsToolTarget() const;

  std::vector<TColorTarget> targets_;
  int gridColumns_ = 0;
  int gridRows_ = 0;
  bool rgbOnStrip_ = false;
  bool hsbOnStrip_ = false;
  std::int32_t spoidStartColour_ = 0;
  // The text part as it was when the dialog opened.
  std::unique_ptr<TObj> partBefore_;
  std::string rtfBefore_;
  std::optional<TTextBkColorData> page0Before_;
  std::optional<TTextBkColorData> otherBefore_;
  bool frameCreated_ = false;
  bool restored_ = false;
  // The image part's picture of its current page at set-up, and its average.
  std::shared_ptr<const TImg> imageBefore_;
  std::uint32_t imageColourBefore_ = 0;
  std::uint32_t imageColour_ = 0;
  // The part's colour ("部品") at set-up and now.
  std::uint32_t partColourBefore_ = 0;
  std::uint32_t partColour_ = 0;
  int imagePage_ = 0;
  int meanAlphaBefore_ = 255;
  int meanAlpha_ = 255;
  // What "透明" shows for a picture target after its slider moved: ticked
  // exactly when the picture faded out whole. Until the target is read again
  // or the box is clicked; otherwise the box shows the Local flag.
  std::optional<bool> fadedOut_;
  // The table's settings and first display item at set-up.
  std::unique_ptr<TTableSettings> tableSettingsBefore_;
  std::unique_ptr<TTableDispItem> tableItemBefore_;
  // The figure's pen and bucket parts, whether this dialog made them, and
  // their stored records and Local flags at set-up.
  TObjRef pen_;
  TObjRef bucket_;
  bool penCreated_ = false;
  bool bucketCreated_ = false;
  std::vector<std::uint8_t> penBefore_;
  std::vector<std::uint8_t> bucketBefore_;
  std::uint8_t penLocalBefore_ = 0;
  std::uint8_t bucketLocalBefore_ = 0;
};

// Command 5 (and 4): the dialog on the menu's part.
void ShowColorDialog(TTmExeDM& engine);
