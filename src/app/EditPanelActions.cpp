// The edit panel's choices on a part: immediate actions, or the placement
// code the part is inserted with; and offering an object in the panel.

#include <algorithm>

#include "app/CommandDispatcher.h"
#include "app/EditPanelActions.h"
#include "app/InsertOffer.h"
#include "app/LinkedEditing.h"
#include "app/MainForRun.h"
#include "app/PartPlacement.h"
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
  // These are the panel's choice numbers. A choice not listed reaches ApplyEditPanelAction's
  // default and passes the placement through.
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
// This is the same value that StampIntoBackgroundParts treats as the lowest background mode.
constexpr int kDragBackground = 6;
// Option word bit: a paste asks in the panel too.
constexpr std::uint32_t kAskOnPaste = 0x40;
// Hidden flag of a part's settings.
constexpr std::uint8_t kHiddenMark = 0x10;

// Tables switch their InputEnableMode attribute and keep mouse mode none. Other parts get the run
// mode for sound, MIDI, record and exe kinds and the page-stepping mode otherwise when input is
// on, and none when it is off. The parent mode is reset to 0 each time.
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

// Answers the first page with that name, or -1 when no page has it.
int PageNamed(TObj* part, const std::string& name) {
  for (int i = 0; i < part->PageCount(); ++i)
    if (part->GetPageName(i) == name) return i;
  return -1;
}

}  // namespace

TEditPanelActions::TEditPanelActions(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::InsertOrEditPart, [this](TEventData& item) {
    if (TTmExeDM* engine = Main.Engine()) engine->HideQuickButtons();
    TObj* part = item.Data.Part.Get() ? item.Data.Part.Get() : (Main.ShownBoard() ? Main.ShownBoard()->Root : nullptr);
    if (Main.InShownBoard(part)) {
      // Arguments below 4 choose the insert kind. Larger ones open the edit panel with the
      // argument minus 5, so 5 becomes 0.
      if (item.Argument.Number < 4)
        AskInsertObject(part, item.Argument.Number);
      else if (Main.Engine())
        RunEditPanel(*Main.Engine(), part, item.Argument.Number - 5);
    }
    TmExePanel3F().ClearChoice();
  });
}

// An answer of -1 means the action was done here and nothing is to be inserted. Any other answer
// is the placement to insert with. A placement of -1 stays -1, and a null part returns the
// placement before any action runs.
int TEditPanelActions::ApplyEditPanelAction(TObj* part, int action, int placement) {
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
      if (TTmExeDM* engine = Main.Engine()) engine->InsertPage(Main.ShownBoard(), false, true, false);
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
      // Only AutoZeroPage is flipped; the other three animation flags are passed on as they are.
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
      // The hidden bit is toggled between the before and after calls, and it is skipped if the
      // part vanished in the before call.
      if (CommToBLinkF) CommToBLinkF->BeforePartInfoChange(part, nullptr);
      if (!self) return -1;
      part->RunFlags ^= kHiddenMark;
      if (CommToBLinkF) CommToBLinkF->AfterPartInfoChange(part, nullptr);
      changed();
      return -1;
    case C::ToFront:
      // This acts on the offered part, not on the part argument.
      if (TObj* offered = Main.Offer().Part.Get()) offered->SetZOrder(-1, 99999, nullptr);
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
      // A target holding kMaxPageCount pages or more refuses the page-adding choices with a
      // message.
      if (TObj* target = Main.Offer().Target.Get(); target && target->PageCount() > kMaxPageCount - 1) {
        ShowInfoMessage(kPageLimitMessage);
        return -1;
      }
      return placement;
    default:
      return placement;
  }
}

void TEditPanelActions::DeleteOffered(int action) {
  TObj* part = Main.Offer().Part.Get();
  if (!part) return;
  TObj* board = Main.ShownBoard();
  constexpr int kRemoveFromPage = static_cast<int>(TPanelChoice::RemoveFromPage);
  constexpr int kDeleteTrPage = static_cast<int>(TPanelChoice::DeleteTrPage);
  // A single-page part, or the remove choice, takes the part off its page. For the board this
  // deletes the current page, and a parentless part that is not the board is left alone.
  if (action == kRemoveFromPage || part->PageCount() <= 1) {
    if (part == board) {
      if (TTmExeDM* engine = Main.Engine()) engine->DeleteCurrentPage();
    } else if (part->Parent) {
      if (SelectedPart() == part) SelectPart(nullptr);
      part->DeleteFromPage(-2, nullptr);
    }
    return;
  }
  if (part == board) {
    if (TTmExeDM* engine = Main.Engine()) engine->DeleteCurrentPage();
    return;
  }
  int page = part->CurPage;
  // For a multi-page part, the current page is deleted, or the page named TrPage when that choice
  // was made and such a page exists.
  if (action == kDeleteTrPage) {
    const int named = PageNamed(part, kTrPageName);
    if (named >= 0) page = named;
  }
  part->DeletePage(page, nullptr);
}

