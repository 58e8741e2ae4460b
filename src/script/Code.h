#pragma once

#include <cstdint>
#include <string>

#include "model/ProgramFormat.h"

class TObj;

// What the inline words after an opcode are.
enum class TOperands : std::uint8_t {
  None,
  Count,          // one count (2, 48)
  Value,          // one literal integer (3)
  TokenIndex,     // 1
  Constant,       // 4
  String,         // 5
  Variable,       // 6, 8, 9, 44
  VariableCount,  // variable and subscript count (7, 10 to 13)
  Equation,       // 42
  Prefix,         // 43: k and k condition words
  Jump,           // 45, 46
  UserCall,       // 47: function variable, n, n parameter variables
  PartReference,  // -1 or a variable entry binding a part
};

// The shape of one opcode: its operand words and what it takes from and
// leaves on the value stack. Pops is -1 where an operand gives the count
// (2, 7, 10 to 13, 47, 48; 42 takes the equation's coefficient count).
struct TOpcodeShape {
  TOperands Operands = TOperands::None;
  std::int8_t Pops = 0;
  std::int8_t Pushes = 0;
  bool Valid = false;
};

// The shape of opcode `op`; Valid is false outside 0 to 130.
const TOpcodeShape& OpcodeShape(std::int32_t op);

// Checks the compiled form of a part as read from a board before anything
// runs it: every statement's length and end pair, its opcodes, operand
// words, pool and equation indexes, variable indexes and the kind of their
// bindings, jump targets and the value-stack depth along every path. Also
// the equation records and the part's event table. Returns "" when the form
// is sound, else why it is not (for the log of the recompile).
std::string ValidateCompiledForm(const TObj& part);

// Clears the run state that a stored statement may carry (running, refused)
// so that a freshly loaded statement can start.
void ClearStatementRunState(TObj& part);
