/*
 * Edits a table part's settings and display items with a live preview, and puts them back unless
 * OK is pressed. FormShow copies Settings and DispItems and fills the lists. Each control change
 * goes through DataChange, which writes the controls into the data, then UpdateControls re-shows
 * them and redraws the preview. Loading and Updating stop handlers from writing back while the
 * controls are being filled. OKBtnClick drops the saved copy, so FormHide restores it only on the
 * other ways out. Execute runs the dialog modally, hides it if the view did not, and then
 * refreshes the data.
 */
#include "ui/tables/TableConfigF.h"

#include <algorithm>
#include <span>

#include "core/Rect.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "platform/FontAliases.h"
#include "platform/ModalResult.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/tables/TableParts.h"

namespace {

// The field width that font and background names are fitted to.
constexpr int kNameWidth = 64;
constexpr std::uint32_t kButtonFace = 0xFFF0F0F0u;

// The six fixed background entries, in backtype order 0 to 5; WithChildNames adds the part's child
// names after them.
const std::vector<std::string>& Backgrounds() {
  static const std::vector<std::string> list = {"表示しない （透明）", "１色で表示", "上からｸﾞﾗﾃﾞｰｼｮﾝ",
                                                "左からｸﾞﾗﾃﾞｰｼｮﾝ",  "左上からｸﾞﾗﾃﾞｰｼｮﾝ", "右上からｸﾞﾗﾃﾞｰｼｮﾝ"};
  return list;
}

int IndexOf(const std::vector<std::string>& items, const std::string& text) {
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace

TTableConfigF::TTableConfigF() {
  // Offsets range 0 to 100 and line widths 1 to 99; both sub-line count lists offer 0 to 9.
  for (TNumberControl& edit : OffEdits) edit = {"", 0, 100};
  for (TNumberControl& edit : LineWidthEdits) edit = {"", 1, 99};
  for (int i = 0; i < 10; ++i) {
    HSubLineCountCBox.Items.push_back(std::to_string(i));
    VSubLineCountCBox.Items.push_back(std::to_string(i));
  }
}

TTableConfigF::~TTableConfigF() = default;

// The fixed entries come first, so an index of 6 or more names a child of the part.
std::vector<std::string> TTableConfigF::WithChildNames(std::vector<std::string> fixed) const {
  if (TObj* part = TargetPart.Get())
    for (const TObj* child : part->Children) fixed.push_back(child->Name);
  return fixed;
}

int TTableConfigF::Execute() {
  // The view shows and hides the dialog (it gives the font list first).
  const int result = ShowModal();
  // FormHide puts the saved settings back unless OK already dropped them.
  if (Shown) FormHide();
  // Whatever the outcome, the data is told it changed and its offsets are reset.
  if (TableData && TargetPart) {
    TableData->OnDataChanged(nullptr, 0);
    TableData->ResetOffsets();
    LetBoardFollow();
  }
  return result;
}

void TTableConfigF::FormShow() {
  // Loading stays set until the lists are filled; with no TableData it stays set, and the handlers
  // then do nothing.
  Loading = true;
  Shown = true;
  if (!TableData) return;
  TargetPart = TableData->Part;
  // These copies are held until OK drops them or FormHide restores them.
  SavedSettings = TableData->Settings;
  SavedItems = TableData->DispItems;
  ActiveTab = TableData->DispItems.empty() ? -1 : 0;
  FillLists();
  Updating = false;
  Loading = false;
  UpdateControls();
}

void TTableConfigF::FillLists() {
  FontCBox.Items = FontNames;
  BkTypeCBox.Items = WithChildNames(Backgrounds());
  BkWallTypeCBox.Items = BkTypeCBox.Items;
  FillItemLists();
}

TTableDispItem* TTableConfigF::CurrentItem() {
  // Returns null with no data or with no item at ActiveTab.
  if (!TableData || ActiveTab < 0 || ActiveTab >= static_cast<int>(TableData->DispItems.size())) return nullptr;
  return &TableData->DispItems[static_cast<std::size_t>(ActiveTab)];
}

void TTableConfigF::UpdateControls() {
  if (Loading || !TableData) return;
  Updating = true;
  TabCount = static_cast<int>(TableData->DispItems.size());
  // ActiveTab is kept within the items, or -1 when there are none. After the last of three items
  // is deleted, tab 3 becomes 2.
  if (ActiveTab >= TabCount) ActiveTab = TabCount - 1;
  if (ActiveTab < 0 && TabCount > 0) ActiveTab = 0;
  // The stream holds at most this many items.
  AddEnabled = TabCount < kMaxDispItems;
  ShowSettings();
  if (TTableDispItem* item = CurrentItem()) ShowItem(*item);
  UpdatePreview();
  Updating = false;
}

void TTableConfigF::ShowSettings() {
  TTableSettings& s = TableData->Settings;
  // A board's font name stands for the installed family its alias names.
  const auto fontIndex = [&](const std::string& name) {
    const int exact = IndexOf(FontCBox.Items, name);
    return exact >= 0 ? exact : IndexOf(FontCBox.Items, ResolveFontAlias(name));
  };
  FontCBox.Index = fontIndex(s.fontname);
  // A name found neither as it is nor by its alias is replaced in the settings by kStandardFont,
  // so showing the settings can change them.
  if (FontCBox.Index < 0) {
    s.fontname = kStandardFont;
    FontCBox.Index = fontIndex(s.fontname);
  }
  // WriteSettings writes the font name only when the choice differs from this index.
  ShownFontIndex = FontCBox.Index;
  FontSizeEdit.Text = std::to_string(static_cast<int>(s.fontsize));
  FontColor1CBox.Show(s.fontcolor);
  BoldTextCBox.Checked = s.bold != 0;
  ItalicTextCBox.Checked = s.italic != 0;
  const std::array<std::int32_t, 4> offsets = {s.leftoff, s.topoff, s.rightoff, s.bottomoff};
  for (std::size_t i = 0; i < offsets.size(); ++i) OffEdits[i].Text = std::to_string(offsets[i]);
  // backtype 0 to 5 selects a fixed entry. Otherwise backname is looked up among all entries,
  // which include the child names, with entry 0 when it is not found.
  BkTypeCBox.Index = s.backtype >= 0 && s.backtype < 6 ? s.backtype : std::max(IndexOf(BkTypeCBox.Items, s.backname), 0);
  ShownBackIndex = BkTypeCBox.Index;
  BkColor1CBox.Show(s.backcolor1);
  BkColor2CBox.Show(s.backcolor2);
  const std::array<std::int8_t, kGridLineCount> types = {s.framelinetype, s.axislinetype, s.hlinetype, s.vlinetype,
                                                         s.sublinetype};
  const std::array<std::uint32_t, kGridLineCount> colours = {s.framelinecolor, s.axislinecolor, s.hlinecolor,
                                                             s.vlinecolor, s.sublinecolor};
  const std::array<std::int8_t, kGridLineCount> widths = {s.framelinewidth, s.axislinewidth, s.hlinewidth,
                                                          s.vlinewidth, s.sublinewidth};
  for (std::size_t i = 0; i < kGridLineCount; ++i) {
    LineTypeCBoxes[i].Items = LineTypeNames();
    // An unknown line type shows no selection, and WriteSettings then leaves that type unchanged.
    LineTypeCBoxes[i].Index = types[i] >= 0 && types[i] < static_cast<int>(LineTypeNames().size()) ? types[i] : -1;
    LineColorCBoxes[i].Show(colours[i]);
    LineWidthEdits[i].Text = std::to_string(widths[i]);
  }
  // A count outside 0 to 9 shows no selection and is left unchanged by WriteSettings.
  HSubLineCountCBox.Index = s.hsublinecount >= 0 && s.hsublinecount <= 9 ? s.hsublinecount : -1;
  VSubLineCountCBox.Index = s.vsublinecount >= 0 && s.vsublinecount <= 9 ? s.vsublinecount : -1;
}

void TTableConfigF::WriteSettings() {
  TTableSettings& s = TableData->Settings;
  if (FontCBox.Index != ShownFontIndex && FontCBox.Index >= 0 && FontCBox.Index < static_cast<int>(FontCBox.Items.size()))
    s.fontname = FitFieldText(FontCBox.Items[static_cast<std::size_t>(FontCBox.Index)], kNameWidth, TFieldText::SystemCodePage);
  // Typed numbers are held to their edit's range, so the value shown after UpdateControls can
  // differ from the text the user typed.
  s.fontsize = static_cast<float>(TypedNumber(FontSizeEdit));
  s.fontcolor = FontColor1CBox.Colour;
  s.bold = BoldTextCBox.Checked;
  s.italic = ItalicTextCBox.Checked;
  s.leftoff = TypedNumber(OffEdits[0]);
  s.topoff = TypedNumber(OffEdits[1]);
  s.rightoff = TypedNumber(OffEdits[2]);
  s.bottomoff = TypedNumber(OffEdits[3]);
  // A name that no longer names a child stays until the user picks another.
  if (BkTypeCBox.Index != ShownBackIndex && BkTypeCBox.Index >= 0 && BkTypeCBox.Index < static_cast<int>(BkTypeCBox.Items.size())) {
    // backtype is capped at 127 to fit its 8-bit field; picking a child stores the child's index
    // and its name.
    s.backtype = static_cast<std::int8_t>(std::min(BkTypeCBox.Index, 127));
    s.backname = FitFieldText(BkTypeCBox.Items[static_cast<std::size_t>(BkTypeCBox.Index)], kNameWidth, TFieldText::SystemCodePage);
  }
  s.backcolor1 = BkColor1CBox.Colour;
  s.backcolor2 = BkColor2CBox.Colour;
  std::array<std::int8_t*, kGridLineCount> types = {&s.framelinetype, &s.axislinetype, &s.hlinetype, &s.vlinetype,
                                                    &s.sublinetype};
  std::array<std::uint32_t*, kGridLineCount> colours = {&s.framelinecolor, &s.axislinecolor, &s.hlinecolor,
                                                        &s.vlinecolor, &s.sublinecolor};
  std::array<std::int8_t*, kGridLineCount> widths = {&s.framelinewidth, &s.axislinewidth, &s.hlinewidth,
                                                     &s.vlinewidth, &s.sublinewidth};
  for (std::size_t i = 0; i < kGridLineCount; ++i) {
    if (LineTypeCBoxes[i].Index >= 0) *types[i] = static_cast<std::int8_t>(LineTypeCBoxes[i].Index);
    *colours[i] = LineColorCBoxes[i].Colour;
    *widths[i] = static_cast<std::int8_t>(TypedNumber(LineWidthEdits[i]));
  }
  if (HSubLineCountCBox.Index >= 0) s.hsublinecount = static_cast<std::int8_t>(HSubLineCountCBox.Index);
  if (VSubLineCountCBox.Index >= 0) s.vsublinecount = static_cast<std::int8_t>(VSubLineCountCBox.Index);
  // Offsets are reset after every write so they follow the new settings.
  TableData->ResetOffsets();
}

void TTableConfigF::DataChange() {
  // Skipped while the controls are being filled, so the shown values are never written back
  // mid-fill.
  if (Loading || Updating || !Shown || !TableData) return;
  WriteSettings();
  if (TTableDispItem* item = CurrentItem()) WriteItem(*item);
  // Re-showing normalises the edits: an offset typed as 150 shows again as 100.
  UpdateControls();
}

void TTableConfigF::ColorComboBoxChange(TColourControl& chooser, int entry) {
  // Entries 0 to 7 set their pure colour. Entry 8 opens the colour dialog on the current colour.
  // Any other entry only triggers DataChange.
  if (entry >= 0 && entry < TColourControl::kOtherEntry) {
    chooser.Show(TColourControl::EntryColour(entry));
  } else if (entry == TColourControl::kOtherEntry) {
    auto colour = static_cast<std::int32_t>(chooser.Colour);
    TColorEditDialogF dialog;
    dialog.EditTargetColor(&colour, "表ｸﾞﾗﾌｶﾗｰ");
    dialog.ShowModal();
    chooser.Show(static_cast<std::uint32_t>(colour));
  }
  DataChange();
}

void TTableConfigF::PageControlChange(int tab) {
  if (tab < 0 || tab >= TabCount) return;
  ActiveTab = tab;
  UpdateControls();
}

void TTableConfigF::DispTypeChange(int kind) {
  if (Updating || Loading) return;
  TTableDispItem* item = CurrentItem();
  // Ignored while filling, with no item, for a kind outside 0 to kLastDisplayKind, or for the kind
  // the item already has.
  if (!item || kind < 0 || kind > kLastDisplayKind || static_cast<std::uint32_t>(kind) == item->disptype) return;
  TableData->SetDisplayKind(static_cast<std::size_t>(ActiveTab), kind);
  UpdateControls();
}

void TTableConfigF::AddButtonClick() {
  TTableDispItem* item = CurrentItem();
  // The copy is inserted after the current item. UpdateControls must run first so that TabCount
  // includes it before PageControlChange checks the new tab.
  if (!item || !AddEnabled || static_cast<int>(TableData->DispItems.size()) >= kMaxDispItems) return;
  const TTableDispItem copy = *item;
  TableData->DispItems.insert(TableData->DispItems.begin() + ActiveTab + 1, copy);
  UpdateControls();
  PageControlChange(ActiveTab + 1);
}

void TTableConfigF::DeleteButtonClick() {
  // At least one item always remains; UpdateControls then pulls ActiveTab back inside.
  if (!CurrentItem() || TableData->DispItems.size() < 2) return;
  TableData->DispItems.erase(TableData->DispItems.begin() + ActiveTab);
  UpdateControls();
}

void TTableConfigF::LeftBtnClick() {
  if (!CurrentItem() || ActiveTab == 0) return;
  // The tab follows the item it moved.
  std::swap(TableData->DispItems[static_cast<std::size_t>(ActiveTab)], TableData->DispItems[static_cast<std::size_t>(ActiveTab - 1)]);
  PageControlChange(ActiveTab - 1);
}

void TTableConfigF::RightBtnClick() {
  if (!CurrentItem() || ActiveTab + 1 >= static_cast<int>(TableData->DispItems.size())) return;
  // The tab follows the item it moved.
  std::swap(TableData->DispItems[static_cast<std::size_t>(ActiveTab)], TableData->DispItems[static_cast<std::size_t>(ActiveTab + 1)]);
  PageControlChange(ActiveTab + 1);
}

void TTableConfigF::DefaultBtnClick() {
  if (!TableData) return;
  // UpdateControls re-shows the settings after SetDefaults replaces them.
  TableData->SetDefaults();
  UpdateControls();
}

void TTableConfigF::UpdatePreview() {
  TObj* part = TargetPart.Get();
  if (!part || !TableData || part->Width <= 0 || part->Height <= 0) return;
  // PreviewFactor is the larger of the part's width and height ratios to the preview. At 1 or
  // below, sampling is Nearest; above it, Smooth.
  PreviewFactor = std::max(static_cast<double>(part->Width) / kPreviewWidth,
                           static_cast<double>(part->Height) / kPreviewHeight);
  PreviewNearest = PreviewFactor <= 1.0;
  TImg picture(CentredBox(part->Width, part->Height));
  auto shown = std::make_unique<TImg>(CentredBox(kPreviewWidth, kPreviewHeight), kButtonFace);
  // An early return keeps the previous Preview.
  if (!picture.HasPixels() || !shown->HasPixels()) return;
  try {
    TableData->RenderItems(picture);
  } catch (...) {
    // A drawing failure leaves the preview blank; the board reports it when
    // the part renders there.
  }
  // Busy is cleared after rendering, even when rendering threw.
  TableData->Busy = 0;
  const double transform[6] = {PreviewFactor, 0, 0, 0, PreviewFactor, 0};
  picture.DrawTransformedTo(*shown, shown->Bounds, std::span<const double, 6>(transform), 255, 0, 0,
                            PreviewNearest ? TSampling::Nearest : TSampling::Smooth);
  // Preview is replaced only once the picture has been drawn into it.
  Preview = std::move(shown);
}

void TTableConfigF::OKBtnClick() {
  // Dropping the saved copy makes FormHide keep the edits, and the change flags mark the whole
  // part changed.
  if (SavedItems) {
    SavedItems.reset();
    if (TObj* part = TargetPart.Get()) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  }
  CloseRequested = true;
}

void TTableConfigF::FormHide() {
  Shown = false;
  // The copies are still held only when the dialog closed without OK, so they are put back and the
  // part is marked changed.
  if (!SavedItems || !TableData) return;
  TableData->Settings = SavedSettings;
  TableData->DispItems = std::move(*SavedItems);
  SavedItems.reset();
  TableData->ResetOffsets();
  TableData->OnDataChanged(nullptr, 0);
  if (TObj* part = TargetPart.Get()) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

void RunTableConfig(TObj* part) {
  // Only parts of the table kind that have table data open the dialog.
  auto* table = part && part->Kind == kKindTable ? part->GetTypeData<TTableObjData>() : nullptr;
  if (!table) return;
  TTableConfigF dialog;
  dialog.TableData = table;
  dialog.Caption = "表ｸﾞﾗﾌ設定 - " + part->Name;
  dialog.Execute();
}
