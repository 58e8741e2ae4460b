// The item panel of the display-settings dialog: the controls of the current
// display item, their lists, and the captions and enabled states that follow
// its display kind.

#include <algorithm>

#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "ui/tables/TableConfigF.h"

namespace {

constexpr int kTitleWidth = 64;
constexpr int kLimitWidth = 32;
constexpr int kNameWidth = 64;
// A full plot range narrowed to leave room for a shown scale.
constexpr std::int8_t kNarrowStart = 10;
constexpr std::int8_t kNarrowEnd = 90;

const std::vector<std::string>& OutOfRangeNames() {
  static const std::vector<std::string> list = {"表示しない", "最小未満を塗る", "最大超過を塗る", "範囲外を塗る"};
  return list;
}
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
  return kind == static_cast<int>(TDisplayKind::Table) || kind == static_cast<int>(TDisplayKind::CheckBox) ||
         kind == static_cast<int>(TDisplayKind::PushButton);
}

// Enabled for kinds 0 to 8: one character a kind, '1' on.
bool On(const char* kinds, int kind) { return kind >= 0 && kind <= kLastDisplayKind && kinds[kind] == '1'; }

// The index a stored number shows as: the first entry when it lies outside
// the list.
int ShownIndex(std::int64_t value, const TChoiceControl& list) {
  return value >= 0 && value < static_cast<std::int64_t>(list.Items.size()) ? static_cast<int>(value) : 0;
}

int Typed(const TNumberControl& edit) { return std::clamp(LeadingNumber(edit.Text), edit.Min, edit.Max); }

// The entry for a kind-and-name pair: the fixed entries by number, the rest
// by the name (the first entry when no child has it).
int NamedIndex(int type, const std::string& name, int fixed, const TChoiceControl& list) {
  if (type >= 0 && type < fixed) return type;
  const auto it = std::find(list.Items.begin() + std::min<std::ptrdiff_t>(fixed, static_cast<std::ptrdiff_t>(list.Items.size())), list.Items.end(), name);
  return it == list.Items.end() ? 0 : static_cast<int>(it - list.Items.begin());
}

void ShowScale(TScaleControls& c, const std::string& title, std::int8_t titleSize, const std::string& min,
               const std::string& max, const std::string& inc, const std::string& format, std::int8_t align,
               std::int8_t start, std::int8_t end, std::int8_t axis, std::uint8_t inner, std::uint8_t hideScale,
               std::uint8_t hideLattice) {
  c.Title.Text = title;
  c.TitleSize.Text = std::to_string(titleSize);
  c.Min.Text = min;
  c.Max.Text = max;
  c.Inc.Text = inc;
  c.Format.Text = format;
  c.Align.Index = align >= 0 && align < static_cast<int>(c.Align.Items.size()) ? align : -1;
  c.DispSPos.Text = std::to_string(start);
  c.DispEPos.Text = std::to_string(end);
  c.DispAxisPos.Text = std::to_string(axis);
  c.Inner.Checked = inner != 0;
  c.HideScale.Checked = hideScale != 0;
  c.HideLattice.Checked = hideLattice != 0;
}

}  // namespace

const std::vector<std::string>& TTableConfigF::LineTypeNames() {
  static const std::vector<std::string> list = {"表示しない",         "実線 -----------",   "破線 - - - - - - -",
                                                "点線 ・・・・・・・・・・・", "一点鎖線　-- ・ --", "二点鎖線　-- ・・ -"};
  return list;
}

