#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends animation frames (graphic control extension, image descriptor and
// LZW image data) to a GIF89a file whose header, screen descriptor, global
// colour table, loop extension and trailer the exporter writes itself.

enum TDisposalType : uint8_t {
  dtUndefined = 0,
  dtDoNothing = 1,
  dtToBackground = 2,
  dtToPrevious = 3,
};

enum TGIFError {
  geNone,
  geCanceled,
  geInternal,
  geFileFormat,
  geTooManyColors,
  geIndexOutOfBounds,
  geWindows,
  geFileNotFound,
  geResourceNotFound,
};

// Set to geInternal when a write starts and to geNone when it has finished;
// a refused frame leaves the reason.
extern TGIFError GifError;

struct TFrameInfo {
  int32_t iiLeft = 0;
  int32_t iiTop = 0;
  int32_t iiWidth = 0;
  int32_t iiHeight = 0;
  int32_t iiDelay = 0;  // milliseconds
  // The rows of iiData must then already be in interlaced order.
  bool iiInterlaced = false;
  bool iiTransparent = false;
  uint32_t iiTransparentColor = 0;
  int32_t iiTransparentColorIndex = 0;
  TDisposalType iiDisposalMethod = dtUndefined;
  std::string iiComment;
  // iiWidth x iiHeight palette indexes, rows from the top. The writer takes
  // the block and leaves the frame's vector empty once the frame is written.
  std::vector<uint8_t> iiData;
  int32_t iiColorUsed = 256;  // 1 to 256; sets the LZW code size
  // Only read when the frame carries its own colour table: red, green, blue.
  std::vector<uint8_t> iiPalette;
};

struct TSaveInfo {
  std::vector<TFrameInfo> siFrames;
  uint16_t siNumLoops = 0;
  bool siUseGlobalColorTable = true;
};

// Appends every frame of info to out. False (with GifError saying why, and
// nothing appended for that frame or the ones after it) when a frame's size,
// data or indexes do not fit its description.
bool WriteGifFrames(std::vector<uint8_t>& out, TSaveInfo& info);

// The LZW minimum code size for a palette of colorsUsed entries (2 to 8).
int GifMinimumCodeSize(int32_t colorsUsed);
