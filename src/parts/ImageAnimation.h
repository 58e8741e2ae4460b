#pragma once

#include <string>

class TObj;

// Fills a new image part (one page, one frame) from a GIF file, one page per
// frame composed onto the logical screen: the part's page count, -1 when the
// user cancelled (the pages made so far stay), 0 when the file is no GIF
// (the part unchanged).
int LoadAnimatedImage(TObj* part, const std::string& fileName);
