#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "media/capture/CaptureRecord.h"
#include "platform/AudioDevice.h"
#include "platform/Desktop.h"

class TObj;
class TVFile;

// A pointer shape met in a recording: its picture at its own size and its
// hot spot; no picture while the pointer was hidden.
struct TCursorShape {
  std::shared_ptr<const TImg> picture;
  int hotX = 0;
  int hotY = 0;
};

// What the build of a recording's part needs besides the frame stream.
struct TRecordingBuild {
  TDesktopRect area;           // the recorded area on the screen
  int cursorListIndex = 0;     // 0 no pointer, 1 to 4 its size
  int mousePartIndex = 0;      // 0 none, 1 to 4 the mouse part chosen
  TObj* mouseTemplate = nullptr;  // the built-in mouse part, opened (not owned)
  std::vector<TCursorShape> shapes;
  TCapturePixelBits pixelBits = TCapturePixelBits::Bits32;  // of the stored rows
};

// Names of the children a build makes.
extern const char* const kCursorPartName;
extern const char* const kPatchPartPrefix;

// Turns the frame stream into pages of part (an image part of the area's
// size): a page per moment at which something visible changed, timed until
// the next change; a full frame when much changed, else patch parts over
// the last full frame; the pointer part and the mouse part following the
// pointer. A cancel of the progress window or a record it cannot read ends
// the build with the pages made so far.
void BuildScreenRecordingPart(TObj* part, TVFile& frames, const TRecordingBuild& build);

// The last steps: back to page 0, played once to the last page; with sound
// (raw PCM of format) the first page doubled and a sound part on the second.
void FinishRecordingPart(TObj* part, TVFile* sound, const TAudioFormat& format);
