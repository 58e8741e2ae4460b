#pragma once

#include "script/run/TextCalculationHost.h"

// Shift+Enter on a text part of the running board, or the board menu's
// calculate item: lines of values become a table, anything else a
// calculation part; undo brings the text back in one step.
class TTextToCalculation final : public TTextCalculationHost {
 public:
  void TurnTextIntoCalculation(TObj* textPart) override;
};

// The process's one instance, registered at start-up.
TTextToCalculation& TextToCalculation();
