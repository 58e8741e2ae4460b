// The item panel of the display-settings dialog: the controls of the current
// display item, their lists, and the captions and enabled states that follow
// its display kind.

#include <algorithm>

#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "ui/tables/TableConfigF.h"

namespace {

// Field widths for FitFieldText in the system code page: titles and formats 64, minimum, maximum
// and increment 32, chosen list names 64.
constexpr int kTitleWidth = 64;
constexpr int kLimitWidth = 32;
constexpr int kNameWidth = 64;
// A full plot range narrowed to leave room for a shown scale.
constexpr std::int8_t kNarrowStart = 10;
constexpr std::int8_t kNarrowEnd = 90;

// Line list entries 0 to 3 for kinds that show cells: colouring values below the minimum, above
// the maximum or outside the range.
const std::vector<std::string>& OutOfRangeNames() {
  static const std::vector<std::string> list = {"表示しない", "最小未満を塗る", "最大超過を塗る", "範囲外を塗る"};
  return list;
}
// Scale alignments; the X scale takes the vertical ones for cell kinds.
const std::vector<std::string>& SideAligns() {
  static const std::vector<std::string> list = {"左詰め", "中央", "右詰め"};
  return list;
}
const std::vector<std::string>& VerticalAligns() {
  static const std::vector<std::string> list = {"上側", "中央", "下側"};
  return list;
}

// Kinds whose items show cells rather than a chart.
bool ShowsCells(int kind) {
  // Table, check box and push button items show cells.
  return kind == static_cast<int>(TDisplayKind::Table) || kind == static_cast<int>(TDisplayKind::CheckBox) ||
         kind == static_cast<int>(TDisplayKind::PushButton);
}

// Enabled for kinds 0 to 8: one character a kind, '1' on.
bool On(const char* kinds, int kind) { return kind >= 0 && kind <= kLastDisplayKind && kinds[kind] == '1'; }

// The index a stored number shows as: the first entry when it lies outside
// the list.
int ShownIndex(std::int64_t value, const TChoiceControl& list) {
  // For example, a stored column 5 in a list of 3 entries shows as entry 0.
  return value >= 0 && value < static_cast<std::int64_t>(list.Items.size()) ? static_cast<int>(value) : 0;
}

// The entry for a kind-and-name pair: the fixed entries by number, the rest
// by the name (the first entry when no child has it).
int NamedIndex(int type, const std::string& name, int fixed, const TChoiceControl& list) {
  // A type below fixed wins whatever the name; otherwise the name is searched from the first child
  // entry, so with 6 fixed wall entries, type 7 and a name no child has give entry 0.
  if (type >= 0 && type < fixed) return type;
  const auto it = std::find(list.Items.begin() + std::min<std::ptrdiff_t>(fixed, static_cast<std::ptrdiff_t>(list.Items.size())), list.Items.end(), name);
  return it == list.Items.end() ? 0 : static_cast<int>(it - list.Items.begin());
}

// The other way: the entry chosen as a type and the name it shows; both kept
// as they were while the entry shown is still chosen.
void TakeNamed(const TChoiceControl& list, int shown, std::int8_t& type, std::string& name) {
  // An unchanged choice leaves type and name as stored, so a name no child has any more survives;
  // a new choice stores its index, capped at 127, and its text fitted to width 64, fixed entries
  // included.
  if (list.Index == shown || list.Index < 0 || list.Index >= static_cast<int>(list.Items.size())) return;
  type = static_cast<std::int8_t>(std::min(list.Index, 127));
  name = FitFieldText(list.Items[static_cast<std::size_t>(list.Index)], kNameWidth, TFieldText::SystemCodePage);
}

// The fields of one axis of an item.
struct TScaleFields {
  // References into one item, valid only while that item lives; XFields and YFields bind the x and
  // y members in the same order.
  std::string& Title;
  std::int8_t& TitleSize;
  std::string& Min;
  std::string& Max;
  std::string& Inc;
  std::string& Format;
  std::int8_t& Align;
  std::int8_t& Start;
  std::int8_t& End;
  std::int8_t& Axis;
  std::uint8_t& Inner;
  std::uint8_t& HideScale;
  std::uint8_t& HideLattice;
};

TScaleFields XFields(TTableDispItem& i) {
  return {i.xtitle, i.xtitlesize, i.xmin, i.xmax, i.xinc, i.xscalefmt, i.xscalealign,
          i.xdispspos, i.xdispepos, i.xdispaxispos, i.xinnerscale, i.xhidescale, i.xhidelattice};
}

TScaleFields YFields(TTableDispItem& i) {
  return {i.ytitle, i.ytitlesize, i.ymin, i.ymax, i.yinc, i.yscalefmt, i.yscalealign,
          i.ydispspos, i.ydispepos, i.ydispaxispos, i.yinnerscale, i.yhidescale, i.yhidelattice};
}

void ShowScale(TScaleControls& c, const TScaleFields& f) {
  c.Title.Text = f.Title;
  // std::to_string takes signed bytes as int, so they show as numbers such as -50, not as
  // characters.
  c.TitleSize.Text = std::to_string(f.TitleSize);
  c.Min.Text = f.Min;
  c.Max.Text = f.Max;
  c.Inc.Text = f.Inc;
  c.Format.Text = f.Format;
  // An alignment outside the list shows no choice.
  c.Align.Index = f.Align >= 0 && f.Align < static_cast<int>(c.Align.Items.size()) ? f.Align : -1;
  c.DispSPos.Text = std::to_string(f.Start);
  c.DispEPos.Text = std::to_string(f.End);
  c.DispAxisPos.Text = std::to_string(f.Axis);
  c.Inner.Checked = f.Inner != 0;
  c.HideScale.Checked = f.HideScale != 0;
  c.HideLattice.Checked = f.HideLattice != 0;
}

void WriteScale(const TScaleControls& c, const TScaleFields& f) {
  const auto text = [](const TTextControl& edit, int width) {
    return FitFieldText(edit.Text, width, TFieldText::SystemCodePage);
  };
  // Numbers are cut to a signed byte; the ranges FillItemLists sets on these controls all lie
  // within one.
  const auto byte = [](const TNumberControl& edit) { return static_cast<std::int8_t>(TypedNumber(edit)); };
  f.Title = text(c.Title, kTitleWidth);
  f.TitleSize = byte(c.TitleSize);
  f.Min = text(c.Min, kLimitWidth);
  f.Max = text(c.Max, kLimitWidth);
  f.Inc = text(c.Inc, kLimitWidth);
  f.Format = text(c.Format, kTitleWidth);
  // With no alignment chosen, the stored one stays.
  if (c.Align.Index >= 0) f.Align = static_cast<std::int8_t>(c.Align.Index);
  f.Start = byte(c.DispSPos);
  f.End = byte(c.DispEPos);
  f.Axis = byte(c.DispAxisPos);
  // Check boxes store 1 or 0.
  f.Inner = c.Inner.Checked;
  f.HideScale = c.HideScale.Checked;
  f.HideLattice = c.HideLattice.Checked;
}

}  // namespace

