#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/PenKind.h"
#include "board/ToolButtonCode.h"

// The catalogue of the tool-button codes: the English id that statements
// ("Tool") and button parts name a code by, and the caption the layout
// dialog and the bar's hints show. Codes 66 and 67 (undo, redo) have no id.

// What a dialog button dragged out of its dialog carries: its code as
// decimal text, private to this program.
inline constexpr const char* kButtonCodeMimeType = "application/x-tarmola-button-code";

// Whether a dialog or panel offers a button of the code for dragging onto
// the board (help and the bar's own tools are not among them).
bool IsDroppableButtonCode(ToolButtonCode code);

// The code of an id, compared without regard to letter case; None when no
// code has the id.
ToolButtonCode ButtonCodeOfId(std::string_view id);
// The id of a code; empty for undo, redo and codes outside the catalogue.
std::string ButtonIdOfCode(ToolButtonCode code);
// The caption of a code ("ペン 2 ボタン" for the third pen slot); empty outside
// the catalogue.
std::string ButtonCaption(ToolButtonCode code);
// How many codes have an id.
int ButtonIdCount();

// The decimal integer at the start of a statement's value (an optional
// sign, then digits), 0 when there is none; held to the int32 range.
std::int32_t LeadingInteger(std::string_view text);

// The 64-colour palette of the pen slots: index bits give the red level
// (bits 3-4), green (bits 0-1) and blue (bit 2, plus 2 from index 32 up), each
// level L shown as L x 85. An index outside 0-63 is held to it.
std::int32_t PaletteColor(std::int32_t index);
// The palette index nearest a colour 0x00RRGGBB: each channel taken down to
// its level.
std::int32_t PaletteIndex(std::int32_t colour);

// The pen types statements name (0-10) and the slot's pen kinds: a number
// that is no type gives no kind.
bool PenKindOfScriptType(std::int32_t type, TPenKind& kind);
// The type a button part writes for a slot's kind (0 for none and unknown
// kinds).
std::int32_t ScriptTypeOfPenKind(std::uint8_t kind);
// The size a pen takes when a statement switches the slot to the kind.
std::int32_t DefaultSizeOfPenKind(TPenKind kind);
