// Copy and paste on the board, with the main window as the engine's host:
// it keeps the clip object, takes pasted files and runs the insert dialog.

#include "app/BoardClipboard.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandDispatcher.h"
#include "app/EditPanelActions.h"
#include "app/FamilyMessages.h"
#include "app/FileDrops.h"
#include "app/MainForRun.h"
#include "board/ClipboardCommands.h"
#include "board/ClipboardHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "platform/FamilyLink.h"

namespace {

// Passes the board engine's clipboard callbacks on to the main window's features. It holds only a
// reference to the window, so each copy or paste builds one on the stack for the length of that
// call.
class TWindowClipboardHost final : public TClipboardHost {
 public:
  explicit TWindowClipboardHost(TMainForRunF& window) : window_(window) {}
  std::uint32_t InstanceId() const override { return OwnInstanceId(); }
  void KeepClipObject(std::unique_ptr<TObj> copy) override { window_.Clipboard().KeepClipObject(std::move(copy)); }
  TObj* PullObjectFromWindow(std::uint32_t instance) override {
    return window_.Family().PullObjectFromWindow(instance);
  }
  // A null part answers false even when no clip object is kept, so null never matches an empty
  // clipboard.
  bool IsClipObject(const TObj* part) const override { return part && part == window_.Clipboard().ClipObject(); }
  // The paths are posted to the drop list whatever the flag says.
  void TakeDroppedFiles(const std::vector<std::string>& paths, bool) override { window_.Drops().PostFileList(paths); }
  void AskInsertPasted(TObj* part, bool fromMenu) override { window_.EditPanel().AskInsertObject(part, 1, fromMenu); }
  // Marks every part of the shown board changed, then asks for a paint even when no board is
  // shown.
  void SetFullRepaint() override {
    if (TObj* board = window_.ShownBoard()) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
    window_.SetPending();
  }

 private:
  TMainForRunF& window_;
};

}  // namespace

TBoardClipboard::TBoardClipboard(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  // The command's number argument names the menu item that was chosen.
  commands.Register(TCommandCode::CopyToClipboard,
                    [this](TEventData& item) { CopyToClipboard(MenuItemFromNumber(item.Argument.Number)); });
  // A nonzero argument means the paste came from the menu.
  commands.Register(TCommandCode::PasteFromClipboard,
                    [this](TEventData& item) { PasteFromClipboard(item.Argument.Number != 0); });
}

TBoardClipboard::~TBoardClipboard() = default;

// The previous clip object, if any, is freed when the new copy replaces it.
void TBoardClipboard::KeepClipObject(std::unique_ptr<TObj> copy) { Clip = std::move(copy); }

void TBoardClipboard::DropClipObject() { Clip.reset(); }

void TBoardClipboard::CopyToClipboard(TMenuItemId item) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  // The copy begins a new undo step when the journal link exists.
  if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
  TWindowClipboardHost host(Main);
  ::CopyToClipboard(*engine, item, host);
}

void TBoardClipboard::PasteFromClipboard(bool fromMenu) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  TWindowClipboardHost host(Main);
  ::PasteFromClipboard(*engine, fromMenu, host);
}
