#pragma once

#include <string>

#include "app/MainFeature.h"

// The window's title and the application's: the document's name, the page
// indicator, the selected part, volume, speed, pause and zoom.
class TWindowTitle : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // Both titles from the board as it is now; the window shows its own.
  void UpdateCaption();
  // A title that is no board's (a service instance's).
  void ShowTitle(const std::string& title) { ApplicationTitle = Caption = title; }
  const std::string& Application() const { return ApplicationTitle; }
  const std::string& Window() const { return Caption; }

 private:
  std::string ApplicationTitle;
  std::string Caption;
};
