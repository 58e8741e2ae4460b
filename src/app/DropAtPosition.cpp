// Command 11: what was dropped (files, links, texts, a picture) is offered in
// the edit panel and put where the user chose.

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainForRun.h"
#include "app/OpenFileKinds.h"
#include "app/Placement.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "parts/ExeLauncher.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "platform/ShortcutFile.h"
#include "script/Prog.h"
#include "script/RunSelection.h"
#include "storage/FileM.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

// The page background kind of a presentation file.
constexpr int kFileBackdrop = 2;
// Option word bit: files dragged in from outside are added without the panel.
constexpr std::uint16_t kAddDroppedWithoutPanel = 0x20;
constexpr int kDragMoveBit = 4;
constexpr char kLinkPrefix[] = "*1";
constexpr char kPictureItem[] = "*2";

bool IsSpecial(const std::string& item) { return item.find('*') != std::string::npos; }

// The target of a shortcut file; none when it is no shortcut or unreadable.
std::string ShortcutTarget(const std::string& path) {
  const std::string ext = LowerExtensionOf(path);
  if (ext != ".lnk" && ext != ".desktop") return {};
  TShortcutFile shortcut;
  return ReadShortcutFile(shortcut, path) ? shortcut.Path : std::string();
}

}  // namespace

std::unique_ptr<TObj> TMainForRunF::PartFromSpecialItem(const std::string& item) {
  std::unique_ptr<TObj> part;
  if (item.starts_with(kLinkPrefix)) {
    const std::string url = item.substr(2);
    part = PartFromUrl(url);
    if (!part) part = MakeLauncherPart(url, DropTitle.empty() ? "Link" : DropTitle, DropTitle);
  } else if (item == kPictureItem && DropPicture) {
    part = std::make_unique<TObj>(nullptr, DropTitle.empty() ? "Image" : DropTitle, kKindImage, -1);
    TImg picture(*DropPicture);
    const std::int64_t count = std::int64_t{picture.Width} * picture.Height;
    for (std::int64_t i = 0; i < count; ++i) picture.Pixels[i] |= 0xFF000000u;
    part->SetSize(picture.Width, picture.Height, nullptr);
    if (auto* data = part->GetTypeData<TImageObjData>()) data->SetFrameImage(0, &picture, nullptr);
    DropPicture.reset();
  } else {
    part = std::make_unique<TObj>(nullptr, "Text", kKindText, -1);
    part->SetText(item.substr(std::min<std::size_t>(2, item.size())));
  }
  if (!part) return nullptr;
  part->RunFlags |= kRunShown;
  if (ProgF) {
    ProgF->CompilePart(part.get(), true);
    ProgF->RecompileReferrers(part.get());
  }
  part->SetMouseDragMode((part->MouseFlags & 0x0F) | kDragMoveBit, nullptr);
  return part;
}

bool TMainForRunF::DropSettingsOrPresentation() {
  for (const std::string& item : PendingDropFiles) {
    if (item.empty() || IsSpecial(item)) continue;
    std::string path = item;
    if (std::string target = ShortcutTarget(path); !target.empty()) path = target;
    if (IsPowerPointFile(path)) {
      TObj* root = ShownBoard;
      if (root && root->CurPage != root->PageCount() - 1) root->SetPagePositionFrom(nullptr, -1, root->PageCount() - 1);
      PresentationFile = path;
      PostCommand(nullptr, kFileBackdrop, TCommandCode::SetPageBackdrop);
      return true;
    }
    if (LowerExtensionOf(path) == ".tms") {
      if (TmExeDM) TmExeDM->LoadSettingsFile(path, true);
      PendingDropFiles.clear();
      return true;
    }
  }
  return false;
}

