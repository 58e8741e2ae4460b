#pragma once

#include <string>

// What the program's title says while the screen is recorded: that it waits
// for the start key, then that it records; "" when no recording runs. The
// window title shows it in place of the board's.
const std::string& RecordingTitle();

// Shows a recording title for its lifetime (Set changes it); the board's
// title comes back whatever way it ends.
class TRecordingTitleShown {
 public:
  explicit TRecordingTitleShown(const std::string& title) { Set(title); }
  ~TRecordingTitleShown();
  TRecordingTitleShown(const TRecordingTitleShown&) = delete;
  TRecordingTitleShown& operator=(const TRecordingTitleShown&) = delete;
  void Set(const std::string& title);
};
