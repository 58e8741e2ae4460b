// The table's settings by name: the 83 attribute names that statements,
// dialogs and the run-time handling set with a value written as text.

#include <algorithm>
#include <array>
#include <string_view>

#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"

namespace {

// A value text as the conversions take it: the number truncated to 32 bits,
// and the text itself.
struct TValue {
  // V is the value text parsed as a number and clamped to 32 bits in SetAttribute; the text
  // setters ignore it and use Text.
  std::int32_t V;
  // Text is a reference, so a TValue must not outlive the value string it was built from.
  const std::string& Text;
};

std::int32_t Int(const TValue& v) { return v.V; }
// The bits of V read as unsigned, so -1 gives 0xFFFFFFFF.
std::uint32_t Colour(const TValue& v) { return static_cast<std::uint32_t>(v.V); }
// The low 8 bits, so that 200 reads back as -56.
std::int8_t Byte(const TValue& v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v.V)); }
// Any nonzero number, negatives included, reads as 1.
std::uint8_t Flag(const TValue& v) { return v.V != 0 ? 1 : 0; }
// Negative counts and positions become 0.
std::int32_t LowZero(const TValue& v) { return std::max(v.V, 0); }
// The sum is taken in 64 bits so that INT32_MAX stays INT32_MAX instead of wrapping. For example,
// 0 becomes 1 and -1 becomes 0.
std::int32_t PlusOne(const TValue& v) { return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{v.V} + 1, INT32_MAX)); }
// For example, -5 gives -4 after the addition, then 0.
std::int32_t PlusOneLowZero(const TValue& v) { return std::max(PlusOne(v), 0); }
// A margin beyond 0..100 per cent would draw outside the part.
std::int32_t Margin(const TValue& v) { return std::clamp(v.V, 0, 100); }
// Texts are cut to fit under FitFieldText's rules: names, titles and formats to 64 by the UTF-8
// rule, axis limits and increments to 32 by the plain rule.
std::string Text64(const TValue& v) { return FitFieldText(v.Text, 64, TFieldText::Utf8); }
std::string Text32(const TValue& v) { return FitFieldText(v.Text, 32, TFieldText::Plain); }

// Size: the column or row count; Kind: the display kind of items, with its style.
enum class TTarget { Settings, Item, Size, Kind, None };

using TSettingsSetter = void (*)(TTableSettings&, const TValue&);
using TItemSetter = void (*)(TTableDispItem&, const TValue&);

// Settings entries carry a settings setter and Item entries an item setter. Size, Kind and None
// entries carry neither, and SetAttribute handles them by target and name.
struct TEntry {
  std::string_view Name;
  TTarget Target;
  TSettingsSetter Settings = nullptr;
  TItemSetter Item = nullptr;
};

constexpr TEntry S(std::string_view name, TSettingsSetter set) { return {name, TTarget::Settings, set, nullptr}; }
constexpr TEntry I(std::string_view name, TItemSetter set) { return {name, TTarget::Item, nullptr, set}; }
constexpr TEntry Z(std::string_view name) { return {name, TTarget::Size}; }

