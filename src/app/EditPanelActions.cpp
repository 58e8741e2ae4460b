// The edit panel's choices on a part: immediate actions, or the placement
// code the part is inserted with; and offering an object in the panel.

#include <algorithm>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/Placement.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/table/TableObjData.h"
#include "platform/Desktop.h"
#include "script/RunSelection.h"
#include "storage/ImgRawStream.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

// Choice codes of the panel acted on here.
enum class TPanelChoice : int {
  NewPage = 6,
  Movable = 18,
  Fixed = 19,
  InputOn = 24,
  InputOff = 25,
  ToggleAutoZeroPage = 30,
  Background = 31,
  ParentDrag = 33,
  ToggleHidden = 36,
  DrawFrontAndDelete = 102,
  DeleteOrDeletePage = 101,
  ToFront = 113,
  AddAsPage = 115,
  AddOnNewPage = 116,
  SamePage = 117,
  RemoveFromPage = 119,
  AddAllAsPages = 120,
  DeleteTrPage = 127,
  ClickRuns = 137,
  InputOnAgain = 138,
};

constexpr const char* kPageLimitMessage = "すでにページ数が1000以上のため追加出来ません。";
constexpr const char* kTrPageName = "TrPage";

// Mouse modes: none, a click steps the page, drags, runs the part; parent
// modes: none, the part drags its parent.
constexpr int kClickNone = 0;
constexpr int kClickPages = 1;
constexpr int kClickDrags = 2;
constexpr int kClickRuns = 3;
constexpr int kParentDrags = 9;
constexpr int kDragFixed = 0;
constexpr int kDragMove = 4;
constexpr int kDragBackground = 6;
// Option word bit: a paste asks in the panel too.
constexpr std::uint32_t kAskOnPaste = 0x40;
// Hidden flag of a part's settings.
constexpr std::uint8_t kHiddenMark = 0x10;

void SetInput(TObj* part, bool on) {
  TObjRef self = part;
  int mode = kClickNone;
  if (part->Kind == kKindTable) {
    if (auto* table = part->GetTypeData<TTableObjData>()) table->SetAttribute("InputEnableMode", -1, on ? "1" : "0", true);
  } else if (on) {
    const bool runs = part->Kind == kKindSound || part->Kind == kKindMidi || part->Kind == kKindRecord ||
                      part->Kind == kKindExe;
    mode = runs ? kClickRuns : kClickPages;
  }
  if (self) part->SetMouseMode(mode, nullptr);
  if (self) part->SetMouseParentMode(0, nullptr);
}

int PageNamed(TObj* part, const std::string& name) {
  for (int i = 0; i < part->PageCount(); ++i)
    if (part->GetPageName(i) == name) return i;
  return -1;
}

}  // namespace

int TMainForRunF::ApplyEditPanelAction(TObj* part, int action, int placement) {
  if (placement == -1) return -1;
  if (!part) return placement;
  TObjRef self = part;
  const auto changed = [&] {
    if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  };
  const auto select = [&] {
    if (self) SelectPart(part);
  };
  using C = TPanelChoice;
  switch (static_cast<C>(action)) {
    case C::NewPage:
      if (TmExeDM) TmExeDM->InsertPage(ShownBoard, false, true, false);
      return -1;
    case C::Movable:
    case C::Fixed:
    case C::Background:
      part->SetMouseDragMode(action == static_cast<int>(C::Movable) ? kDragMove
                             : action == static_cast<int>(C::Fixed) ? kDragFixed
                                                                     : kDragBackground,
                             nullptr);
      select();
      changed();
      return -1;
    case C::InputOn:
    case C::InputOnAgain:
    case C::InputOff:
      SetInput(part, action != static_cast<int>(C::InputOff));
      changed();
      return -1;
    case C::ToggleAutoZeroPage:
      part->SetAnimFlags(part->DispAnim != 0, part->AutoZeroPage == 0, part->LoopAnim != 0, part->StepAnim != 0,
                         nullptr);
      return -1;
    case C::ParentDrag:
      part->SetMouseMode(kClickNone, nullptr);
      if (self) part->SetMouseParentMode(kParentDrags, nullptr);
      return -1;
    case C::ClickRuns:
      part->SetMouseMode(kClickDrags, nullptr);
      if (self) part->SetMouseParentMode(0, nullptr);
      return -1;
    case C::ToggleHidden:
      if (CommToBLinkF) CommToBLinkF->BeforePartInfoChange(part, nullptr);
      if (!self) return -1;
      part->RunFlags ^= kHiddenMark;
      if (CommToBLinkF) CommToBLinkF->AfterPartInfoChange(part, nullptr);
      changed();
      return -1;
    case C::ToFront:
      if (DraggedPart) DraggedPart->SetZOrder(-1, 99999, nullptr);
      return -1;
    case C::DeleteOrDeletePage:
    case C::RemoveFromPage:
    case C::DeleteTrPage:
      DeleteOffered(action);
      return -1;
    case C::AddAsPage:
    case C::AddOnNewPage:
    case C::SamePage:
    case C::AddAllAsPages:
      if (DropTarget && DropTarget->PageCount() > kMaxPageCount - 1) {
        ShowInfoMessage(kPageLimitMessage);
        return -1;
      }
      return placement;
    default:
      return placement;
  }
}

