// A part dragged out of the main window: the desktop's drag offers it as a
// JPEG board file to any program and as an exchange file to another
// instance, each written only when a target asks for it; released over this
// window, the drag ends through the queue (command 13).

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/ExchangeFile.h"
#include "app/MainForRun.h"
#include "app/PartDragView.h"
#include "board/QuickKind.h"
#include "board/TmExeDM.h"
#include "documents/SaveNames.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "platform/ClockSource.h"
#include "platform/FamilyLink.h"
#include "platform/PlainFileName.h"
#include "script/RunSelection.h"

namespace {

namespace fs = std::filesystem;

// The data folder's folder of files to send, where dragged parts land.
constexpr const char* kMailFolder = "メール送信用";

// Writes each file once, when first asked; the exchange file goes with the
// offer, once no target can ask for it any more.
class TDragOffer final : public TPartDragOffer {
 public:
  TDragOffer(TMainForRunF& main, TObj* part) : Main(main), Part(part), JpegPath(main.DraggedJpegPath(part)) {}
  ~TDragOffer() override {
    std::error_code ec;
    if (!ExchangePath.empty()) fs::remove(ExchangePath, ec);
  }
  TDragOffer(const TDragOffer&) = delete;
  TDragOffer& operator=(const TDragOffer&) = delete;

  std::string BoardFile() override {
    if (!JpegAsked) {
      JpegAsked = true;
      JpegWritten = Main.WriteDraggedJpeg(Part.Get(), JpegPath);
    }
    return JpegWritten;
  }
  std::string BoardFileName() override { return JpegPath; }
  std::string ExchangeText() override {
    if (!ExchangeAsked) {
      ExchangeAsked = true;
      ExchangePath = Main.WriteDragExchange(Part.Get());
    }
    return ExchangePath.empty() ? std::string() : ExchangeDropText(OwnInstanceId(), ExchangePath);
  }

 private:
  TMainForRunF& Main;
  TObjRef Part;
  std::string JpegPath;
  std::string JpegWritten;
  std::string ExchangePath;
  bool JpegAsked = false;
  bool ExchangeAsked = false;
};

}  // namespace

std::string TMainForRunF::DraggedJpegPath(TObj* part) const {
  if (!part || DataFolder.empty()) return {};
  std::string name;
  if (part == part->Root) name = ChangeExtension(fs::path(DocumentPath).filename().string(), "");
  if (name.empty()) name = PlainFileName(part->Name);
  const std::tm now = LocalDateTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d_%02d%02d%02d.jpeg", now.tm_mon + 1, now.tm_mday, now.tm_hour,
                now.tm_min, now.tm_sec);
  return DataFolder + "/" + kMailFolder + "/" + name + stamp;
}

std::string TMainForRunF::WriteDraggedJpeg(TObj* part, const std::string& path) {
  if (!part || path.empty()) return {};
  std::unique_ptr<TObj> copy;
  if (part->Parent) {
    copy.reset(TObj::CreateCopy(nullptr, part, false, -1));
  } else {
    // The board goes as its current page, with its pen drawing.
    if (TmExeDM) TmExeDM->SaveCurrentDrawData();
    copy = part->ExtractPage(part->CurPage);
  }
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (!copy || ec) return {};
  return copy->SaveAsJpeg(path) == 0 ? path : std::string();
}

std::string TMainForRunF::WriteDragExchange(TObj* part) {
  if (!part || TempFolder.empty()) return {};
  const bool board = !part->Parent;
  if (board && TmExeDM) TmExeDM->SaveCurrentDrawData();
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, part, false, -1));
  if (!copy) return {};
  // The pen drawing of the page shown goes along as image parts.
  if (board) ConvertDrawDataToImages(part, copy.get(), part->CurPage);
  const std::string path = TempFolder + "/" + DragExchangeName(OwnInstanceId());
  return copy->SaveTreeAs(path, nullptr) == 0 ? path : std::string();
}

bool TMainForRunF::DragPartOut(TObj* part) {
  TObj* board = ShownBoard ? ShownBoard->Root : nullptr;
  if (!part || !board || (part != board && !board->Contains(part)) || !PartDrag) {
    DragSource = false;
    return false;
  }
  auto offer = std::make_shared<TDragOffer>(*this, part);
  if (offer->BoardFileName().empty()) {
    DragSource = false;
    return false;
  }
  DuringOleDrag = true;
  const TPartDragEnd end = PartDrag->RunPartDrag(std::move(offer));
  DuringOleDrag = false;
  if (end == TPartDragEnd::OwnWindow && DragSource) {
    // Placed from the queue, once the desktop's drag has returned.
    DragOutPart = part;
    PostCommand(nullptr, nullptr, TCommandCode::EndDragOut);
    return true;
  }
  // The board took the drag back while the button is held: it keeps the
  // pointer until the release.
  if (!DragSource && (ButtonsDown & 1)) PartDrag->KeepPointer();
  DragSource = false;
  DragOutPart = nullptr;
  return true;
}

void TMainForRunF::DragOutEnd() {
  if (!DragSource) return;
  TObj* part = DragOutPart.Get();
  TObj* board = ShownBoard ? ShownBoard->Root : nullptr;
  DragSource = false;
  DragOutPart = nullptr;
  DragReentered = false;
  // A part that left the board meanwhile is forgotten; the board itself
  // dropped on its own window stays as it is.
  if (!part || !board || part == board || !board->Contains(part)) return;
  SelectPart(part);
  if (TmExeDM) {
    const TIntPoint at = CursorInClient();
    TmExeDM->ShowQuickButtons(TQuickKind::Part, at.x, at.y);
  }
  WorkPending = true;
}
