#pragma once

#include <cstdint>
#include <string>

class TObj;

// The compiled form of a part lives in the part itself (TObj::Code,
// Constants, StringPool, Variables, Equations, EventTable). This header fixes
// the layout of its words and keys: it is a stored format.
//
// A statement: 0, length word, [43 k cond...], body, [2 n], [44 v], 1, token.
// Variable operands are the index of the name entry of a pair of the variable
// list (always even: TObj::Variables[operand / 2]).

// Word 1 of a statement.
constexpr std::uint32_t kLengthMask = 0x00FFFFFF;  // the length the compiler writes
constexpr std::uint32_t kStepMask = 0x0FFFFFFF;    // what walkers step by
constexpr std::uint32_t kRunningBit = 0x80000000;
constexpr std::uint32_t kRefusedBit = 0x40000000;
constexpr std::uint32_t kEquationOrIfBit = 0x20000000;  // an equation statement; the if state of 44

// The last word of a statement: the token index of its first token | bit 31.
constexpr std::uint32_t kEndTokenBit = 0x80000000;

// A condition word of the prefix: the if-variable in the low 16 bits, this
// bit when the statement lies in the else branch.
constexpr std::uint32_t kElseBranchBit = 0x10000;

// Key word of a name entry.
constexpr std::uint32_t kKeyTypeMask = 0xFF;  // 0 real, 1 integer, 2 text, 9 none
constexpr int kKeyIdShift = 8;                // bits 8-19 system-variable id
constexpr std::uint32_t kKeyIdMask = 0xFFF;
constexpr int kKeyRelationShift = 20;  // bits 20-23
constexpr std::uint32_t kKeyKeep = 0x01000000;
constexpr std::uint32_t kKeyAssigned = 0x08000000;
constexpr std::uint32_t kKeyNamed = 0x10000000;
constexpr std::uint32_t kKeyChanged = 0x20000000;
constexpr std::uint32_t kKeyRegistered = 0x40000000;
constexpr std::uint32_t kIfVariableKey = 0x50100001;  // relation 1, integer, registered, named

// Relations of a variable-list entry.
enum : int {
  kRelationOwn = 1,      // x
  kRelationSelf = 2,     // @x
  kRelationChild = 3,    // P@x
  kRelationParent = 4,   // @@x
  kRelationSibling = 5,  // @S@x
};

inline int KeyRelation(std::uint32_t key) { return static_cast<int>((key >> kKeyRelationShift) & 0xF); }
inline int KeyAttributeId(std::uint32_t key) { return static_cast<int>((key >> kKeyIdShift) & kKeyIdMask); }
inline std::uint32_t StatementStep(std::int32_t word1) { return static_cast<std::uint32_t>(word1) & kStepMask; }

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
