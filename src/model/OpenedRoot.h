#pragma once

class TObj;

// A board opened from a file whose root is not an image part (a part file
// opened as a board) becomes an image part in place. Opening is no edit:
// the root converts on its own behalf, so no copy of the tree and of every
// stream is made for a change report nobody can undo, and the parts inside
// keep their streams where they lie in the file.
void MakeOpenedRootImage(TObj& root);
