#pragma once

#include <array>
#include <cstdint>
#include <string>

class TObj;

// The camera settings of a camera part and the board's four default camera
// words (flags, interval, camera, colour), and how the defaults become a
// part's size, scale, camera word and text.

struct TCameraSize {
  int Width;
  int Height;
};

// The capture sizes (items 0-13), display sizes (0-6; item 3 is the
// parent's size) and recording sizes (0-6).
extern const std::array<TCameraSize, 14> kCaptureSizes;
extern const std::array<TCameraSize, 7> kDisplaySizes;
extern const std::array<const char*, 7> kRecordingSizes;

// The script that makes an executable part a camera part, and its hint.
extern const char kCameraPartStatement[];
extern const char kCameraPartHint[];

// Flags word 0 reads as this: display item 2, capture item 5.
constexpr std::int32_t kDefaultCameraFlags = 1282;

// The settings the defaults describe, as the settings dialog shows them.
struct TCameraChoices {
  int Camera = 0;
  int CaptureItem = 5;
  int DisplayItem = 2;
  int RecordingItem = 1;
  bool Transparent = false;
  bool MirrorLeftRight = false;
  bool MirrorTopBottom = false;
  bool MatchScreen = true;
  std::string Interval = "0.2";
  std::uint32_t Colour = 0xFFFFFF;
};
TCameraChoices ChoicesFromDefaults(const std::array<std::int32_t, 4>& words);

// The capture and display sizes held to the board's aspect ratio B = width
// / height (the match-the-screen box): the capture size keeps its larger
// side, the display size likewise (in real numbers).
void MatchScreen(int boardWidth, int boardHeight, int& captureWidth, int& captureHeight, double& displayWidth,
                 double& displayHeight);

// Gives a camera part the choices: camera word, size (the capture size),
// scale (display / capture size) and text. A display item past the table's
// keeps the size the part is shown at, a capture item past it the part's
// own size. boardWidth x boardHeight is the
// board root's size.
void ApplyCameraChoices(TObj& part, const TCameraChoices& choices, int boardWidth, int boardHeight);
