#pragma once

#include <string>

// Marks a running main window of the program for the other instances: a file
// in $XDG_RUNTIME_DIR/tarmola/ (the folder made private to the user) locked
// by its owner for as long as the window lives.
struct TWindowMarker {
  std::string Path;
  int Handle = -1;
};

// False (and an empty marker) when no runtime folder is set or the file
// cannot be made and locked; the program runs on without one.
bool CreateWindowMarker(TWindowMarker& marker);
// Releases the lock and removes the file; nothing for an empty marker.
void ReleaseWindowMarker(TWindowMarker& marker);