// Sorted in ascending byte order.
constexpr std::array<TEntry, 83> kNames = {{
    S("axislinecolor", [](TTableSettings& s, const TValue& v) { s.axislinecolor = Colour(v); }),
    S("axislinetype", [](TTableSettings& s, const TValue& v) { s.axislinetype = Byte(v); }),
    S("axislinewidth", [](TTableSettings& s, const TValue& v) { s.axislinewidth = Byte(v); }),
    S("backcolor1", [](TTableSettings& s, const TValue& v) { s.backcolor1 = Colour(v); }),
    S("backcolor2", [](TTableSettings& s, const TValue& v) { s.backcolor2 = Colour(v); }),
    S("backname", [](TTableSettings& s, const TValue& v) { s.backname = Text64(v); }),
    S("backtype", [](TTableSettings& s, const TValue& v) { s.backtype = Byte(v); }),
    S("bold", [](TTableSettings& s, const TValue& v) { s.bold = Flag(v); }),
    S("bottomoff", [](TTableSettings& s, const TValue& v) { s.bottomoff = Margin(v); }),
    I("changecolor1", [](TTableDispItem& d, const TValue& v) { d.changecolor1 = Flag(v); }),
    I("changecolor2", [](TTableDispItem& d, const TValue& v) { d.changecolor2 = Flag(v); }),
    Z("colcount"),
    I("cole", [](TTableDispItem& d, const TValue& v) { d.cole = PlusOneLowZero(v); }),
    I("colname", [](TTableDispItem& d, const TValue& v) { d.colname = PlusOne(v); }),
    I("cols", [](TTableDispItem& d, const TValue& v) { d.cols = LowZero(v); }),
    {"disptype", TTarget::Kind},
    S("fontcolor", [](TTableSettings& s, const TValue& v) { s.fontcolor = Colour(v); }),
    S("fontsize", [](TTableSettings& s, const TValue& v) { s.fontsize = static_cast<float>(Int(v)); }),
    S("framelinecolor", [](TTableSettings& s, const TValue& v) { s.framelinecolor = Colour(v); }),
    S("framelinetype", [](TTableSettings& s, const TValue& v) { s.framelinetype = Byte(v); }),
    S("framelinewidth", [](TTableSettings& s, const TValue& v) { s.framelinewidth = Byte(v); }),
    S("hlinecolor", [](TTableSettings& s, const TValue& v) { s.hlinecolor = Colour(v); }),
    S("hlinetype", [](TTableSettings& s, const TValue& v) { s.hlinetype = Byte(v); }),
    S("hlinewidth", [](TTableSettings& s, const TValue& v) { s.hlinewidth = Byte(v); }),
    I("horzdisp", [](TTableDispItem& d, const TValue& v) { d.horzdisp = Flag(v); }),
    S("hsublinecount", [](TTableSettings& s, const TValue& v) { s.hsublinecount = Byte(v); }),
    I("imgcolore", [](TTableDispItem& d, const TValue& v) { d.imgcolore = Colour(v); }),
    I("imgcolors", [](TTableDispItem& d, const TValue& v) { d.imgcolors = Colour(v); }),
    I("imgname", [](TTableDispItem& d, const TValue& v) { d.imgname = Text64(v); }),
    I("imgsize", [](TTableDispItem& d, const TValue& v) { d.imgsize = Int(v); }),
    I("imgtype", [](TTableDispItem& d, const TValue& v) { d.imgtype = Byte(v); }),
    I("inputenablemode", [](TTableDispItem& d, const TValue& v) { d.inputenablemode = Byte(v); }),
    S("italic", [](TTableSettings& s, const TValue& v) { s.italic = Flag(v); }),
    S("leftoff", [](TTableSettings& s, const TValue& v) { s.leftoff = Margin(v); }),
    I("linecolore", [](TTableDispItem& d, const TValue& v) { d.linecolore = Colour(v); }),
    I("linecolors", [](TTableDispItem& d, const TValue& v) { d.linecolors = Colour(v); }),
    I("linetype", [](TTableDispItem& d, const TValue& v) { d.linetype = Byte(v); }),
    I("linewidth", [](TTableDispItem& d, const TValue& v) { d.linewidth = Int(v); }),
    // Saves, re-renders and reports without changing a field.
    {"loadfilename\t", TTarget::None},
    S("rightoff", [](TTableSettings& s, const TValue& v) { s.rightoff = Margin(v); }),
    Z("rowcount"),
    I("rowe", [](TTableDispItem& d, const TValue& v) { d.rowe = PlusOneLowZero(v); }),
    I("rows", [](TTableDispItem& d, const TValue& v) { d.rows = LowZero(v); }),
    I("selectcol", [](TTableDispItem& d, const TValue& v) { d.selectcol = PlusOne(v); }),
    I("stack", [](TTableDispItem& d, const TValue& v) { d.stack = Flag(v); }),
    S("sublinecolor", [](TTableSettings& s, const TValue& v) { s.sublinecolor = Colour(v); }),
    S("sublinetype", [](TTableSettings& s, const TValue& v) { s.sublinetype = Byte(v); }),
    S("sublinewidth", [](TTableSettings& s, const TValue& v) { s.sublinewidth = Byte(v); }),
    S("topoff", [](TTableSettings& s, const TValue& v) { s.topoff = Margin(v); }),
    S("vlinecolor", [](TTableSettings& s, const TValue& v) { s.vlinecolor = Colour(v); }),
    S("vlinetype", [](TTableSettings& s, const TValue& v) { s.vlinetype = Byte(v); }),
    S("vlinewidth", [](TTableSettings& s, const TValue& v) { s.vlinewidth = Byte(v); }),
    S("vsublinecount", [](TTableSettings& s, const TValue& v) { s.vsublinecount = Byte(v); }),
    I("wallcolor1", [](TTableDispItem& d, const TValue& v) { d.wallcolor1 = Colour(v); }),
    I("wallcolor2", [](TTableDispItem& d, const TValue& v) { d.wallcolor2 = Colour(v); }),
    I("wallname", [](TTableDispItem& d, const TValue& v) { d.wallname = Text64(v); }),
    I("walltype", [](TTableDispItem& d, const TValue& v) { d.walltype = Byte(v); }),
    I("xdispaxispos", [](TTableDispItem& d, const TValue& v) { d.xdispaxispos = Byte(v); }),
    I("xdispepos", [](TTableDispItem& d, const TValue& v) { d.xdispepos = Byte(v); }),
    I("xdispspos", [](TTableDispItem& d, const TValue& v) { d.xdispspos = Byte(v); }),
    I("xhidelattice", [](TTableDispItem& d, const TValue& v) { d.xhidelattice = Flag(v); }),
    I("xhidescale", [](TTableDispItem& d, const TValue& v) { d.xhidescale = Flag(v); }),
    I("xinc", [](TTableDispItem& d, const TValue& v) { d.xinc = Text32(v); }),
    I("xinnerscale", [](TTableDispItem& d, const TValue& v) { d.xinnerscale = Flag(v); }),
    I("xmax", [](TTableDispItem& d, const TValue& v) { d.xmax = Text32(v); }),
    I("xmin", [](TTableDispItem& d, const TValue& v) { d.xmin = Text32(v); }),
    I("xscalealign", [](TTableDispItem& d, const TValue& v) { d.xscalealign = Byte(v); }),
    I("xscalefmt", [](TTableDispItem& d, const TValue& v) { d.xscalefmt = Text64(v); }),
    I("xtitle", [](TTableDispItem& d, const TValue& v) { d.xtitle = Text64(v); }),
    I("xtitlesize", [](TTableDispItem& d, const TValue& v) { d.xtitlesize = Byte(v); }),
    I("ydispaxispos", [](TTableDispItem& d, const TValue& v) { d.ydispaxispos = Byte(v); }),
    I("ydispepos", [](TTableDispItem& d, const TValue& v) { d.ydispepos = Byte(v); }),
    I("ydispspos", [](TTableDispItem& d, const TValue& v) { d.ydispspos = Byte(v); }),
    I("yhidelattice", [](TTableDispItem& d, const TValue& v) { d.yhidelattice = Flag(v); }),
    I("yhidescale", [](TTableDispItem& d, const TValue& v) { d.yhidescale = Flag(v); }),
    I("yinc", [](TTableDispItem& d, const TValue& v) { d.yinc = Text32(v); }),
    I("yinnerscale", [](TTableDispItem& d, const TValue& v) { d.yinnerscale = Flag(v); }),
    I("ymax", [](TTableDispItem& d, const TValue& v) { d.ymax = Text32(v); }),
    I("ymin", [](TTableDispItem& d, const TValue& v) { d.ymin = Text32(v); }),
    I("yscalealign", [](TTableDispItem& d, const TValue& v) { d.yscalealign = Byte(v); }),
    I("yscalefmt", [](TTableDispItem& d, const TValue& v) { d.yscalefmt = Text64(v); }),
    I("ytitle", [](TTableDispItem& d, const TValue& v) { d.ytitle = Text64(v); }),
    I("ytitlesize", [](TTableDispItem& d, const TValue& v) { d.ytitlesize = Byte(v); }),
}};

