// Copy and paste on the board, with the main window as the engine's host:
// it keeps the clip object, takes pasted files and runs the insert dialog.


#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainForRun.h"
#include "board/ClipboardCommands.h"
#include "board/ClipboardHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "platform/FamilyLink.h"

namespace {

// Adapts the window to the engine's clipboard host: each copy or paste builds one on the stack, so
// it lives only for that call and refers to the window's own fields.
class TWindowClipboardHost final : public TClipboardHost {
 public:
  explicit TWindowClipboardHost(TMainForRunF& window) : window_(window) {}
  std::uint32_t InstanceId() const override { return OwnInstanceId(); }
  // Taking a new copy frees the clip object kept before it.
  void KeepClipObject(std::unique_ptr<TObj> copy) override { window_.ClipObject = std::move(copy); }
  TObj* PullObjectFromWindow(std::uint32_t instance) override { return window_.PullObjectFromWindow(instance); }
  // A null part never counts as the clip object.
  bool IsClipObject(const TObj* part) const override { return part && part == window_.ClipObject.get(); }
  // Pasted files go to the window's file list; the second flag is ignored here.
  void TakeDroppedFiles(const std::vector<std::string>& paths, bool) override { window_.PostFileList(paths); }
  void AskInsertPasted(TObj* part, bool fromMenu) override { window_.AskInsertObject(part, 1, fromMenu); }
  // Every change flag of the shown board is added and work is marked pending, so the next idle
  // pass repaints the whole page.
  void SetFullRepaint() override {
    if (TObj* board = window_.ShownBoard) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
    window_.WorkPending = true;
  }

 private:
  TMainForRunF& window_;
};

}  // namespace

void TMainForRunF::CopyToClipboard(TMenuItemId item) {
  if (!TmExeDM) return;
  // The copy starts a fresh undo step.
  if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
  TWindowClipboardHost host(*this);
  ::CopyToClipboard(*TmExeDM, item, host);
}

// Without an engine, a paste does nothing.
void TMainForRunF::PasteFromClipboard(bool fromMenu) {
  if (!TmExeDM) return;
  TWindowClipboardHost host(*this);
  ::PasteFromClipboard(*TmExeDM, fromMenu, host);
}
