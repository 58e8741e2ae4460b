/*
 * Handles traffic with the program's other running instances. A window marker announces this
 * window and its temporary folder, and a listener accepts one request at a time.
 * HandleFamilyRequest turns each request into a reply number, which goes back on the same
 * connection. Requests this instance sends rely on the same exchange-file rules, because each side
 * checks a path against the other's announced temporary folder.
 */
#include "app/FamilyMessages.h"

#include <memory>
#include <string>

#include "app/ExchangeFile.h"
#include "app/BoardClipboard.h"
#include "app/LinkedEditing.h"
#include "app/MainForRun.h"
#include "app/PartExchange.h"
#include "app/TempFolder.h"
#include "app/MainWindowView.h"
#include "media/camera/CaptureImageF.h"
#include "model/Obj.h"
#include "script/RunControl.h"

namespace {

// FromFamily's first integer.
enum class TFamilyQuery : std::uint32_t { Status = 1, StopRun = 0x707, KeepText = 0x710 };
// MinimizeApp's first integer.
enum class TMinimizeAsk : std::uint32_t { Ping = 0, Minimize = 1 };

}  // namespace

// The old marker is released first, so a second call replaces the marker instead of adding one.
void TFamilyMessages::CreateWindowMarker(const std::string& tempFolder) {
  ::ReleaseWindowMarker(Marker);
  ::CreateWindowMarker(Marker, tempFolder);
}

void TFamilyMessages::ReleaseWindowMarker() { ::ReleaseWindowMarker(Marker); }

// Opened once: the window's event loop watches the handle it got first.
void TFamilyMessages::OpenFamilyListener() {
  // A negative handle means the listener is not open yet; later calls keep the first handle.
  if (FamilyListener.Handle() < 0) FamilyListener.Open(OwnInstanceId());
}

void TFamilyMessages::ServeFamilyRequest() {
  TFamilyRequest request;
  pid_t sender = 0;
  const int connection = FamilyListener.Accept(request, sender);
  // When Accept fails it returns a negative connection, and nothing is replied.
  if (connection < 0) return;
  // The sender's process id is passed on as its instance id, and the exchange-file checks rely on
  // that id.
  TFamilyListener::Reply(connection, HandleFamilyRequest(request, static_cast<std::uint32_t>(sender)));
}

std::uint32_t TFamilyMessages::HandleFamilyRequest(const TFamilyRequest& request, std::uint32_t sender) {
  switch (request.Kind) {
    case TFamilyMessage::AddActiveApp:
      if (TMainWindowView* view = Main.View()) {
        view->ShowNormal();
        view->Raise();
      }
      return 0;
    case TFamilyMessage::FromFamily:
      // WParam picks the query, and a value that names none falls through to a reply of 0.
      switch (static_cast<TFamilyQuery>(request.WParam)) {
        case TFamilyQuery::Status:
          return Main.PlayOnly() ? ReplyPlayer : ReplyEditor;
        case TFamilyQuery::StopRun:
          // A stop is only requested while a run is active on a shown board.
          if (Main.RunActive() && Main.ShownBoard()) RunControl().RequestStop();
          return 0;
        case TFamilyQuery::KeepText:
          LastText = request.Text;
          return 0;
      }
      return 0;
    case TFamilyMessage::SaveClipObjToFile: {
      TObj* clip = Main.Clipboard().ClipObject();
      // The asker may only name the clip file for this instance, inside its own announced
      // temporary folder, so this instance writes nowhere else.
      if (!clip || !IsExchangeFileOf(request.Text, sender, ClipExchangeName(OwnInstanceId()))) return 0;
      // The clip object is a detached tree: saved as a board of its own.
      return clip->SaveTreeAs(request.Text, nullptr) == 0 ? ReplyAccepted : 0;
    }
    case TFamilyMessage::DropObjToWindow: {
      TPartExchange& exchange = Main.Exchange();
      if (!Main.BoardRoot() || !exchange.AcceptDrops()) return 0;
      // A request with no numbers and no text is only a probe: it answers whether a drop would be
      // taken now, and takes nothing.
      if (request.WParam == 0 && request.LParam == 0 && request.Text.empty())
        return exchange.MayTakeDrop() ? ReplyMayDrop : 0;
      // Texts carrying the edit-link mark go to linked editing; any other text is handled as a
      // dragged part's exchange path.
      if (request.Text.find(kEditLinkMark) != std::string::npos)
        return Main.LinkedEditing().ReceiveEditLink(request.Text) ? ReplyAccepted : 0;
      return exchange.TakePeerDrop(request.Text, sender) ? ReplyAccepted : 0;
    }
    case TFamilyMessage::MinimizeApp:
      switch (static_cast<TMinimizeAsk>(request.WParam)) {
        case TMinimizeAsk::Ping:
          // Ping always answers 1, so the asker can tell that this instance is alive.
          return 1;
        case TMinimizeAsk::Minimize:
          // Only a borderless window minimizes, but the reply is 0 either way.
          if (Main.View() && Main.View()->Borderless()) Main.View()->Minimize();
          return 0;
      }
      return 0;
    case TFamilyMessage::CaptureImage:
      // A camera server's frame or failure; without a camera client the
      // instance needs no camera and the server lets it go.
      return CaptureImageF ? CaptureImageF->HandleCameraMessage(request) : 0;
  }
  return 0;
}

TObj* TFamilyMessages::PullObjectFromWindow(std::uint32_t instanceId) {
  // For the own id no request is sent: the copy is made straight from the clip object.
  if (instanceId == OwnInstanceId()) {
    TObj* clip = Main.Clipboard().ClipObject();
    return clip ? TObj::CreateCopy(nullptr, clip, true, -1) : nullptr;
  }
  const std::string& temp = Main.Temp().Path();
  // The file is only requested from a window that belongs to this program, and only when there is
  // a temporary folder to put it in.
  if (temp.empty() || !IsOwnProgramWindow(instanceId)) return nullptr;
  // The path lies in this instance's own temporary folder under the giver's clip name, which is
  // the exact path the giver's check in HandleFamilyRequest will accept.
  const std::string path = temp + "/" + ClipExchangeName(instanceId);
  TFamilyRequest request;
  request.Kind = TFamilyMessage::SaveClipObjToFile;
  request.Text = path;
  if (SendFamilyRequest(instanceId, request) != ReplyAccepted) return nullptr;
  // Releasing hands the part to the caller; a file that does not open as a board gives null.
  return OpenExchangeFile(path).release();
}

void TFamilyMessages::MinimizeFamilyWindows() {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::MinimizeApp;
  request.WParam = static_cast<std::uint32_t>(TMinimizeAsk::Minimize);
  // Replies are ignored, and this instance is skipped.
  for (const std::uint32_t id : FamilyInstanceIds())
    if (id != OwnInstanceId()) SendFamilyRequest(id, request);
}
