#pragma once

class TObj;

// What the run engine needs to turn a text part into a calculation or a
// table: the builder lives with the board, above the engine, and registers
// itself at start-up. Until then (and in the engine's own tests) a text
// stays a text.
class TTextCalculationHost {
 public:
  virtual ~TTextCalculationHost() = default;
  // The running board's text part becomes a table, or a calculation part
  // built from its formula; reported to the change hub as one replacement.
  virtual void TurnTextIntoCalculation(TObj* textPart) = 0;
};

// The registered host, none when no board module registered one.
TTextCalculationHost* TextCalculationHost();
void SetTextCalculationHost(TTextCalculationHost* host);
