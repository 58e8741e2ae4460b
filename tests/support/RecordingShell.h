#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Shell.h"

// Notes every file and arguments handed to the desktop to open, and answers
// Result; the test installs it where it wants it.
class TRecordingShell final : public TShell {
 public:
  TShellResult Open(const std::string& file, const std::string& arguments) override {
    Calls.push_back({file, arguments});
    return Result;
  }
  std::vector<std::pair<std::string, std::string>> Calls;
  TShellResult Result = TShellResult::Opened;
};
