#pragma once

#include <cstdint>
#include <string>

#include "app/MainFeature.h"

// A presentation running full screen under the transparent board: opened as
// our own slide show or by the desktop's program, its window found among the
// desktop's, paged with the board and closed when the board is done.
class TSlideShowOverlay : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // How the show runs: 0 none, 1 opened with the desktop's program, 2 our
  // own slide show.
  int Mode() const { return ShowMode; }
  bool Running() const { return ShowMode != 0; }
  // The show's window once found; 0 before.
  std::uint64_t Window() const { return ShowWindow; }

  // Opens a presentation file ("*" or any other file opens nothing) as our
  // own slide show when the slide-show program is installed, else with the
  // desktop's program for it; says so when neither starts. A show that is
  // open is ended first.
  void OpenPowerPoint(const std::string& path);
  // Ends the show: our own slide show is paged once more, then its window
  // is closed; the desktop's program gets its window closed.
  void EndPowerPoint();
  // Our own slide show's window comes back to where it was, or leaves the
  // screen.
  void ShowSlideShowWindow(bool show);
  // The presentation a page will show behind it once its backdrop becomes
  // the presentation; opening it forgets it.
  const std::string& PendingPresentation() const { return Pending; }
  void SetPendingPresentation(const std::string& path) { Pending = path; }
  void OpenPendingPresentation();
  // The board turned to another page: the show (or the largest window
  // under a desktop page) goes on by a page.
  void AdvanceBackdrop();
  // The transparent board shows the desktop or a running show on the
  // current page.
  bool CurrentPageShowsBackdrop() const;
  // A presentation file of the kinds shown behind the board; never on a
  // sharing client.
  bool OpensAsPresentation(const std::string& path) const;

 private:
  // The window the show runs in, by size (a frameless full-screen window
  // counts twice): with requireTitle only windows titled as a slide show;
  // 0 when none.
  std::uint64_t FindPowerPointWindow(bool requireTitle);

  int ShowMode = 0;
  std::uint64_t ShowWindow = 0;
  // Our slide show's left edge before it was first moved off screen; -1
  // not read yet.
  int SlideShowLeft = -1;
  std::string Pending;
};
