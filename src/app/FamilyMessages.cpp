#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "ui/panels/OpenPanels.h"

namespace {

// FromFamily's first integer.
enum class TFamilyQuery : std::uint32_t { Status = 1, StopRun = 0x707, KeepText = 0x710 };
// MinimizeApp's first integer.
enum class TMinimizeAsk : std::uint32_t { Ping = 0, Minimize = 1 };

// Whether path is exactly the exchange file named for us inside the
// temporary folder of the asking instance: any other path would let a local
// process make us write over a file of its choosing.
bool IsExchangeFileFor(const std::string& path, std::uint32_t asker) {
  const std::string folder = FamilyTempFolder(asker);
  if (folder.empty() || path.empty()) return false;
  const std::filesystem::path given(path);
  if (!given.is_absolute()) return false;
  for (const auto& part : given)
    if (part == "..") return false;
  std::error_code ec;
  const std::filesystem::path folderReal = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  const std::filesystem::path parentReal = std::filesystem::canonical(given.parent_path(), ec);
  if (ec || parentReal != folderReal) return false;
  return given.filename() == std::filesystem::path(TMainForRunF::ExchangeFilePath(folder, OwnInstanceId())).filename();
}

// Null for a file that does not open as a board (the opener then answers a
// blank root of kind 0).
std::unique_ptr<TObj> OpenExchangeFile(const std::string& path) {
  std::unique_ptr<TObj> object;
  try {
    object = TObj::OpenBoard(path);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (object && object->Kind == 0) object.reset();
  return object;
}

}  // namespace

std::string TMainForRunF::ExchangeFilePath(const std::string& folder, std::uint32_t id) {
  return folder + "/tarmola-clip-" + std::to_string(id) + ".bhn";
}

// Opened once: the window's event loop watches the handle it got first.
void TMainForRunF::OpenFamilyListener() {
  if (FamilyListener.Handle() < 0) FamilyListener.Open(OwnInstanceId());
}

void TMainForRunF::ServeFamilyRequest() {
  TFamilyRequest request;
  pid_t sender = 0;
  const int connection = FamilyListener.Accept(request, sender);
  if (connection < 0) return;
  TFamilyListener::Reply(connection, HandleFamilyRequest(request, static_cast<std::uint32_t>(sender)));
}

std::uint32_t TMainForRunF::HandleFamilyRequest(const TFamilyRequest& request, std::uint32_t sender) {
  switch (request.Kind) {
    case TFamilyMessage::AddActiveApp:
      if (View) {
        View->ShowNormal();
        View->Raise();
      }
      return 0;
    case TFamilyMessage::FromFamily:
      switch (static_cast<TFamilyQuery>(request.WParam)) {
        case TFamilyQuery::Status:
          return PlayOnly ? ReplyPlayer : ReplyEditor;
        case TFamilyQuery::StopRun:
          if (RunActive && ShownBoard) RunControl().RequestStop();
          return 0;
        case TFamilyQuery::KeepText:
          LastFamilyText = request.Text;
          return 0;
      }
      return 0;
    case TFamilyMessage::SaveClipObjToFile:
      if (!ClipObject || !IsExchangeFileFor(request.Text, sender)) return 0;
      // The clip object is a detached tree: saved as a board of its own.
      return ClipObject->SaveTreeAs(request.Text, nullptr) == 0 ? ReplyAccepted : 0;
    case TFamilyMessage::DropObjToWindow:
      if (!BoardRoot || !AcceptDrops) return 0;
      // Only the query is answered: a part dropped by another instance is not
      // taken yet, which the sender sees as a refusal.
      if (request.WParam != 0 || request.LParam != 0 || !request.Text.empty()) return 0;
      return OpenPanelCount() > 0 || ExecutingCommands ? 0 : ReplyMayDrop;
    case TFamilyMessage::MinimizeApp:
      switch (static_cast<TMinimizeAsk>(request.WParam)) {
        case TMinimizeAsk::Ping:
          return 1;
        case TMinimizeAsk::Minimize:
          if (View && View->Borderless()) View->Minimize();
          return 0;
      }
      return 0;
    case TFamilyMessage::CaptureImage:
      return 0;
  }
  return 0;
}

TObj* TMainForRunF::PullObjectFromWindow(std::uint32_t instanceId) {
  if (instanceId == OwnInstanceId()) return ClipObject ? TObj::CreateCopy(nullptr, ClipObject.get(), true, -1) : nullptr;
  if (TempFolder.empty() || !IsOwnProgramWindow(instanceId)) return nullptr;
  const std::string path = ExchangeFilePath(TempFolder, instanceId);
  TFamilyRequest request;
  request.Kind = TFamilyMessage::SaveClipObjToFile;
  request.Text = path;
  if (SendFamilyRequest(instanceId, request) != ReplyAccepted) return nullptr;
  return OpenExchangeFile(path).release();
}

void TMainForRunF::MinimizeFamilyWindows() {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::MinimizeApp;
  request.WParam = static_cast<std::uint32_t>(TMinimizeAsk::Minimize);
  for (const std::uint32_t id : FamilyInstanceIds())
    if (id != OwnInstanceId()) SendFamilyRequest(id, request);
}