// Runs at compile time: each name must come strictly after the one before, so a duplicate name
// also fails the build.
constexpr bool Sorted() {
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (!(kNames[i - 1].Name < kNames[i].Name)) return false;
  return true;
}
static_assert(Sorted(), "the attribute names are looked up by binary search");

// Only ASCII capitals are lowered, without regard to locale; every other byte passes unchanged.
std::string Lowered(const std::string& name) {
  std::string lowered = name;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The style each display kind brings: line type, line colours, line width,
// marker kind, marker size (-1: by the row count) and the colour rules.
struct TKindStyle {
  std::int8_t LineType;
  std::uint32_t LineColorS;
  std::uint32_t LineColorE;
  std::int32_t LineWidth;
  std::int8_t ImgType;
  std::int32_t ImgSize;
  std::uint8_t ChangeColor1;
  std::uint8_t ChangeColor2;
};

// One row per display kind in kind order; SetDisplayKind copies the row into the item.
constexpr std::array<TKindStyle, kLastDisplayKind + 1> kKindStyles = {{
    {0, 0, 0, 2, 0, 4, 0, 0},         // table
    {1, 0, 0x0000FF, 4, 1, -1, 0, 1},  // line
    {1, 0, 0, 1, 1, 2, 0, 1},         // area
    {1, 0, 0, 1, 1, 2, 0, 1},         // bar
    {1, 0, 0, 1, 1, 2, 1, 0},         // pie
    {1, 0, 0, 4, 1, 1, 1, 0},         // XY bubble
    {1, 0, 0, 2, 0, 4, 0, 1},         // time chart
    {0, 0, 0, 2, 0, 4, 0, 0},         // check boxes
    {0, 0, 0, 2, 0, 4, 0, 0},         // push buttons
}};

}  // namespace

