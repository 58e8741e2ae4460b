// Parts that another instance drops on this board: the drop names the
// sender's exchange file, which is taken only from the sender's own
// temporary folder under its exact name, and placed from the queue. A part
// dragged out of the main window: the desktop's drag offers it as a JPEG
// board file to any program and as an exchange file to another instance,
// each written only when a target asks for it; released over this window,
// the drag ends through the queue (command 13).

#include "app/PartExchange.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/ExchangeFile.h"
#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/WindowModes.h"
#include "app/PartDragView.h"
#include "app/PointerRouting.h"
#include "app/TempFolder.h"
#include "board/QuickKind.h"
#include "board/TmExeDM.h"
#include "documents/SaveNames.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "platform/ClockSource.h"
#include "platform/FamilyLink.h"
#include "platform/PlainFileName.h"
#include "script/RunSelection.h"
#include "ui/panels/OpenPanels.h"

std::string ExchangeDropText(std::uint32_t sender, const std::string& path) {
  return std::to_string(sender) + "\n" + path;
}

bool ReadExchangeDropText(const std::string& text, std::uint32_t& sender, std::string& path) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos || end == 0) return false;
  const char* first = text.data();
  const auto [at, error] = std::from_chars(first, first + end, sender);
  if (error != std::errc() || at != first + end) return false;
  path = text.substr(end + 1);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r' || path.back() == '\0')) path.pop_back();
  return !path.empty();
}

namespace {

namespace fs = std::filesystem;

// The data folder's folder of files to send, where dragged parts land.
constexpr const char* kMailFolder = "メール送信用";

// Writes each file once, when first asked; the exchange file goes with the
// offer, once no target can ask for it any more.
class TDragOffer final : public TPartDragOffer {
 public:
  TDragOffer(TPartExchange& exchange, TObj* part)
      : Exchange(exchange), Part(part), JpegPath(exchange.DraggedJpegPath(part)) {}
  ~TDragOffer() override {
    std::error_code ec;
    if (!ExchangePath.empty()) fs::remove(ExchangePath, ec);
  }
  TDragOffer(const TDragOffer&) = delete;
  TDragOffer& operator=(const TDragOffer&) = delete;

  std::string BoardFile() override {
    if (!JpegAsked) {
      JpegAsked = true;
      JpegWritten = Exchange.WriteDraggedJpeg(Part.Get(), JpegPath);
    }
    return JpegWritten;
  }
  std::string BoardFileName() override { return JpegPath; }
  std::string ExchangeText() override {
    if (!ExchangeAsked) {
      ExchangeAsked = true;
      ExchangePath = Exchange.WriteDragExchange(Part.Get());
    }
    return ExchangePath.empty() ? std::string() : ExchangeDropText(OwnInstanceId(), ExchangePath);
  }

 private:
  TPartExchange& Exchange;
  TObjRef Part;
  std::string JpegPath;
  std::string JpegWritten;
  std::string ExchangePath;
  bool JpegAsked = false;
  bool ExchangeAsked = false;
};

}  // namespace

TPartExchange::TPartExchange(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(TCommandCode::DropObjectFromPeer, [this](TEventData&) { DropObjectFromPeer(); });
  commands.Register(TCommandCode::EndDragOut, [this](TEventData&) {
    DragOutEnd();
    if (Main.View() && Main.View()->Borderless()) Main.WindowModes().CloseOtherForms();
  });
  commands.Register(TCommandCode::DragPartOut, [this](TEventData& item) {
    if (Main.InShownBoard(item.Argument.Part.Get())) DragPartOut(item.Argument.Part.Get());
  });
}

TPartExchange::~TPartExchange() = default;

bool TPartExchange::MayTakeDrop() const {
  return Main.BoardRoot() && TakesDrops && OpenPanelCount() == 0 && !Main.Commands().ExecutingCommands();
}

bool TPartExchange::TakeExchangeDrop(const std::string& exchange, TIntPoint) {
  std::uint32_t sender = 0;
  std::string path;
  // The own window's drags end through the drag itself.
  if (!ReadExchangeDropText(exchange, sender, path) || sender == OwnInstanceId()) return false;
  return TakePeerDrop(path, sender);
}

