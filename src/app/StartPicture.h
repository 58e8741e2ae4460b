#pragma once

#include <memory>
#include <string>

#include "platform/PictureLimit.h"

class TObj;

// A picture named on the command line that is no board becomes the board: an
// image part of the picture's size, named after the file.

enum class TStartPicture {
  Opened,        // the whole picture
  Incomplete,    // opened, but the file ends early or is damaged inside the picture
  Unreadable,    // no picture this program reads
  TooLarge,      // wider or higher than kMaxStartPictureSide, as its header says
  TooManyPages,  // an animation of kMaxStartPicturePages frames or more
};

constexpr int kMaxStartPictureSide = kMaxPictureSide;
constexpr int kMaxStartPicturePages = 1000;

struct TStartPictureResult {
  std::unique_ptr<TObj> Board;  // set for Opened and Incomplete
  TStartPicture How = TStartPicture::Unreadable;
};

// The extensions of the picture kinds a start opens.
bool IsStartPictureExtension(const std::string& ext);

// Reads the picture's size from its header first: a picture too large is
// refused before a byte of it is decoded.
TStartPictureResult OpenStartPicture(const std::string& path, const std::string& ext);

// What the user is told, naming the file; empty for a whole picture. An
// unreadable picture is told by the start-up's own reasons.
std::string StartPictureMessage(const std::string& path, TStartPicture how);