TIntPoint TEditPanelActions::CursorInClient() const {
  const TDesktopPoint cursor = CurrentDesktop().CursorPos();
  // Without a view the frame is all zero, and desktop coordinates are answered unchanged.
  const TRect frame = Main.View() ? Main.View()->Bounds() : TRect{};
  return {cursor.x - frame.left, cursor.y - frame.top};
}

void TEditPanelActions::AskInsertObject(TObj* part, int kind, bool paste, const TIntPoint* at) {
  TObj* board = Main.ShownBoard();
  if (!board) return;
  TInsertOffer& offer = Main.Offer();
  const TBoardViewport& v = Main.Viewport();
  offer.Part = part ? part : board;
  offer.Placement = 0;
  offer.Flags = 0;
  if (TTmExeDM* engine = Main.Engine()) engine->HideQuickButtons();
  // When there is no given point and kind is 0, the previous offer point is kept. Either way the
  // point is clamped into the client area.
  if (at) offer.Point = *at;
  else if (kind != 0) offer.Point = CursorInClient();
  offer.Point.x = std::clamp(offer.Point.x, 0, std::max(v.ClientW, 0));
  offer.Point.y = std::clamp(offer.Point.y, 0, std::max(v.ClientH, 0));
  // A point on a tool button is pushed at least one button size from the edges, using the size of
  // ButtonRects[1]. For example, with 32-pixel buttons x=5 becomes 32, and a client narrower than
  // two buttons pins x at 32.
  if (TTmExeDM* engine = Main.Engine(); engine && engine->ToolButtonAt(offer.Point.x, offer.Point.y) != ToolButtonCode::None) {
    const TRect& slot = Main.Engine()->ToolBar().ButtonRects[1];
    const int w = slot.right - slot.left, h = slot.bottom - slot.top;
    offer.Point.x = std::clamp(offer.Point.x, w, std::max(w, v.ClientW - w));
    offer.Point.y = std::clamp(offer.Point.y, h, std::max(h, v.ClientH - h));
  }
  TObj* selected = SelectedPart();
  offer.Target = kind == 0 && selected ? selected : board;
  // Every request shows the panel except a paste of kind 1, which shows it only when the option
  // bit is set.
  bool asking = !(kind == 1 && paste) || (Main.Engine() && (Main.Engine()->OptionFlags & kAskOnPaste));
  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  panel.Mode = 7;
  panel.SubMode = kind;
  panel.DropTarget = offer.Target;
  panel.DropSource = offer.Part;
  if (asking)
    panel.ShowModal();
  else
    panel.Choice = 0;
  offer.Placement = panel.Choice;
  offer.Flags = (panel.TransparentBackground ? kBackgroundColorToAlpha : 0) |
               (panel.TransparentOutside ? kBackgroundClearOutside : 0);
  const int choice = panel.Choice;
  const int code = ApplyEditPanelAction(offer.Part.Get(), choice, offer.Placement);
  // After an immediate action the part is selected again if the board still contains it, except
  // after the draw-to-front and remove choices.
  if (code == -1) {
    offer.Placement = -1;
    // A part drawn into the layer or taken off its page is not selected again.
    if (choice == static_cast<int>(TPanelChoice::DrawFrontAndDelete) ||
        choice == static_cast<int>(TPanelChoice::RemoveFromPage))
      return;
    if (TTmExeDM* engine = Main.Engine()) engine->SettingsChanged();
    if (offer.Part && board->Contains(offer.Part.Get())) SelectPart(offer.Part.Get());
    return;
  }
  if (code == PlacementNumber(TPlacement::EditInNewInstance)) {
    Main.LinkedEditing().OpenInNewInstance(offer.Part.Get(), "");
    return;
  }
  if (offer.Part) {
    TPartPlacement& placement = Main.Placement();
    placement.SetTransparencyOptions(offer.Flags);
    // Transparency options hold only for this insert and are reset to 0 right after.
    TObj* placed = placement.InsertObjects(offer.Part.Get(), offer.Target.Get(), code, offer.Point);
    placement.SetTransparencyOptions(0);
    if (Main.EditorMode()) {
      if (placed)
        SelectPart(placed);
      else if (offer.Target && offer.Target != board)
        SelectPart(offer.Target.Get());
    }
  }
  offer.Placement = -1;
  offer.Flags = 0;
  Main.SetPending();
  // Kinds other than 0 forget the offered part, while kind 0 clears the selection instead.
  if (kind != 0)
    offer.Part = nullptr;
  else
    SelectPart(nullptr);
}