// Entry i is line type i.
const std::vector<std::string>& TTableConfigF::LineTypeNames() {
  static const std::vector<std::string> list = {"表示しない",         "実線 -----------",   "破線 - - - - - - -",
                                                "点線 ・・・・・・・・・・・", "一点鎖線　-- ・ --", "二点鎖線　-- ・・ -"};
  return list;
}

void TTableConfigF::FillItemLists() {
  // Counts are held to the editor's limits, and a negative count gives empty lists.
  const int columns = std::clamp(TableData->ColCount, 0, 100);
  const int rows = std::clamp(TableData->RowCount, 0, 1000);
  ColSComboBox.Items.clear();
  ColEComboBox.Items = {"最後"};
  ColNameComboBox.Items = {"なし"};
  SelectComboBox.Items = {"なし"};
  // ColS has no fixed entry, so its entry c is column c; the end, name and select lists start with
  // a fixed entry, so column c is their entry c + 1. With 3 columns, ColE reads 最後, D0, D1, D2.
  for (int c = 0; c < columns; ++c) {
    const std::string name = "D" + std::to_string(c);
    ColSComboBox.Items.push_back(name);
    ColEComboBox.Items.push_back(name);
    ColNameComboBox.Items.push_back(name);
    SelectComboBox.Items.push_back(name + " > 0");
  }
  RowSComboBox.Items.clear();
  RowEComboBox.Items = {"最後"};
  // Rows are listed the same way, numbered from 0.
  for (int r = 0; r < rows; ++r) {
    RowSComboBox.Items.push_back(std::to_string(r));
    RowEComboBox.Items.push_back(std::to_string(r));
  }
  // Image entries 0 and 1 are fixed; the part's child names follow.
  ImageComboBox.Items = WithChildNames({"表示しない (透明)", "指定色で塗る "});
  // The Y alignment list is the same for every kind; SetKindCaptions sets the X list by kind.
  YScale.Align.Items = SideAligns();
  XScale.TitleSize = {"", 0, 99};
  // Title sizes and axis positions are signed bytes: held to what they store.
  YScale.TitleSize = {"", 0, 127};
  // These ranges are set again on every fill, and both scales share the start, end and axis
  // limits.
  for (TScaleControls* scale : {&XScale, &YScale}) {
    scale->DispSPos = {"", 0, 100};
    scale->DispEPos = {"", 0, 100};
    scale->DispAxisPos = {"", -50, 127};
    scale->Inner.Caption = "内側に設定";
  }
  XScale.HideScale.Caption = "目盛りを表示しない";
  XScale.HideLattice.Caption = "格子を表示しない";
}

