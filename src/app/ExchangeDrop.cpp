// Parts that another instance drops on this board: the drop names the
// sender's exchange file, which is taken only from the sender's own
// temporary folder under its exact name, and placed from the queue.

#include <charconv>
#include <memory>
#include <string>

#include "app/ExchangeFile.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "model/Obj.h"
#include "platform/FamilyLink.h"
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

bool TMainForRunF::MayTakeDrop() const {
  return BoardRoot && AcceptDrops && OpenPanelCount() == 0 && !ExecutingCommands;
}

bool TMainForRunF::TakeExchangeDrop(const std::string& exchange, TIntPoint) {
  std::uint32_t sender = 0;
  std::string path;
  // The own window's drags end through the drag itself.
  if (!ReadExchangeDropText(exchange, sender, path) || sender == OwnInstanceId()) return false;
  return TakePeerDrop(path, sender);
}

bool TMainForRunF::TakePeerDrop(const std::string& path, std::uint32_t sender) {
  if (!MayTakeDrop() || !IsExchangeFileOf(path, sender, DragExchangeName(sender))) return false;
  std::unique_ptr<TObj> part = OpenExchangeFile(path);
  if (!part) return false;
  PeerDropPart = std::move(part);
  PostCommand(nullptr, static_cast<std::int32_t>(OwnInstanceId()), TCommandCode::DropObjectFromPeer);
  return true;
}

void TMainForRunF::DropObjectFromPeer() {
  const std::unique_ptr<TObj> part = std::move(PeerDropPart);
  if (!part || !ShownBoard || OpenPanelCount() > 0) return;
  if (View) View->Raise();
  // Offered like a pasted part, at the pointer; the insert places a copy.
  AskInsertObject(part.get(), 1);
}
