// The board menu as it opens: what is enabled, checked and captioned for the
// part it acts on, and one item per page of that part.
#include <algorithm>
#include <string>
#include <utility>

#include "board/ClipboardCommands.h"
#include "board/CopyMarker.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "script/CommandHandlers.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"

namespace {

using M = TMenuItemId;

bool IsCameraPart(const TObj* part) {
  return part->Kind == kKindExe && part->TypeData && part->TypeData->IsCameraDevice();
}

std::string TextEditCaption(const TObj* part, const TObj* board) {
  if (part != board) {
    if (part->Kind == kKindText || part->Kind == kKindControl) return "ﾃｷｽﾄ編集(&E)";
    if (part->Kind == kKindTable) return "表ｸﾞﾗﾌ編集(&E)";
    if (part->Kind == kKindSound) return "ｻｳﾝﾄﾞ編集(&E)";
    if (part->Kind == kKindRecord) return "記録編集(&E)";
    if (IsCameraPart(part)) return "ｶﾒﾗ設定(&E)";
  }
  return "ﾃｷｽﾄ作成・編集(&E)";
}

// The items that post a command for the main window to run, with it (what
// TTmExeDM::MenuItemClick posts for them).
constexpr std::pair<TMenuItemId, TCommandCode> kPostingItems[] = {
    {M::TmDialog, TCommandCode::ShowCommandDialog},  {M::PageDialog, TCommandCode::TogglePageList},
    {M::TextEdit, TCommandCode::ShowPartEditor},     {M::Cut, TCommandCode::CopyToClipboard},
    {M::Copy, TCommandCode::CopyToClipboard},        {M::Paste, TCommandCode::PasteFromClipboard},
    {M::Anim, TCommandCode::ShowAnimEditor},         {M::Save, TCommandCode::Save},
    {M::ColorEdit, TCommandCode::ShowColorDialog},   {M::ConnectorEdit, TCommandCode::EditConnector},
    {M::ResizeUsedRect, TCommandCode::ShowSizeDialog},
};

// The three fixed items and the separator stay; the page items follow.
constexpr std::size_t kFixedPageItems = 4;
// Menus hold at most four columns of pages, each as tall as a twentieth of
// the screen's height in items.
constexpr int kPageColumns = 4;
constexpr int kItemHeightDivisor = 20;

}  // namespace

bool TTmExeDM::ColourEditable(const TObj* part, const TObj* board, bool editor) {
  if (!part) return false;
  if (part == board) return editor;
  if (part->IsBitmapPart()) return true;
  switch (part->Kind) {
    case kKindFigure:
    case kKindControl:
    case kKindRecord:
    case kKindText:
    case kKindSound:
    case kKindMidi:
    case kKindTable:
    // The dialog turns an illustration into an image part to recolour it.
    case kKindIllustration: return true;
    default: return false;
  }
}

bool ClipboardHasPasteable() {
  // The formats pasting takes: file lists, links, pictures (our own copies
  // by their marker; metafiles arrive as images too) and texts.
  const auto pastable = [](const std::string& type) {
    return type.starts_with("text/plain") || type == "text/rtf" || type == "text/uri-list" ||
           type == "text/x-moz-url" || type.starts_with("image/") || type == kClipboardImageType ||
           type == kCopyMarkerType;
  };
  const std::vector<std::string> formats = CurrentDesktop().ClipboardFormats();
  return std::any_of(formats.begin(), formats.end(), pastable);
}

TObj* TTmExeDM::MenuTargetPart() const {
  TObj* selected = SelectedPart();
  if (selected && BoardPart && selected != BoardPart && BoardPart->Contains(selected)) return selected;
  return BoardPart;
}

void TTmExeDM::TmPopupMenuPopup() {
  TMenuItem& m = TmPopupMenu;
  const auto item = [&m](TMenuItemId id) -> TMenuItem& { return *FindMenuItem(m, id); };
  if (WindowState().RunTimeExe()) item(M::Save).Enabled = false;
  item(M::SimPause).Checked = RunControl().IsRunPaused();

  TObj* p = MenuTargetPart();
  if (!p) return;
  const bool board = p == BoardPart;
  for (TMenuItemId id : {M::Cut, M::Layer, M::TrRate, M::Rotate}) item(id).Enabled = !board;
  item(M::Mag).Enabled = true;
  item(M::TextEdit).Caption = TextEditCaption(p, BoardPart);

  item(M::ObjCalcOrRun).Checked = p->AnimRunning != 0;
  item(M::ToolBtn).Checked = ToolBarShown.ToolButtonsVisible;
  item(M::ObjInfo).Checked = WindowActions().PartInfoVisible();
  item(M::FindObj).Checked = WindowActions().FindWindowVisible();
  item(M::Grid).Checked = GridOn != 0;
  item(M::HintWin).Checked = WindowSettings().HintLevel() >= 1 && WindowSettings().HintLevel() <= 7;

  item(M::Paste).Enabled = ClipboardHasPasteable();
  item(M::Undo).Enabled = (SnapshotHeld.SnapshotValid & 1) != 0;
  item(M::ColorEdit).Enabled = ColourEditable(p, BoardPart, WindowState().EditorMode());
  // An item whose command the window cannot run yet shows so.
  for (const auto& [id, code] : kPostingItems)
    if (!CommandHasHandler(code))
      if (TMenuItem* posting = FindMenuItem(m, id)) posting->Enabled = false;

  // The page items.
  TMenuItem& pages = item(M::SelectPage);
  pages.Caption = board ? "ﾍﾟｰｼﾞ(&P)" : "部品のﾍﾟｰｼﾞ(&P)";
  const std::string ctrl = board ? "" : "Ctrl+";
  item(M::ZeroPage).Shortcut = ctrl + "Home";
  item(M::PrvPage).Shortcut = ctrl + "PageUp";
  item(M::NextPage).Shortcut = ctrl + "PageDown";
  if (pages.Children.size() > kFixedPageItems) pages.Children.resize(kFixedPageItems);
  // A screen too low for one item still lists one a column.
  const int c = std::max(1, CurrentDesktop().WorkArea().Height() / kItemHeightDivisor);
  const int limit = kPageColumns * c;
  const int count = p->PageCount();
  const std::string hint = "部品 " + p->Name + " のページ番号を設定します。";
  for (int i = 0; i < count && i < limit; ++i) {
    TMenuItem page;
    page.Id = M::Page;
    page.Name = "Page" + std::to_string(i) + "MItem";
    page.Tag = i;
    page.Caption = std::to_string(i) + "/" + std::to_string(count) + ": " + p->GetPageName(i);
    page.Hint = hint;
    if (i <= 9) page.Shortcut = "Ctrl+" + std::to_string(i);
    page.Checked = page.Default = i == p->CurPage;
    page.BarBreak = i % c == c - 1;
    pages.Children.push_back(std::move(page));
  }
}