void TMainForRunF::DropAtPosition(TDropWindow window, bool ask) {
  // Parts dragged out of this program end through their own drop; a drop
  // here comes from outside.
  DraggedPart = nullptr;
  TObj* root = ShownBoard;
  if (ListBoardMode || !root) {
    PendingDropFiles.clear();
    return;
  }
  if (DropSettingsOrPresentation()) return;

  if (PlacementCode == -2) {
    PlacementCode = 0;
    DropTarget = root;
    DropPoint = {Viewport.ClientW / 2, Viewport.ClientH / 2};
    window = TDropWindow::Main;
  } else {
    LocateDropPoint(window);
    PlacementCode = 0;
    PanelFlags = 0;
  }
  DropCursor = {-1, -1};

  const int n = static_cast<int>(
      std::count_if(PendingDropFiles.begin(), PendingDropFiles.end(), [](const std::string& s) { return !s.empty(); }));
  bool media = false;
  PendingObject.reset();
  const auto first = std::find_if(PendingDropFiles.begin(), PendingDropFiles.end(),
                                  [](const std::string& s) { return !s.empty(); });
  if (first != PendingDropFiles.end()) {
    if (!IsSpecial(*first))
      media = OpenFileByType(*first, DropTarget.Get(), PlacementCode, DropPoint, true, n) == 2;
    else
      PendingObject = PartFromSpecialItem(*first);
  }
  if (!PendingObject) {
    EndDrop();
    return;
  }
  if (window == TDropWindow::PageList) {
    DropOnPageList();
    EndDrop();
    return;
  }

  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  panel.Mode = 7;
  panel.SubMode = 0;
  panel.DropTarget = DropTarget;
  panel.DropSource = PendingObject.get();
  TObj* selected = SelectedPart();
  ask = ask || !(TmExeDM && (TmExeDM->OptionFlags & kAddDroppedWithoutPanel)) ||
        (selected && DropTarget.Get() == selected);
  if (media) {
    panel.TransparentBackground = panel.TransparentOutside = false;
    panel.Choice = 0;
  } else if (!ask) {
    panel.Choice = 0;
  } else {
    panel.ShowModal();
  }
  PlacementCode = panel.Choice;
  if (PlacementCode == PlacementNumber(TPlacement::ReplaceBoard)) {
    // The last file opens in a program of its own.
    const auto last = std::find_if(PendingDropFiles.rbegin(), PendingDropFiles.rend(),
                                   [](const std::string& s) { return !s.empty() && !IsSpecial(s); });
    if (last != PendingDropFiles.rend() && FileM) FileM->QueueFileLaunch(ExePath, QuotedArgument(*last));
    PlacementCode = -1;
  }
  PanelFlags = (panel.TransparentBackground ? kBackgroundColorToAlpha : 0) |
               (panel.TransparentOutside ? kBackgroundClearOutside : 0);
  const int code = ApplyEditPanelAction(nullptr, panel.Choice, PlacementCode);
  PlacementCode = code;
  if (code != -1) InsertDroppedItems(code, n);
  EndDrop();
}

void TMainForRunF::InsertDroppedItems(int code, int n) {
  TObj* root = ShownBoard;
  const bool resolves = code != 0 && code != PlacementNumber(TPlacement::ReplaceImage);
  bool firstDone = false;
  for (std::string item : std::vector<std::string>(PendingDropFiles)) {
    if (item.empty()) continue;
    // A link, text or picture was made into the pending object already.
    if (IsSpecial(item) && (firstDone || !PendingObject)) continue;
    if (resolves && !IsSpecial(item)) {
      if (std::string target = ShortcutTarget(item); !target.empty()) {
        PendingObject.reset();
        item = target;
      }
      if (IsPowerPointFile(item)) {
        PendingObject.reset();
        if (root && root->CurPage != root->PageCount() - 1)
          root->SetPagePositionFrom(nullptr, -1, root->PageCount() - 1);
        PresentationFile = item;
        SetPageBackdrop(kFileBackdrop, false);
        break;
      }
    }
    if (firstDone && code == PlacementNumber(TPlacement::SetAsBackground) && TmExeDM) TmExeDM->InsertPage(nullptr, false, true, false);
    TransparencyOptions = PanelFlags;
    OpenFileByType(IsSpecial(item) ? std::string() : item, DropTarget ? DropTarget.Get() : root, code, DropPoint, false, n);
    TransparencyOptions = 0;
    firstDone = true;
    if (code == PlacementNumber(TPlacement::ReplacePart) || code == PlacementNumber(TPlacement::ReplaceImage))
      break;
  }
}

void TMainForRunF::EndDrop() {
  PendingObject.reset();
  PendingDropFiles.clear();
  DropPicture.reset();
  DropTitle.clear();
  PlacementCode = -1;
  PanelFlags = 0;
  WorkPending = true;
}
