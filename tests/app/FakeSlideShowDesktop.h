/*
 * Stands in for the slide-show desktop. Each request is appended as one text line to calls, in
 * call order. Start and open return the settable canStart and canOpen. WindowLeft returns whatever
 * the last MoveWindowLeft stored, whichever id is asked for.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/seethrough/SlideShowDesktop.h"

// A desktop that records what the board asked of it, in order.
class TFakeSlideShowDesktop final : public TSlideShowDesktop {
 public:
  bool StartSlideShow(const std::string& path) override {
    calls.push_back("start " + path);
    return canStart;
  }
  bool OpenWithDesktop(const std::string& path) override {
    calls.push_back("open " + path);
    return canOpen;
  }
  void EndSlideShow() override { calls.push_back("end"); }
  void Activate(std::uint64_t id) override { calls.push_back("activate " + std::to_string(id)); }
  void PressPageDown() override { calls.push_back("pagedown"); }
  void WheelDown(std::uint64_t id) override { calls.push_back("wheel " + std::to_string(id)); }
  void Close(std::uint64_t id) override { calls.push_back("close " + std::to_string(id)); }
  int WindowLeft(std::uint64_t) override { return left; }
  void MoveWindowLeft(std::uint64_t id, int to) override {
    left = to;
    // Each entry is the verb followed by its arguments: moving window 3 to x 50 records "left 3
    // 50".
    calls.push_back("left " + std::to_string(id) + " " + std::to_string(to));
  }

  bool canStart = true;
  bool canOpen = true;
  int left = 0;
  std::vector<std::string> calls;
};