// The name is lowered and then binary-searched in the sorted table; the result is its index in
// kNames, or -1. After lowering the match must be exact, so "ColCount" finds colcount but "
// colcount" finds nothing.
int FindTableAttribute(const std::string& name) {
  const std::string lowered = Lowered(name);
  const auto it = std::lower_bound(kNames.begin(), kNames.end(), std::string_view(lowered),
                                   [](const TEntry& entry, std::string_view text) { return entry.Name < text; });
  return it != kNames.end() && it->Name == lowered ? static_cast<int>(it - kNames.begin()) : -1;
}

int TTableObjData::SetAttribute(const std::string& name, int item, const std::string& value, bool report) {
  const int index = FindTableAttribute(name);
  // An unknown name returns 0 without saving, reporting or marking anything.
  if (index < 0) return 0;
  const TEntry& entry = kNames[static_cast<std::size_t>(index)];
  // The value is parsed once and clamped; the text setters use the string itself.
  const TValue v{ClampToInt32(ParseNumberText(value)), value};
  // Checked after the steps that can reach other code (kind changes, Save); once the part is gone,
  // the count is returned and nothing further runs.
  const TObjRef self = Part;
  // The number of items touched, which is 1 for settings, sizes and the name that changes no
  // field.
  int result = 1;
  switch (entry.Target) {
    case TTarget::Settings: entry.Settings(Settings, v); break;
    case TTarget::Size:
      // Only one side changes; the other keeps its current count.
      if (entry.Name == "colcount")
        SetTableSize(v.V, RowCount, false);
      else
        SetTableSize(ColCount, v.V, false);
      break;
    case TTarget::Kind: {
      // Any other item number touches nothing.
      if (item >= static_cast<int>(DispItems.size())) return 0;
      // A negative item means every display item. For example, with 3 items and item -1, items 0,
      // 1 and 2 get the kind and 3 is returned.
      const std::size_t first = item < 0 ? 0 : static_cast<std::size_t>(item);
      const std::size_t end = item < 0 ? DispItems.size() : first + 1;
      for (std::size_t n = first; n < end && self; ++n) SetDisplayKind(n, v.V);
      // The count is of the items requested, even when the loop stopped because the part went
      // away.
      result = static_cast<int>(end - first);
      break;
    }
    case TTarget::Item:
      // Any other item number touches nothing.
      if (item >= static_cast<int>(DispItems.size())) return 0;
      // A negative item applies the setter to every item; with no items this returns 0 but still
      // saves and refreshes.
      if (item < 0) {
        for (TTableDispItem& d : DispItems) entry.Item(d, v);
        result = static_cast<int>(DispItems.size());
      } else {
        entry.Item(DispItems[static_cast<std::size_t>(item)], v);
      }
      break;
    case TTarget::None: break;
  }
  if (!self) return result;
  // Every recognised name, even one that changes nothing, saves, rederives the data, marks the
  // part changed and resets the offsets.
  Save(report);
  if (!self) return result;
  OnDataChanged(nullptr, 0);
  MarkPartChanged();
  ResetOffsets();
  return result;
}

