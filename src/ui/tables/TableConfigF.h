#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/ObjRef.h"
#include "parts/table/TableRecords.h"
#include "ui/panels/Panel.h"
#include "ui/tables/DialogControls.h"

class TObj;
class TTableObjData;

// The five line groups of the frame and grid page, in their order.
enum class TGridLine { Frame, Axis, Horizontal, Vertical, Sub };
inline constexpr int kGridLineCount = 5;

// One axis of the scale pages.
struct TScaleControls {
  TTextControl Title;
  TNumberControl TitleSize;
  TTextControl Min, Max, Inc, Format;
  TChoiceControl Align;
  TNumberControl DispSPos, DispEPos, DispAxisPos;
  TCheckControl Inner, HideScale, HideLattice;
};

// The display-settings dialog ("表ｸﾞﾗﾌ設定 - "): the font, margins,
// background and lines of a table part and, one tab each, its display items,
// shown in a preview. Every change goes into the part's records at once; OK
// keeps them, anything else restores the records as they were shown.
class TTableConfigF : public TPanel {
 public:
  static constexpr int kPreviewWidth = 249;
  static constexpr int kPreviewHeight = 201;
  static constexpr const char* kStandardFont = "ＭＳ ゴシック";

  TTableConfigF();
  ~TTableConfigF() override;

  // "表示しない", "実線 -----------", ...: line types 0 to 5.
  static const std::vector<std::string>& LineTypeNames();

  // Set by the opener.
  TTableObjData* TableData = nullptr;
  std::string Caption;
  // The desktop's font families (names beginning with "@" left out, sorted),
  // given by the view before the dialog shows.
  std::vector<std::string> FontNames;

  TObjRef TargetPart;
  bool Loading = true;
  bool Updating = true;
  bool Shown = false;
  // Set by OK and Cancel: the view closes.
  bool CloseRequested = false;

  // ---- The settings pages ----
  TChoiceControl FontCBox;
  TNumberControl FontSizeEdit{"", 0, 999};
  TColourControl FontColor1CBox;
  TCheckControl BoldTextCBox{false, true, "太字"};
  TCheckControl ItalicTextCBox{false, true, "斜体"};
  std::array<TNumberControl, 4> OffEdits{};  // left, top, right, bottom
  TChoiceControl BkTypeCBox;
  TColourControl BkColor1CBox, BkColor2CBox;
  std::array<TChoiceControl, kGridLineCount> LineTypeCBoxes;
  std::array<TColourControl, kGridLineCount> LineColorCBoxes;
  std::array<TNumberControl, kGridLineCount> LineWidthEdits;
  TChoiceControl HSubLineCountCBox, VSubLineCountCBox;

  // ---- The item tabs and the item panel ----
  int TabCount = 0;
  int ActiveTab = -1;
  bool AddEnabled = true;
  // The display kind whose button is down (0 table ... 8 push buttons).
  int KindButton = 0;
  TChoiceControl ColSComboBox, ColEComboBox, ColNameComboBox, RowSComboBox, RowEComboBox, SelectComboBox;
  TChoiceControl BkWallTypeCBox;
  TColourControl BkWallColor1CBox, BkWallColor2CBox;
  std::string LabelLineType;
  TChoiceControl LineComboBox;
  TColourControl LineColorSCBox, LineColorECBox;
  TNumberControl LineWidthEdit{"", 1, 99};
  TChoiceControl ImageComboBox;
  TColourControl ImgColorSCBox, ImgColorECBox;
  TNumberControl ImageSizeEdit{"", 0, 200};
  TCheckControl ChangeColor1CheckBox{false, true, "ﾃﾞｰﾀごとに色変更"};
  TCheckControl ChangeColor2CheckBox{false, true, "系列ごとに色変更"};
  TCheckControl StackCheckBox{false, true, "重ねて表示"};
  TCheckControl HorzDispCheckBox{false, true, "横向きに表示"};
  TCheckControl InputEnable2CheckBox{false, true, "実行時にﾄﾞﾗｯｸﾞやｷｰで値を編集"};
  TScaleControls XScale, YScale;

  // ---- The preview ----
  // The part drawn into the preview's size; none before the first showing.
  std::unique_ptr<TImg> Preview;
  // Whether the last preview sampled nearest pixels (the part at its size
  // or enlarged) and its scale factor.
  bool PreviewNearest = false;
  double PreviewFactor = 1.0;

  // ---- Handlers ----
  // Runs the dialog, which its view shows (FormShow) and hides (FormHide);
  // afterwards the part is re-rendered and the board follows.
  int Execute();
  void FormShow();
  void FormHide();
  void OKBtnClick();
  void CancelBtnClick() { CloseRequested = true; }
  void DefaultBtnClick();
  void AddButtonClick();
  void DeleteButtonClick();
  void LeftBtnClick();
  void RightBtnClick();
  // A tab became active.
  void PageControlChange(int tab);
  // A display-kind button went down (kind 0 to 8).
  void DispTypeChange(int kind);
  // Every control's change: the controls into the records.
  void DataChange();
  // A colour chooser's entry was chosen: 0 to 7 their colour, 8 the colour
  // dialog; then DataChange.
  void ColorComboBoxChange(TColourControl& chooser, int entry);
  void UpdateControls();
  void UpdatePreview();
  TTableDispItem* CurrentItem();

 private:
  void FillLists();
  // The settings pages from the record and back.
  void ShowSettings();
  void WriteSettings();
  // The item panel from the current item and back (TableItemPanel.cpp).
  void FillItemLists();
  void ShowItem(TTableDispItem& item);
  void WriteItem(TTableDispItem& item);
  void SetKindCaptions(TDisplayKind kind);
  void SetKindEnabled(TDisplayKind kind);
  // The part's children's names after the fixed entries of a list.
  std::vector<std::string> WithChildNames(std::vector<std::string> fixed) const;

  // The entries the lists showed for the record: a stored name that names
  // no child any more is kept until the user picks another entry.
  int ShownFontIndex = -1;
  int ShownBackIndex = -1;
  int ShownWallIndex = -1;
  int ShownImageIndex = -1;
  TTableSettings SavedSettings;
  std::optional<std::vector<TTableDispItem>> SavedItems;
};

// The display-settings dialog over a table part, as the data editor and the
// edit panel open it.
void RunTableConfig(TObj* part);
