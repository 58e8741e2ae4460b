#pragma once

#include <memory>

class TObj;
class TVFile;

// Opens a sound or MIDI part's own stream (its path + "!0") in the board's
// container into `file`, none without a container. While the part plays
// (`playing`) a file that already is that stream is kept, so that the
// playing sound reads on from where it is.
void ReopenPartStream(TObj& part, std::unique_ptr<TVFile>& file, bool playing);