bool TPartExchange::TakePeerDrop(const std::string& path, std::uint32_t sender) {
  if (!MayTakeDrop() || !IsExchangeFileOf(path, sender, DragExchangeName(sender))) return false;
  std::unique_ptr<TObj> part = OpenExchangeFile(path);
  if (!part) return false;
  PeerPart = std::move(part);
  Main.Commands().PostCommand(nullptr, static_cast<std::int32_t>(OwnInstanceId()), TCommandCode::DropObjectFromPeer);
  return true;
}

void TPartExchange::DropObjectFromPeer() {
  const std::unique_ptr<TObj> part = std::move(PeerPart);
  if (!part || !Main.ShownBoard() || OpenPanelCount() > 0) return;
  if (Main.View()) Main.View()->Raise();
  // Offered like a pasted part, at the pointer; the insert places a copy.
  Main.EditPanel().AskInsertObject(part.get(), 1);
}


std::string TPartExchange::DraggedJpegPath(TObj* part) const {
  const std::string& data = Main.DataFolder();
  if (!part || data.empty()) return {};
  std::string name;
  if (part == part->Root) name = ChangeExtension(fs::path(Main.DocumentPath()).filename().string(), "");
  if (name.empty()) name = PlainFileName(part->Name);
  const std::tm now = LocalDateTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d_%02d%02d%02d.jpeg", now.tm_mon + 1, now.tm_mday, now.tm_hour,
                now.tm_min, now.tm_sec);
  return data + "/" + kMailFolder + "/" + name + stamp;
}

std::string TPartExchange::WriteDraggedJpeg(TObj* part, const std::string& path) {
  if (!part || path.empty()) return {};
  std::unique_ptr<TObj> copy;
  if (part->Parent) {
    copy.reset(TObj::CreateCopy(nullptr, part, false, -1));
  } else {
    // The board goes as its current page, with its pen drawing.
    if (TTmExeDM* engine = Main.Engine()) engine->SaveCurrentDrawData();
    copy = part->ExtractPage(part->CurPage);
  }
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (!copy || ec) return {};
  return copy->SaveAsJpeg(path) == 0 ? path : std::string();
}

std::string TPartExchange::WriteDragExchange(TObj* part) {
  const std::string& temp = Main.Temp().Path();
  if (!part || temp.empty()) return {};
  const bool board = !part->Parent;
  if (board && Main.Engine()) Main.Engine()->SaveCurrentDrawData();
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, part, false, -1));
  if (!copy) return {};
  // The pen drawing of the page shown goes along as image parts.
  if (board) ConvertDrawDataToImages(part, copy.get(), part->CurPage);
  const std::string path = temp + "/" + DragExchangeName(OwnInstanceId());
  return copy->SaveTreeAs(path, nullptr) == 0 ? path : std::string();
}

bool TPartExchange::DragPartOut(TObj* part) {
  TObj* board = Main.ShownBoard() ? Main.ShownBoard()->Root : nullptr;
  if (!part || !board || (part != board && !board->Contains(part)) || !Drag) {
    Source = false;
    return false;
  }
  auto offer = std::make_shared<TDragOffer>(*this, part);
  if (offer->BoardFileName().empty()) {
    Source = false;
    return false;
  }
  Running = true;
  const TPartDragEnd end = Drag->RunPartDrag(std::move(offer));
  Running = false;
  if (end == TPartDragEnd::OwnWindow && Source) {
    // Placed from the queue, once the desktop's drag has returned.
    OutPart = part;
    Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::EndDragOut);
    return true;
  }
  // The board took the drag back while the button is held: it keeps the
  // pointer until the release.
  if (!Source && (Main.Pointer().ButtonsDown() & 1)) Drag->KeepPointer();
  Source = false;
  OutPart = nullptr;
  return true;
}

void TPartExchange::DragOutEnd() {
  if (!Source) return;
  TObj* part = OutPart.Get();
  TObj* board = Main.ShownBoard() ? Main.ShownBoard()->Root : nullptr;
  Source = false;
  OutPart = nullptr;
  Reentered = false;
  // A part that left the board meanwhile is forgotten; the board itself
  // dropped on its own window stays as it is.
  if (!part || !board || part == board || !board->Contains(part)) return;
  SelectPart(part);
  if (Main.Engine()) {
    const TIntPoint at = Main.EditPanel().CursorInClient();
    Main.Engine()->ShowQuickButtons(TQuickKind::Part, at.x, at.y);
  }
  Main.SetPending();
}