void TTableConfigF::SetKindCaptions(TDisplayKind kind) {
  const int k = static_cast<int>(kind);
  // A kind outside 0 to the last kind is captioned as a cell kind.
  const bool cells = ShowsCells(k) || k < 0 || k > kLastDisplayKind;
  const bool time = kind == TDisplayKind::TimeChart;
  LabelLineType = cells ? "範囲外色" : "線の種類";
  // The line list has 4 entries for cell kinds and 6 for charts, and ShowItem's clamp depends on
  // that size.
  LineComboBox.Items = cells ? OutOfRangeNames() : LineTypeNames();
  // A time chart relabels both hide boxes of the Y scale.
  YScale.HideScale.Caption = cells ? "値を表示しない" : time ? "ﾃﾞｰﾀ名を表示しない" : "目盛りを表示しない";
  YScale.HideLattice.Caption = time ? "先頭行の値を使用" : "格子を表示しない";
  XScale.Align.Items = cells ? VerticalAligns() : SideAligns();
}

void TTableConfigF::SetKindEnabled(TDisplayKind kind) {
  const int k = static_cast<int>(kind);
  // Each string has one character per kind 0 to 8: column names, for example, are enabled only for
  // kinds 0 to 3; a kind outside that range disables them all.
  ColNameComboBox.Enabled = On("111100000", k);
  ChangeColor1CheckBox.Enabled = On("011111001", k);
  ChangeColor2CheckBox.Enabled = On("011110101", k);
  LineWidthEdit.Enabled = ImageSizeEdit.Enabled = On("011111101", k);
  LineColorECBox.Enabled = On("111101111", k);
  StackCheckBox.Enabled = HorzDispCheckBox.Enabled = On("011100000", k);
  XScale.Min.Enabled = XScale.Max.Enabled = On("011101000", k);
  XScale.Inc.Enabled = XScale.DispAxisPos.Enabled = On("011101100", k);
  YScale.Min.Enabled = YScale.Max.Enabled = On("111101111", k);
  YScale.Inc.Enabled = On("111101011", k);
  YScale.DispAxisPos.Enabled = On("011111100", k);
  XScale.Format.Enabled = On("011101111", k);
  XScale.Align.Enabled = YScale.Format.Enabled = YScale.Align.Enabled = On("111101111", k);
  XScale.Inner.Enabled = XScale.HideScale.Enabled = YScale.Inner.Enabled = On("011101101", k);
  XScale.HideLattice.Enabled = YScale.HideScale.Enabled = YScale.HideLattice.Enabled = On("111101111", k);
}

