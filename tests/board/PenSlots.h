#pragma once

#include <cstdint>

#include "board/BoardConfig.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonCode.h"

// A pen slot's kind, size, colour and options, as the pen panel sets them.
inline void SetPenSlot(BoardConfig& config, ToolButtonCode tool, int kind, std::int32_t size, std::int32_t colour,
                       std::int32_t options) {
  const std::size_t slot = PenSlotIndex(tool);
  config.PenKind[slot] = static_cast<std::uint8_t>(kind);
  config.PenSize[slot] = size;
  config.PenColor[slot] = colour;
  config.PenOptions[slot] = options;
}

// The tool in hand, without what its button does besides; a pen slot is
// also the last pen.
inline void HoldTool(TTmExeDM& dm, ToolButtonCode code) {
  dm.CurrentTool = code;
  if (IsPenSlot(code)) dm.LastPenSlot = code;
}
