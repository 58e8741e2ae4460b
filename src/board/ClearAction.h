#pragma once

#include <cstdint>
#include <optional>

#include "board/ToolButtonCode.h"

// The page actions of TTmExeDM::ClearDrawing: what the eraser panel's clear
// buttons and the clear commands of the button layout ask for.
enum class TClearAction : std::int32_t {
  Drawing = 1,             // the page's front drawing
  RestoreSnapshot = 2,     // the one-step snapshot of the drawing comes back
  Page = 3,                // the drawing, the page's parts and its background picture
  Background = 5,          // the background picture, its background-layer parts and its backdrop
  SwapWithBackground = 7,  // the drawing and the background picture change places
  UndoHistory = 8,         // the undo and redo steps
};

// A stored or chosen number as an action; none for a number that is no action.
std::optional<TClearAction> ClearActionFromNumber(std::int32_t number);

// The action a command of the button layout runs: "cleardraw", "clearimage",
// "exchangedrawandimage", "clearpage" and "clearundo"; none for other codes.
std::optional<TClearAction> ClearActionOfButton(ToolButtonCode code);
