// Command 11: what was dropped (files, links, texts, a picture) is offered in
// the edit panel and put where the user chose.

#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/FileDrops.h"
#include "app/InsertOffer.h"
#include "app/MainForRun.h"
#include "app/OpenByKind.h"
#include "app/PageBackdrop.h"
#include "app/PartPlacement.h"
#include "app/ProgramArguments.h"
#include "app/SlideShowOverlay.h"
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
// ORed into the low four drag bits of a new part, so a dropped part gets the move mode on top of
// any low bits it already had.
constexpr int kDragMoveBit = 4;
constexpr char kLinkPrefix[] = "*1";
constexpr char kPictureItem[] = "*2";

// Any item holding a '*' anywhere counts as a link, text or picture item rather than a file path.
bool IsSpecial(const std::string& item) { return item.find('*') != std::string::npos; }

// The target of a shortcut file; none when it is no shortcut or unreadable.
std::string ShortcutTarget(const std::string& path) {
  // Only .lnk and .desktop files are read as shortcuts; every other path answers empty.
  const std::string ext = LowerExtensionOf(path);
  if (ext != ".lnk" && ext != ".desktop") return {};
  TShortcutFile shortcut;
  return ReadShortcutFile(shortcut, path) ? shortcut.Path : std::string();
}

}  // namespace

TFileDrops::TFileDrops(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  // A Number equal to the page list value drops on the page list; any other value is treated as
  // the main window.
  commands.Register(TCommandCode::DropAtPosition, [this](TEventData& item) {
    DropAtPosition(item.Data.Number == static_cast<std::int32_t>(TDropWindow::PageList) ? TDropWindow::PageList
                                                                                       : TDropWindow::Main,
                   false);
  });
  commands.Register(TCommandCode::OpenAndAddFiles, [this](TEventData&) { OpenFilesToAdd(); });
}

TFileDrops::~TFileDrops() = default;

