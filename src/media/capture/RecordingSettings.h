#pragma once

#include <cstdint>
#include <string>

// When a screen recording starts and stops (the two low bits of the codes),
// with a bit each that keeps PrintScreen from starting or stopping it.
enum class TRecordingStart : std::int32_t { AtOnce = 0, After3Seconds = 1, MouseButton = 2 };
enum class TRecordingStop : std::int32_t { EscapeOr60Seconds = 0, NumLock = 1, Escape = 2, AtOnce = 3 };
constexpr std::int32_t kRecordingChoiceMask = 3;
constexpr std::int32_t kNoPrintScreenBit = 4;

// The choices of the recording settings dialog, kept for the rest of the
// process.
struct TRecordingSettings {
  std::string mousePartName = "ﾏｳｽ";  // empty: none
  std::int32_t cursorDisplay = 0;     // -1 none, 0 normal size … 3 four times
  std::int32_t stopCode = 0;
  std::int32_t soundChoice = 1;       // index of the sound list, 0 none
  std::int32_t startCode = 0;
  std::int32_t speedChoice = 3;       // index of the speed list

  TRecordingStart Start() const { return static_cast<TRecordingStart>(startCode & kRecordingChoiceMask); }
  TRecordingStop Stop() const { return static_cast<TRecordingStop>(stopCode & kRecordingChoiceMask); }
  bool PrintScreenStarts() const { return (startCode & kNoPrintScreenBit) == 0; }
  bool PrintScreenStops() const { return (stopCode & kNoPrintScreenBit) == 0; }
  // Milliseconds between two checks of the screen: 20, 15, 10, 5, 4, 3, 2
  // or 1 pages a second.
  int FrameInterval() const;
};

// The remembered choices of this process.
TRecordingSettings& RecScreenSettings();