void TTableConfigF::ShowItem(TTableDispItem& item) {
  const TDisplayKind kind = item.Kind();
  // Captions come first because they set the line list whose size the line type is clamped to
  // below.
  SetKindCaptions(kind);
  // A display type beyond the last kind leaves no kind button down.
  KindButton = item.disptype <= static_cast<std::uint32_t>(kLastDisplayKind) ? static_cast<int>(item.disptype) : -1;
  ColSComboBox.Index = ShownIndex(item.cols, ColSComboBox);
  ColEComboBox.Index = ShownIndex(item.cole, ColEComboBox);
  ColNameComboBox.Index = ShownIndex(item.colname, ColNameComboBox);
  RowSComboBox.Index = ShownIndex(item.rows, RowSComboBox);
  RowEComboBox.Index = ShownIndex(item.rowe, RowEComboBox);
  SelectComboBox.Index = ShownIndex(item.selectcol, SelectComboBox);
  // The wall list has 6 fixed entries and the image list 2; the shown entries are remembered so
  // WriteItem can keep the name of a child that is gone.
  BkWallTypeCBox.Index = NamedIndex(item.walltype, item.wallname, 6, BkWallTypeCBox);
  ShownWallIndex = BkWallTypeCBox.Index;
  BkWallColor1CBox.Show(item.wallcolor1);
  BkWallColor2CBox.Show(item.wallcolor2);
  // A type beyond the kind's list is the list's last, in the item too.
  const auto last = static_cast<std::int8_t>(LineComboBox.Items.size() - 1);
  // A table item's type 5 becomes 3, its list having 4 entries; a negative type shows entry 0 but
  // stays stored.
  if (item.linetype > last) item.linetype = last;
  LineComboBox.Index = std::max<int>(item.linetype, 0);
  LineColorSCBox.Show(item.linecolors);
  LineColorECBox.Show(item.linecolore);
  LineWidthEdit.Text = std::to_string(item.linewidth);
  ImageComboBox.Index = NamedIndex(item.imgtype, item.imgname, 2, ImageComboBox);
  ShownImageIndex = ImageComboBox.Index;
  ImgColorSCBox.Show(item.imgcolors);
  ImgColorECBox.Show(item.imgcolore);
  ImageSizeEdit.Text = std::to_string(item.imgsize);
  ChangeColor1CheckBox.Checked = item.changecolor1 != 0;
  ChangeColor2CheckBox.Checked = item.changecolor2 != 0;
  StackCheckBox.Checked = item.stack != 0;
  HorzDispCheckBox.Checked = item.horzdisp != 0;
  InputEnable2CheckBox.Checked = item.inputenablemode != 0;
  ShowScale(XScale, XFields(item));
  ShowScale(YScale, YFields(item));
  // Enabled states are set last, after every value is shown.
  SetKindEnabled(kind);
}

void TTableConfigF::WriteItem(TTableDispItem& item) {
  const auto range = [](TChoiceControl& first, TChoiceControl& last, std::int32_t& start, std::int32_t& end) {
    // With no first entry chosen, start and end stay as stored.
    if (first.Index < 0) return;
    start = first.Index;
    // A last entry at or before the first becomes the first ("最後" stays).
    if (last.Index > 0 && last.Index <= first.Index) last.Index = std::min(first.Index + 1, static_cast<int>(last.Items.size()) - 1);
    // For example, first entry 3 (D3) with last entry 2 moves last to 4, which is D3 in the end
    // list; the cap keeps it inside the list.
    if (last.Index >= 0) end = last.Index;
  };
  range(ColSComboBox, ColEComboBox, item.cols, item.cole);
  if (ColNameComboBox.Index >= 0) item.colname = ColNameComboBox.Index;
  range(RowSComboBox, RowEComboBox, item.rows, item.rowe);
  if (SelectComboBox.Index >= 0) item.selectcol = SelectComboBox.Index;
  TakeNamed(BkWallTypeCBox, ShownWallIndex, item.walltype, item.wallname);
  item.wallcolor1 = BkWallColor1CBox.Colour;
  item.wallcolor2 = BkWallColor2CBox.Colour;
  // The line type changes only when its list has a choice.
  if (LineComboBox.Index >= 0) item.linetype = static_cast<std::int8_t>(LineComboBox.Index);
  item.linecolors = LineColorSCBox.Colour;
  item.linecolore = LineColorECBox.Colour;
  item.linewidth = TypedNumber(LineWidthEdit);
  TakeNamed(ImageComboBox, ShownImageIndex, item.imgtype, item.imgname);
  item.imgcolors = ImgColorSCBox.Colour;
  item.imgcolore = ImgColorECBox.Colour;
  item.imgsize = TypedNumber(ImageSizeEdit);
  item.changecolor1 = ChangeColor1CheckBox.Checked;
  item.changecolor2 = ChangeColor2CheckBox.Checked;
  item.stack = StackCheckBox.Checked;
  item.horzdisp = HorzDispCheckBox.Checked;
  item.inputenablemode = InputEnable2CheckBox.Checked ? 1 : 0;

  WriteScale(XScale, XFields(item));
  WriteScale(YScale, YFields(item));
  // A chart here is a kind in range that shows no cells and is not a pie.
  const int kind = static_cast<int>(item.disptype);
  const bool chart = kind <= kLastDisplayKind && !ShowsCells(kind) && item.Kind() != TDisplayKind::Pie;
  // When either scale is shown and a plot range is still the full 0 to 100, it is narrowed to 10
  // to 90; any other range is kept.
  if ((item.xhidescale == 0 || item.yhidescale == 0) && chart) {
    if (item.xdispspos == 0 && item.xdispepos == 100) item.xdispspos = kNarrowStart, item.xdispepos = kNarrowEnd;
    if (item.ydispspos == 0 && item.ydispepos == 100) item.ydispspos = kNarrowStart, item.ydispepos = kNarrowEnd;
  }
}