void TMainForRunF::DeleteOffered(int action) {
  TObj* part = DraggedPart.Get();
  if (!part) return;
  TObj* board = ShownBoard;
  constexpr int kRemoveFromPage = static_cast<int>(TPanelChoice::RemoveFromPage);
  constexpr int kDeleteTrPage = static_cast<int>(TPanelChoice::DeleteTrPage);
  if (action == kRemoveFromPage || part->PageCount() <= 1) {
    if (part == board) {
      if (TmExeDM) TmExeDM->DeleteCurrentPage();
    } else if (part->Parent) {
      if (SelectedPart() == part) SelectPart(nullptr);
      part->DeleteFromPage(-2, nullptr);
    }
    return;
  }
  if (part == board) {
    if (TmExeDM) TmExeDM->DeleteCurrentPage();
    return;
  }
  int page = part->CurPage;
  if (action == kDeleteTrPage) {
    const int named = PageNamed(part, kTrPageName);
    if (named >= 0) page = named;
  }
  part->DeletePage(page, nullptr);
}

TIntPoint TMainForRunF::CursorInClient() const {
  const TDesktopPoint cursor = CurrentDesktop().CursorPos();
  const TRect frame = View ? View->Bounds() : TRect{};
  return {cursor.x - frame.left, cursor.y - frame.top};
}

void TMainForRunF::AskInsertObject(TObj* part, int kind, bool paste, const TIntPoint* at) {
  TObj* board = ShownBoard;
  if (!board) return;
  DraggedPart = part ? part : board;
  PlacementCode = 0;
  PanelFlags = 0;
  if (TmExeDM) TmExeDM->HideQuickButtons();
  if (at) DropPoint = *at;
  else if (kind != 0) DropPoint = CursorInClient();
  DropPoint.x = std::clamp(DropPoint.x, 0, std::max(Viewport.ClientW, 0));
  DropPoint.y = std::clamp(DropPoint.y, 0, std::max(Viewport.ClientH, 0));
  if (TmExeDM && TmExeDM->ToolButtonAt(DropPoint.x, DropPoint.y) != ToolButtonCode::None) {
    const TRect& slot = TmExeDM->ButtonRects[1];
    const int w = slot.right - slot.left, h = slot.bottom - slot.top;
    DropPoint.x = std::clamp(DropPoint.x, w, std::max(w, Viewport.ClientW - w));
    DropPoint.y = std::clamp(DropPoint.y, h, std::max(h, Viewport.ClientH - h));
  }
  TObj* selected = SelectedPart();
  DropTarget = kind == 0 && selected ? selected : board;
  bool asking = !(kind == 1 && paste) || (TmExeDM && (TmExeDM->OptionFlags & kAskOnPaste));
  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  panel.Mode = 7;
  panel.SubMode = kind;
  panel.DropTarget = DropTarget;
  panel.DropSource = DraggedPart;
  if (asking)
    panel.ShowModal();
  else
    panel.Choice = 0;
  PlacementCode = panel.Choice;
  PanelFlags = (panel.TransparentBackground ? kBackgroundColorToAlpha : 0) |
               (panel.TransparentOutside ? kBackgroundClearOutside : 0);
  const int choice = panel.Choice;
  const int code = ApplyEditPanelAction(DraggedPart.Get(), choice, PlacementCode);
  if (code == -1) {
    PlacementCode = -1;
    // A part drawn into the layer or taken off its page is not selected again.
    if (choice == static_cast<int>(TPanelChoice::DrawFrontAndDelete) ||
        choice == static_cast<int>(TPanelChoice::RemoveFromPage))
      return;
    if (TmExeDM) TmExeDM->SettingsChanged();
    if (DraggedPart && board->Contains(DraggedPart.Get())) SelectPart(DraggedPart.Get());
    return;
  }
  if (code == PlacementNumber(TPlacement::EditInNewInstance)) {
    OpenInNewInstance(DraggedPart.Get(), "");
    return;
  }
  if (DraggedPart) {
    TransparencyOptions = PanelFlags;
    TObj* placed = InsertObjects(DraggedPart.Get(), DropTarget.Get(), code, DropPoint);
    TransparencyOptions = 0;
    if (EditorMode) {
      if (placed)
        SelectPart(placed);
      else if (DropTarget && DropTarget != board)
        SelectPart(DropTarget.Get());
    }
  }
  PlacementCode = -1;
  PanelFlags = 0;
  WorkPending = true;
  if (kind != 0)
    DraggedPart = nullptr;
  else
    SelectPart(nullptr);
}

void TMainForRunF::MakePartTransparent(TObj* part) {
  TObjRef self = part;
  if (part->Kind != kKindImage && part->Kind != kKindImageCompressed) part->ConvertToType(kKindImage, nullptr);
  auto* image = self ? part->GetTypeData<TImageObjData>() : nullptr;
  if (!image) return;
  const TRect box = part->GetBoxRect();
  const int frames = image->FrameCount();
  for (int i = 0; i < frames && self; ++i) {
    TImg picture(box);
    if (!picture.HasPixels()) return;
    TVFile* pixels = image->GetFramePixels(i, true);
    if (!pixels) continue;
    ReadRawArea(picture, pixels, picture.Bounds);
    MakeBackgroundTransparent(picture, TransparencyOptions, kBoardPaperColour);
    image->SetFrameImage(i, &picture, nullptr);
  }
  if (!self) return;
  const TRect content = UniteRects(image->GetContentRect(), part->GetUnionBounds(part, 1, 1, true));
  if (content.right > content.left && content.bottom > content.top) part->SetBoundsRect(content, nullptr);
}
