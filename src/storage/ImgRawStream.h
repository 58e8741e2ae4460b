#pragma once

#include "core/Img.h"

class TVFile;

// The raw pixel stream of an area: AW x AH pixels, row-major from the area's
// top row, 4 bytes each (B, G, R, A). A stream of at most 4 bytes holds one
// pixel value for the whole area. Only the rows that Bounds and the area have
// in common are read or written; an image covering the area exactly moves it
// in one call. Areas whose pixels would not fit a stream (2 GB) are refused:
// nothing is read or written.

// An image of bounds filled from the raw stream of area (a stream longer
// than 4 bytes is pixels, a shorter one its one colour).
TImg ImgFromRawStream(TVFile* file, const TRect& area, const TRect& bounds);

// The same picture into an image that keeps its Bounds and whose pixels may
// hold anything before: every pixel of Bounds is written (a picture read
// into a buffer kept from the last one).
void ReadRawStreamOver(TImg& image, TVFile* file, const TRect& area);

// Re-reads the common rows into the present pixels; a stream of at most 5
// bytes is one colour.
void ReadRawArea(TImg& image, TVFile* file, const TRect& area);

// Takes bounds (a zeroed buffer when the size changes), then ReadRawArea.
void LoadRawArea(TImg& image, TVFile* file, const TRect& area, const TRect& bounds);

// Writes the common rows. A one-colour stream is first expanded to the
// whole area. The stream then holds exactly AW x AH x 4 bytes, plus a 0 byte
// with pad.
void WriteRawArea(TImg& image, TVFile* file, bool pad);
