#pragma once

#include <string>

// Why a file named to be opened gave no board (and no picture): the start-up
// tells the user in words, naming the file, where no reader already has.
enum class TUnusableFile {
  NotFound,      // nothing of that name
  Folder,        // a folder of that name
  NotAFile,      // a device, a pipe or a socket
  NoPermission,  // a file the user may not read
  CannotRead,    // a read error
  NotABoard,   // readable, but neither a board nor a picture the program reads
  Damaged,     // a board (its tag or trailer says so) that cannot be read whole
};

// Looks at the file itself: its kind, whether it can be read, and whether it
// carries the marks of a board in any of its three forms.
TUnusableFile WhyUnusable(const std::string& path);

// Whether the file open on handle carries a board's tag where one of the
// board forms keeps it.
bool CarriesBoardTag(int handle);

// Whether path names a device, a pipe or a socket: nothing a reader could
// take a picture, a board or a text from, and something a reader may wait
// on for ever.
bool NamesNoDataFile(const std::string& path);

// The reason in one sentence.
std::string UnusableFileReason(TUnusableFile why);
// "ﾌｧｲﾙ <path> が開けません。" and the reason, for a file named to be read.
std::string CannotOpenFileMessage(const std::string& path, TUnusableFile why);
// The reason a picture wider or higher than kMaxPictureSide is refused.
std::string PictureTooLargeReason();

// "ﾌｧｲﾙ <path> を開けません。" with the reason and what happens instead.
std::string UnusableFileMessage(const std::string& path, TUnusableFile why);
