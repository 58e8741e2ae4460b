#pragma once

#include <cstdint>
#include <span>

#include "parts/MetafileReader.h"

class TImg;

// Plays the drawing records of a metafile (read by ReadMetafileInfo) into
// image, stretched over the whole picture: the mapping (window, viewport,
// map mode and, in the enhanced form, the world transform), pens (solid,
// with width), brushes (solid; hatched ones fill solid; patterns fill
// nothing), the object table, saved states, lines, polylines, polygons,
// rectangles, round rectangles, ellipses and, in the enhanced form, Bézier
// curves and paths. Text, bitmaps, regions, arcs and clipping are passed
// over, as is every record not known here. The picture's ground is left as
// the caller filled it; drawn pixels are opaque.
void PlayMetafile(std::span<const std::uint8_t> bytes, const TMetafileInfo& info, TImg& image);