void TTableConfigF::FillItemLists() {
  const int columns = std::clamp(TableData->ColCount, 0, 100);
  const int rows = std::clamp(TableData->RowCount, 0, 1000);
  ColSComboBox.Items.clear();
  ColEComboBox.Items = {"最後"};
  ColNameComboBox.Items = {"なし"};
  SelectComboBox.Items = {"なし"};
  for (int c = 0; c < columns; ++c) {
    const std::string name = "D" + std::to_string(c);
    ColSComboBox.Items.push_back(name);
    ColEComboBox.Items.push_back(name);
    ColNameComboBox.Items.push_back(name);
    SelectComboBox.Items.push_back(name + " > 0");
  }
  RowSComboBox.Items.clear();
  RowEComboBox.Items = {"最後"};
  for (int r = 0; r < rows; ++r) {
    RowSComboBox.Items.push_back(std::to_string(r));
    RowEComboBox.Items.push_back(std::to_string(r));
  }
  ImageComboBox.Items = WithChildNames({"表示しない (透明)", "指定色で塗る "});
  YScale.Align.Items = SideAligns();
  XScale.TitleSize = {"", 0, 99};
  // Title sizes and axis positions are signed bytes: held to what they store.
  YScale.TitleSize = {"", 0, 127};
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
  const bool cells = ShowsCells(k) || k < 0 || k > kLastDisplayKind;
  const bool time = kind == TDisplayKind::TimeChart;
  LabelLineType = cells ? "範囲外色" : "線の種類";
  LineComboBox.Items = cells ? OutOfRangeNames() : LineTypeNames();
  YScale.HideScale.Caption = cells ? "値を表示しない" : time ? "ﾃﾞｰﾀ名を表示しない" : "目盛りを表示しない";
  YScale.HideLattice.Caption = time ? "先頭行の値を使用" : "格子を表示しない";
  XScale.Align.Items = cells ? VerticalAligns() : SideAligns();
}

void TTableConfigF::SetKindEnabled(TDisplayKind kind) {
  const int k = static_cast<int>(kind);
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
  SetKindCaptions(kind);
  KindButton = item.disptype <= static_cast<std::uint32_t>(kLastDisplayKind) ? static_cast<int>(item.disptype) : -1;
  ColSComboBox.Index = ShownIndex(item.cols, ColSComboBox);
  ColEComboBox.Index = ShownIndex(item.cole, ColEComboBox);
  ColNameComboBox.Index = ShownIndex(item.colname, ColNameComboBox);
  RowSComboBox.Index = ShownIndex(item.rows, RowSComboBox);
  RowEComboBox.Index = ShownIndex(item.rowe, RowEComboBox);
  SelectComboBox.Index = ShownIndex(item.selectcol, SelectComboBox);
  BkWallTypeCBox.Index = NamedIndex(item.walltype, item.wallname, 6, BkWallTypeCBox);
  ShownWallIndex = BkWallTypeCBox.Index;
  BkWallColor1CBox.Show(item.wallcolor1);
  BkWallColor2CBox.Show(item.wallcolor2);
  // A type beyond the kind's list is the list's last, in the item too.
  const auto last = static_cast<std::int8_t>(LineComboBox.Items.size() - 1);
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
  ShowScale(XScale, item.xtitle, item.xtitlesize, item.xmin, item.xmax, item.xinc, item.xscalefmt, item.xscalealign,
            item.xdispspos, item.xdispepos, item.xdispaxispos, item.xinnerscale, item.xhidescale, item.xhidelattice);
  ShowScale(YScale, item.ytitle, item.ytitlesize, item.ymin, item.ymax, item.yinc, item.yscalefmt, item.yscalealign,
            item.ydispspos, item.ydispepos, item.ydispaxispos, item.yinnerscale, item.yhidescale, item.yhidelattice);
  SetKindEnabled(kind);
}

