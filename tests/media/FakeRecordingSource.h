#pragma once

#include <functional>
#include <map>
#include <vector>

#include "core/Clock.h"
#include "core/Img.h"
#include "media/capture/CaptureRecord.h"
#include "media/capture/ScreenRecorder.h"
#include "support/FakeClock.h"

// A screen for recordings under the fake clock: every wait moves the clock
// on (a wait of 0 by a millisecond), the picture and the pointer are what
// the test's functions say for the time, and a key counts as pressed once
// the clock has passed one of its press times.
class TFakeRecordingSource final : public TRecordingSource {
 public:
  explicit TFakeRecordingSource(TFakeClock& clock) : clock_(clock) {}

  // The colour of every pixel at (x, y) for the milliseconds since the clock's start.
  std::function<std::uint32_t(int elapsed, int x, int y)> picture = [](int, int, int) { return 0xFF808080u; };
  std::function<TRecordedPointer(int elapsed)> pointer = [](int) { return TRecordedPointer{1, 10, 10}; };
  std::function<std::int32_t(int elapsed)> buttons = [](int) { return 0; };
  std::map<TRecordingKey, std::vector<int>> presses;  // elapsed times
  // Elapsed times at which the user clicks the program's taskbar button.
  std::vector<int> taskbarClicks;
  std::int64_t freeBytes = std::int64_t{1} << 40;
  // Milliseconds a grab takes.
  std::function<int(int grabs)> grabCost = [](int) { return 0; };
  int grabs = 0;
  bool failGrab = false;
  bool Watching = false;
  int screenBits = 32;
  int rowGap = 0;

  int Elapsed() const { return MillisecondsBetween(clock_.Now(), start_); }

  // The rows are packed into the format of screenBits; each is followed by
  // rowGap bytes that hold the number of the grab, as a screen's unused
  // bytes may hold anything.
  TScreenGrab Grab(const TDesktopRect& area, TCaptureRows& rows) override {
    if (failGrab) return {false, "画面を取り込めません。"};
    const int elapsed = Elapsed();
    const TCapturePixelBits bits = CapturePixelBitsFor(screenBits);
    const std::int64_t stride = CaptureRowBytes(area.Width(), bits) + rowGap;
    frame_.assign(static_cast<std::size_t>(stride * area.Height()), static_cast<std::uint8_t>(grabs + 1));
    std::vector<std::uint32_t> line(static_cast<std::size_t>(area.Width()));
    for (int y = 0; y < area.Height(); ++y) {
      for (int x = 0; x < area.Width(); ++x) line[x] = picture(elapsed, area.left + x, area.top + y);
      PackCaptureRow(line.data(), area.Width(), bits, frame_.data() + y * stride);
    }
    rows = {frame_.data(), stride};
    clock_.Advance(grabCost(++grabs));
    return {true, {}};
  }
  int ScreenBits() override { return screenBits; }
  TRecordedPointer Pointer() override { return pointer(Elapsed()); }
  TCursorShape PointerShape() override {
    auto arrow = std::make_shared<TImg>(12, 20);
    arrow->Fill(0xFF000000u);
    return {arrow, 1, 1};
  }
  TMouseButtons Buttons() override {
    const std::int32_t bits = buttons(Elapsed());
    TMouseButtons state;
    state.left.down = bits & 1;
    state.right.down = bits & 2;
    state.middle.down = bits & 4;
    return state;
  }
  void WatchKeys(bool on) override { Watching = on; }
  bool KeyPressed(TRecordingKey key) override {
    std::vector<int>& times = presses[key];
    for (auto at = times.begin(); at != times.end(); ++at)
      if (*at <= Elapsed()) {
        times.erase(at);
        return true;
      }
    return false;
  }
  std::int64_t FreeBytes() override { return freeBytes; }
  // The desktop's events come while the recording waits.
  void Pause(int milliseconds) override {
    clock_.Advance(milliseconds > 0 ? milliseconds : 1);
    for (auto at = taskbarClicks.begin(); at != taskbarClicks.end(); ++at)
      if (*at <= Elapsed()) {
        taskbarClicks.erase(at);
        RequestCaptureStop();
        return;
      }
  }

 private:
  TFakeClock& clock_;
  int start_ = clock_.Now();
  std::vector<std::uint8_t> frame_;
};
