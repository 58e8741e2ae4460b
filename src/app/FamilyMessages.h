#pragma once

#include <cstdint>
#include <string>

#include "app/MainFeature.h"
#include "platform/FamilyLink.h"
#include "platform/WindowMarker.h"

class TObj;

// The other instances of the program: the marker that tells them this main
// window runs, the requests they send (status, stop, a kept text, the clip
// object, drops and linked edits, minimizing, camera frames) and the
// requests this one sends them.
class TFamilyMessages : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // Marks this main window as running, with its temporary folder, in place
  // of a marker made before.
  void CreateWindowMarker(const std::string& tempFolder);
  void ReleaseWindowMarker();
  // Listens for the requests of the other instances; nothing without a
  // runtime folder.
  void OpenFamilyListener();
  TFamilyListener& Listener() { return FamilyListener; }
  // Answers one request waiting on the listener (its handle is readable).
  void ServeFamilyRequest();
  // The reply to a request of the instance sender.
  std::uint32_t HandleFamilyRequest(const TFamilyRequest& request, std::uint32_t sender);
  // The clip object of the instance with this id, as a new detached part
  // the caller owns (a copy of the clip object for the own id); null when
  // there is none or the peer refuses.
  TObj* PullObjectFromWindow(std::uint32_t instanceId);
  // Asks every other borderless instance to minimize.
  void MinimizeFamilyWindows();
  // The last text another program sent to be kept; nothing else reads it.
  const std::string& LastFamilyText() const { return LastText; }

 private:
  TWindowMarker Marker;
  TFamilyListener FamilyListener;
  std::string LastText;
};