void TTableConfigF::WriteItem(TTableDispItem& item) {
  const auto range = [](TChoiceControl& first, TChoiceControl& last, std::int32_t& start, std::int32_t& end) {
    if (first.Index < 0) return;
    start = first.Index;
    // A last entry at or before the first becomes the first ("最後" stays).
    if (last.Index > 0 && last.Index <= first.Index) last.Index = std::min(first.Index + 1, static_cast<int>(last.Items.size()) - 1);
    if (last.Index >= 0) end = last.Index;
  };
  range(ColSComboBox, ColEComboBox, item.cols, item.cole);
  if (ColNameComboBox.Index >= 0) item.colname = ColNameComboBox.Index;
  range(RowSComboBox, RowEComboBox, item.rows, item.rowe);
  if (SelectComboBox.Index >= 0) item.selectcol = SelectComboBox.Index;
  if (BkWallTypeCBox.Index != ShownWallIndex && BkWallTypeCBox.Index >= 0 &&
      BkWallTypeCBox.Index < static_cast<int>(BkWallTypeCBox.Items.size())) {
    item.walltype = static_cast<std::int8_t>(std::min(BkWallTypeCBox.Index, 127));
    item.wallname = FitFieldText(BkWallTypeCBox.Items[static_cast<std::size_t>(BkWallTypeCBox.Index)], kNameWidth, TFieldText::SystemCodePage);
  }
  item.wallcolor1 = BkWallColor1CBox.Colour;
  item.wallcolor2 = BkWallColor2CBox.Colour;
  if (LineComboBox.Index >= 0) item.linetype = static_cast<std::int8_t>(LineComboBox.Index);
  item.linecolors = LineColorSCBox.Colour;
  item.linecolore = LineColorECBox.Colour;
  item.linewidth = Typed(LineWidthEdit);
  if (ImageComboBox.Index != ShownImageIndex && ImageComboBox.Index >= 0 &&
      ImageComboBox.Index < static_cast<int>(ImageComboBox.Items.size())) {
    item.imgtype = static_cast<std::int8_t>(std::min(ImageComboBox.Index, 127));
    item.imgname = FitFieldText(ImageComboBox.Items[static_cast<std::size_t>(ImageComboBox.Index)], kNameWidth, TFieldText::SystemCodePage);
  }
  item.imgcolors = ImgColorSCBox.Colour;
  item.imgcolore = ImgColorECBox.Colour;
  item.imgsize = Typed(ImageSizeEdit);
  item.changecolor1 = ChangeColor1CheckBox.Checked;
  item.changecolor2 = ChangeColor2CheckBox.Checked;
  item.stack = StackCheckBox.Checked;
  item.horzdisp = HorzDispCheckBox.Checked;
  item.inputenablemode = InputEnable2CheckBox.Checked ? 1 : 0;

  const auto text = [](const TTextControl& edit, int width) { return FitFieldText(edit.Text, width, TFieldText::SystemCodePage); };
  const auto byte = [](const TNumberControl& edit) { return static_cast<std::int8_t>(Typed(edit)); };
  item.xtitle = text(XScale.Title, kTitleWidth);
  item.xtitlesize = byte(XScale.TitleSize);
  item.xmin = text(XScale.Min, kLimitWidth);
  item.xmax = text(XScale.Max, kLimitWidth);
  item.xinc = text(XScale.Inc, kLimitWidth);
  item.xscalefmt = text(XScale.Format, kTitleWidth);
  if (XScale.Align.Index >= 0) item.xscalealign = static_cast<std::int8_t>(XScale.Align.Index);
  item.xdispspos = byte(XScale.DispSPos);
  item.xdispepos = byte(XScale.DispEPos);
  item.xdispaxispos = byte(XScale.DispAxisPos);
  item.xinnerscale = XScale.Inner.Checked;
  item.xhidescale = XScale.HideScale.Checked;
  item.xhidelattice = XScale.HideLattice.Checked;
  item.ytitle = text(YScale.Title, kTitleWidth);
  item.ytitlesize = byte(YScale.TitleSize);
  item.ymin = text(YScale.Min, kLimitWidth);
  item.ymax = text(YScale.Max, kLimitWidth);
  item.yinc = text(YScale.Inc, kLimitWidth);
  item.yscalefmt = text(YScale.Format, kTitleWidth);
  if (YScale.Align.Index >= 0) item.yscalealign = static_cast<std::int8_t>(YScale.Align.Index);
  item.ydispspos = byte(YScale.DispSPos);
  item.ydispepos = byte(YScale.DispEPos);
  item.ydispaxispos = byte(YScale.DispAxisPos);
  item.yinnerscale = YScale.Inner.Checked;
  item.yhidescale = YScale.HideScale.Checked;
  const int kind = static_cast<int>(item.disptype);
  const bool chart = kind <= kLastDisplayKind && !ShowsCells(kind) && item.Kind() != TDisplayKind::Pie;
  if ((item.xhidescale == 0 || item.yhidescale == 0) && chart) {
    if (item.xdispspos == 0 && item.xdispepos == 100) item.xdispspos = kNarrowStart, item.xdispepos = kNarrowEnd;
    if (item.ydispspos == 0 && item.ydispepos == 100) item.ydispspos = kNarrowStart, item.ydispepos = kNarrowEnd;
  }
  item.yhidelattice = YScale.HideLattice.Checked;
}
