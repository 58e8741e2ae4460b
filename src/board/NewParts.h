#pragma once

#include <array>
#include <cstdint>

class TObj;
struct TBoardViewport;

// The non-text kinds of TTmExeDM::AddNewPart, each under parent; the part
// made (reported and selected), or none.
TObj* AddNewSoundPart(TObj* parent, int soundFormat);
// byCutter: through the screen cutter, else the capture form.
TObj* AddCapturedPart(TObj* parent, bool byCutter);
TObj* AddNewTablePart(TObj* parent);
TObj* AddNewRecordPart(TObj* parent);
// The record button let go on the board at client pixel (x, y): a record
// part there, kept inside the window and the board; reported, not selected.
TObj* DropRecordPart(TObj* board, const TBoardViewport& view, double x, double y);
// A live camera part with the board's default camera words, sized for a
// board of boardWidth x boardHeight.
TObj* AddNewCameraPart(TObj* parent, const std::array<std::int32_t, 4>& defaults, int boardWidth, int boardHeight);
