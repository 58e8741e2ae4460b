#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "journal/JournalHost.h"
#include "journal/RecArrayData.h"

// A pen-drawing difference (bulk kind 7): the ints begin with the header pair
// (0, 4), then one pair (start + 4, end + 4) per run of pixels, start and end
// being offsets width x row + column in the layer, runs cut at row ends. The
// data holds the layer's width and height (16 bits each) and the runs' bytes.

// The pixels of region whose changed flag has bit 0 set, with their bytes
// taken from source (a plane of the layer's size: the layer itself, or its
// copy from before the change). False, and the datum left empty, when no
// pixel of the region is flagged.
bool BuildDrawingDiff(TRecArrayData& diff, const TDrawLayerView& layer, const std::uint8_t* source,
                      const TRect& region);

// The layer size the diff's header gives; false (sizes 0) when it is no
// drawing diff.
bool DrawingDiffSize(const TRecArrayData& diff, std::int32_t& width, std::int32_t& height);

// The diff's runs fit its header's size and its data, and that size is the
// layer's: width and height at least 1, every run inside width x height.
bool DrawingDiffFits(const TRecArrayData& diff, std::int32_t width, std::int32_t height);

// Exchanges each run's bytes between the layer and the diff, so that a second
// call undoes the first, and flags the runs' pixels as changed. The rectangle
// the runs cover (layer pixels) goes to touched. False, changing nothing,
// when the diff does not fit the layer.
bool SwapDrawingDiff(TRecArrayData& diff, const TDrawLayerView& layer, TRect& touched);

// Copies each run's bytes into the layer, flags them changed there and, with
// marks (a plane of the layer's size), sets their marks to 1. False, changing
// nothing, when the diff does not fit the layer.
bool CopyDrawingDiff(TRecArrayData& diff, const TDrawLayerView& layer, std::uint8_t* marks, TRect& touched);
