#pragma once

#include <cstdint>
#include <string>

#include "core/Img.h"

class TTmExeDM;

// Helpers of the tool-button faces shared by the engine's face painters.

// No face pixel is fully transparent: the see-through board keeps catching
// the pointer over the bar.
constexpr std::uint32_t kFloorPixel = 0x02000000;

// Raises every pixel below kFloorPixel to it.
void RaiseToFloor(TImg& face);
// A face image of the button size with pixels.
bool IsFaceImage(const TImg* face);
// target := source moved dx, dy pixels; what comes in is transparent.
void ShiftFace(const TImg& source, TImg& target, int dx, int dy);
// The record face's two lines for a time in 1/100 s: minutes with a colon,
// and seconds.
void RecordTimeLines(int time, std::string& minutes, std::string& seconds);
// The undo and redo buttons' faces drawn again for the engine's undo and
// redo state (greyed when there is nothing to undo or redo), the other
// faces left as they are; false when the faces were never made, for the
// whole bar is still to be drawn then.
bool RenderUndoRedoFaces(TTmExeDM& dm);