std::unique_ptr<TObj> TFileDrops::PartFromSpecialItem(const std::string& item) {
  std::unique_ptr<TObj> part;
  // A "*1" item whose URL yields no part falls back to a launcher part for the URL. The title is
  // used when one is set, otherwise "Link".
  if (item.starts_with(kLinkPrefix)) {
    const std::string url = item.substr(2);
    part = PartFromUrl(url);
    if (!part) part = MakeLauncherPart(url, Title.empty() ? "Link" : Title, Title);
  } else if (item == kPictureItem && Picture) {
    part = std::make_unique<TObj>(nullptr, Title.empty() ? "Image" : Title, kKindImage, -1);
    TImg picture(*Picture);
    const std::int64_t count = std::int64_t{picture.Width} * picture.Height;
    // The picture copy is made fully opaque pixel by pixel before it becomes frame 0. Picture is
    // then released, so the "*2" item gives one part only.
    for (std::int64_t i = 0; i < count; ++i) picture.Pixels[i] |= 0xFF000000u;
    part->SetSize(picture.Width, picture.Height, nullptr);
    if (auto* data = part->GetTypeData<TImageObjData>()) data->SetFrameImage(0, &picture, nullptr);
    Picture.reset();
  } else {
    part = std::make_unique<TObj>(nullptr, "Text", kKindText, -1);
    // Any other special item becomes a text part without its first two characters. The min keeps
    // substr valid for items shorter than two.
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

// Plain items are scanned in order, and the first presentation or .tms file ends the scan. A
// presentation leaves Pending as it is and only posts the backdrop command, while a settings file
// clears Pending.
bool TFileDrops::DropSettingsOrPresentation() {
  for (const std::string& item : Pending) {
    if (item.empty() || IsSpecial(item)) continue;
    std::string path = item;
    if (std::string target = ShortcutTarget(path); !target.empty()) path = target;
    if (IsPowerPointFile(path)) {
      TObj* root = Main.ShownBoard();
      // The board moves to its last page first unless it is already there.
      if (root && root->CurPage != root->PageCount() - 1) root->SetPagePositionFrom(nullptr, -1, root->PageCount() - 1);
      Main.SlideShow().SetPendingPresentation(path);
      Main.Commands().PostCommand(nullptr, kFileBackdrop, TCommandCode::SetPageBackdrop);
      return true;
    }
    if (LowerExtensionOf(path) == ".tms") {
      if (TTmExeDM* engine = Main.Engine()) engine->LoadSettingsFile(path, true);
      Pending.clear();
      return true;
    }
  }
  return false;
}

void TFileDrops::DropAtPosition(TDropWindow window, bool ask) {
  TInsertOffer& offer = Main.Offer();
  TOpenByKind& opening = Main.Opening();
  // Parts dragged out of this program end through their own drop; a drop
  // here comes from outside.
  offer.Part = nullptr;
  TObj* root = Main.ShownBoard();
  if (Main.ListBoardMode() || !root) {
    Pending.clear();
    return;
  }
  if (DropSettingsOrPresentation()) return;

  // Placement -2 asks for the drop at the centre of the client area, for example (400,300) in an
  // 800x600 client, and always on the main window.
  if (offer.Placement == -2) {
    offer.Placement = 0;
    offer.Target = root;
    offer.Point = {Main.Viewport().ClientW / 2, Main.Viewport().ClientH / 2};
    window = TDropWindow::Main;
  } else {
    LocateDropPoint(window);
    offer.Placement = 0;
    offer.Flags = 0;
  }
  // Resetting Cursor makes the next LocateDropPoint fall back to the live cursor position.
  Cursor = {-1, -1};

  // n counts the non-empty items and is passed to every open call.
  const int n = static_cast<int>(
      std::count_if(Pending.begin(), Pending.end(), [](const std::string& s) { return !s.empty(); }));
  bool media = false;
  opening.DropPendingObject();
  const auto first = std::find_if(Pending.begin(), Pending.end(),
                                  [](const std::string& s) { return !s.empty(); });
  // Only the first non-empty item is opened here. An answer of 2 from OpenFileByType marks media,
  // which skips the panel and uses choice 0 with no transparency.
  if (first != Pending.end()) {
    if (!IsSpecial(*first))
      media = opening.OpenFileByType(*first, offer.Target.Get(), offer.Placement, offer.Point, true, n) == 2;
    else
      opening.SetPendingObject(PartFromSpecialItem(*first));
  }
  if (!opening.PendingObject()) {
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
  panel.DropTarget = offer.Target;
  panel.DropSource = opening.PendingObject();
  TObj* selected = SelectedPart();
  // The panel is shown when the caller asks, when the option bit is clear, or when the drop target
  // is the selected part.
  ask = ask || !(Main.Engine() && (Main.Engine()->OptionFlags & kAddDroppedWithoutPanel)) ||
        (selected && offer.Target.Get() == selected);
  if (media) {
    panel.TransparentBackground = panel.TransparentOutside = false;
    panel.Choice = 0;
  } else if (!ask) {
    panel.Choice = 0;
  } else {
    panel.ShowModal();
  }
  offer.Placement = panel.Choice;
  if (offer.Placement == PlacementNumber(TPlacement::ReplaceBoard)) {
    // The last file opens in a program of its own.
    const auto last = std::find_if(Pending.rbegin(), Pending.rend(),
                                   [](const std::string& s) { return !s.empty() && !IsSpecial(s); });
    // Only the last plain file is launched, through the program's own executable path, and
    // placement -1 makes the action call below answer -1, so nothing is inserted here.
    if (last != Pending.rend() && FileM) FileM->QueueFileLaunch(Main.Arguments().ExePath(), QuotedArgument(*last));
    offer.Placement = -1;
  }
  offer.Flags = (panel.TransparentBackground ? kBackgroundColorToAlpha : 0) |
               (panel.TransparentOutside ? kBackgroundClearOutside : 0);
  // With no part, ApplyEditPanelAction answers the placement unchanged unless it is -1.
  const int code = Main.EditPanel().ApplyEditPanelAction(nullptr, panel.Choice, offer.Placement);
  offer.Placement = code;
  if (code != -1) InsertDroppedItems(code, n);
  EndDrop();
}

void TFileDrops::InsertDroppedItems(int code, int n) {
  TInsertOffer& offer = Main.Offer();
  TOpenByKind& opening = Main.Opening();
  TObj* root = Main.ShownBoard();
  // Shortcut and presentation resolving happens for every placement except 0 and ReplaceImage.
  const bool resolves = code != 0 && code != PlacementNumber(TPlacement::ReplaceImage);
  bool firstDone = false;
  // The loop iterates over a copy of Pending.
  for (std::string item : std::vector<std::string>(Pending)) {
    if (item.empty()) continue;
    // A link, text or picture was made into the pending object already.
    if (IsSpecial(item) && (firstDone || !opening.PendingObject())) continue;
    if (resolves && !IsSpecial(item)) {
      if (std::string target = ShortcutTarget(item); !target.empty()) {
        opening.DropPendingObject();
        item = target;
      }
      if (IsPowerPointFile(item)) {
        opening.DropPendingObject();
        if (root && root->CurPage != root->PageCount() - 1)
          root->SetPagePositionFrom(nullptr, -1, root->PageCount() - 1);
        Main.SlideShow().SetPendingPresentation(item);
        Main.Backdrop().SetPageBackdrop(kFileBackdrop, false);
        break;
      }
    }
    // With SetAsBackground, every item after the first gets a new page of its own.
    if (firstDone && code == PlacementNumber(TPlacement::SetAsBackground) && Main.Engine()) Main.Engine()->InsertPage(nullptr, false, true, false);
    // The transparency options apply only during each open call and are reset to 0 after it.
    Main.Placement().SetTransparencyOptions(offer.Flags);
    opening.OpenFileByType(IsSpecial(item) ? std::string() : item, offer.Target ? offer.Target.Get() : root, code, offer.Point, false, n);
    Main.Placement().SetTransparencyOptions(0);
    firstDone = true;
    // ReplacePart and ReplaceImage take a single item.
    if (code == PlacementNumber(TPlacement::ReplacePart) || code == PlacementNumber(TPlacement::ReplaceImage))
      break;
  }
}

// Resets every piece of drop state, so the next drop starts empty whether this one was inserted,
// cancelled or refused.
void TFileDrops::EndDrop() {
  TInsertOffer& offer = Main.Offer();
  Main.Opening().DropPendingObject();
  Pending.clear();
  Picture.reset();
  Title.clear();
  offer.Placement = -1;
  offer.Flags = 0;
  Main.SetPending();
}