std::optional<std::string> TTableObjData::GetAttribute(const std::string& name) {
  const std::string lowered = Lowered(name);
  // Only rowatmouse and colatmouse can be read, with case ignored; every other name gives no
  // value.
  if (lowered == "rowatmouse") return std::to_string(CellAtPointer(true));
  if (lowered == "colatmouse") return std::to_string(CellAtPointer(false));
  return std::nullopt;
}

std::int32_t TTableObjData::CellAtPointer(bool row) {
  // During a press, the press's item and cell stand. Otherwise the pointer is hit-tested as a
  // press would be, or the item is cleared when the pointer is not over the part.
  if (!Pressing) {
    // The item under the pointer now, found as a press would find it.
    double x = 0, y = 0;
    if (RunEngineHost().PointerCoordInPart(Part, x, y))
      HitTestInputItem(ClampToInt32(x), ClampToInt32(-y), true);
    else
      InputItem = -1;
  }
  // -1 when no input item is under the pointer; otherwise SelRow or SelCol as the hit test left
  // them.
  if (InputItem < 0) return -1;
  return row ? SelRow : SelCol;
}

void TTableObjData::SetDisplayKind(std::size_t n, std::int32_t kind) {
  const TObjRef self = Part;
  // Ending an open cell edit may run other code, so both the part and the item index are checked
  // again afterwards.
  EndCellEdit(true);
  if (!self || n >= DispItems.size()) return;
  // Kinds out of range are clamped, so -3 acts as 0 (table) and 99 acts as kLastDisplayKind.
  kind = std::clamp(kind, 0, kLastDisplayKind);
  const TKindStyle& style = kKindStyles[static_cast<std::size_t>(kind)];
  TTableDispItem& item = DispItems[n];
  item.disptype = static_cast<std::uint32_t>(kind);
  // Both scale-hiding flags are reset and every style field is replaced, so the item's earlier
  // line and marker settings are lost.
  item.xhidescale = item.yhidescale = 0;
  item.linetype = style.LineType;
  item.linecolors = style.LineColorS;
  item.linecolore = style.LineColorE;
  item.linewidth = style.LineWidth;
  item.imgtype = style.ImgType;
  // For example, the line kind (-1) gives 15 with one row and 10 otherwise.
  item.imgsize = style.ImgSize >= 0 ? style.ImgSize : RowCount == 1 ? 15 : 10;
  item.changecolor1 = style.ChangeColor1;
  item.changecolor2 = style.ChangeColor2;
  // The kind is read back through Kind() after disptype is set. The bar kind then sets the
  // inner-scale flag of the axis horzdisp selects (y when horizontal, x otherwise), and every
  // other kind clears it.
  const TDisplayKind k = item.Kind();
  // With a single column, line, area and bar kinds get changecolor1 set to 1, and a line also gets
  // both line colours 0.
  if (ColCount == 1 && (k == TDisplayKind::Line || k == TDisplayKind::Area || k == TDisplayKind::Bar)) {
    item.changecolor1 = 1;
    if (k == TDisplayKind::Line) item.linecolors = item.linecolore = 0;
  }
  (item.horzdisp ? item.yinnerscale : item.xinnerscale) = k == TDisplayKind::Bar ? 1 : 0;
}
