#pragma once

#include <string>

// Marks a running main window of the program for the other instances: a file
// in $XDG_RUNTIME_DIR/tarmola/ (else tarmola-<uid> in the temporary folder),
// private to the user, locked by its owner for as long as the window lives.
struct TWindowMarker {
  std::string Path;
  int Handle = -1;
};

// False (and an empty marker) when no private folder can be used or the file
// cannot be made and locked; the program runs on without one. The file holds
// the instance's temporary folder, where its exchange files are written.
bool CreateWindowMarker(TWindowMarker& marker, const std::string& tempFolder);
// The folder of the markers, made private to the user when missing; empty
// when it cannot be used.
std::string WindowMarkerFolder();
// The marker file of the instance with this id inside folder.
std::string WindowMarkerPath(const std::string& folder, unsigned id);
// Releases the lock and removes the file; nothing for an empty marker.
void ReleaseWindowMarker(TWindowMarker& marker);
