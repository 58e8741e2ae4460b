#pragma once

// Closes a file handle on a worker thread. The last close of a file that
// was unlinked or renamed over frees its blocks, which on a large file
// (and with online discard) costs the file system milliseconds that the
// caller need not wait for.
void CloseAside(int handle);

// Waits until every handle given to CloseAside so far is closed, for a
// caller that must not share the disk with that work (a measurement).
void SettleClosesAside();
