#pragma once

#include <cstdint>

#include "model/ChangeCode.h"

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

// Opcodes of compiled statements. Compiled code is stored with boards and run
// as read, so every number here is a stored format and never changes.
enum TOpcode : std::int32_t {
  kOpBegin = 0,      // operand: the statement's length word
  kOpEnd = 1,        // operand: token index | 0x80000000
  kOpDrop = 2,       // operand: n
  kOpInteger = 3,    // operand: the value
  kOpReal = 4,       // operand: constant-pool index
  kOpString = 5,     // operand: string-pool index, -1 the empty string
  kOpVariable = 6,   // operand: variable
  kOpElement = 7,    // operands: variable, subscript count
  kOpTarget = 8,     // operand: variable
  kOpCompoundTarget = 9,          // operand: variable; pushes target and value
  kOpElementTarget = 10,          // operands: variable, subscript count
  kOpCompoundElementTarget = 11,  // operands: variable, subscript count
  kOpDeclareArray = 12,           // operands: variable, size count
  kOpDeclareArrayTarget = 13,     // operands: variable, size count
  kOpAssign = 14,                 // "=" into 8 or 13
  kOpAssignElement = 15,          // "=" into 10, compound store into 11
  kOpDelayedAssign = 16,          // "#=" into 8 or 13
  kOpDelayedAssignElement = 17,   // "#=" into 10
  kOpUnaryPlus = 18,
  kOpNegate = 19,
  kOpNot = 20,
  kOpBitNot = 21,
  kOpPrint = 22,  // prefix "??"
  kOpMultiply = 23,
  kOpDivide = 24,
  kOpRemainder = 25,
  kOpAddOld = 26,  // addition as 116; never written by the compiler
  kOpSubtract = 27,
  kOpLogicalAnd = 28,
  kOpLogicalOr = 29,
  kOpBitAnd = 30,
  kOpBitXor = 31,
  kOpBitOr = 32,
  kOpShiftLeft = 33,
  kOpShiftRight = 34,
  kOpEqual = 35,
  kOpNotEqual = 36,
  kOpGreater = 37,
  kOpLess = 38,
  kOpGreaterEqual = 39,
  kOpLessEqual = 40,
  kOpComma = 41,
  kOpStoreCoefficients = 42,  // operand: equation-list index
  kOpConditionPrefix = 43,    // operands: k, then k condition words
  kOpStoreIfCondition = 44,   // operand: if-variable
  kOpJumpIfFalse = 45,        // operand: jump count ("?")
  kOpJump = 46,               // operand: jump count (":")
  kOpCallUser = 47,           // operands: function variable, n, n parameter variables
  kOpRepeatPick = 48,         // "@"(...); operand: n
  kOpGetImage = 49,           // operand: part reference
  kOpReversedAdd = 50,        // "=+="
  kOpReversedSubtract = 51,   // "=-="
  kOpReversedMultiply = 52,   // "=*="
  kOpNop53 = 53,
  kOpReversedDivide = 54,  // "=/="
  kOpDraw2 = 55,           // operand: part reference (55 to 67)
  kOpSet2 = 56,
  kOpSet3 = 57,
  kOpRun2 = 58,
  kOpRun0 = 59,
  kOpRun1 = 60,
  kOpStop = 61,
  kOpGoto1 = 62,
  kOpGoto2 = 63,
  kOpDraw3 = 64,
  kOpReversedRemainder = 65,  // "=%="
  kOpSetPageTime1 = 66,
  kOpSetPageTime2 = 67,
  kOpReversedBitAnd = 68,  // "=&="
  kOpStr2 = 69,
  kOpStrPos2 = 70,
  kOpReversedBitOr = 71,   // "=|="
  kOpReversedBitXor = 72,  // "=^="
  kOpStrPos3 = 73,
  kOpAbs = 74,
  kOpACos = 75,
  kOpACosh = 76,
  kOpASin = 77,
  kOpASinh = 78,
  kOpATan = 79,
  kOpATan2 = 80,
  kOpATanh = 81,
  kOpCeil = 82,
  kOpCos = 83,
  kOpCosh = 84,
  kOpCoTan = 85,
  kOpExp = 86,
  kOpFact = 87,
  kOpFloor = 88,
  kOpHypot = 89,
  kOpLog = 90,
  kOpLog2 = 91,
  kOpLog10 = 92,
  kOpLogN = 93,
  kOpPow = 94,
  kOpRandG = 95,
  kOpRand1 = 96,
  kOpRand0 = 97,
  kOpSin = 98,
  kOpSinh = 99,
  kOpSqrt = 100,
  kOpTan = 101,
  kOpTanh = 102,
  kOpStr1 = 103,
  kOpStrF = 104,
  kOpStrH2 = 105,
  kOpDollar = 106,  // "$"
  kOpNum = 107,
  kOpCharCode = 108,
  kOpStrH1 = 109,
  kOpSimStop = 110,
  kOpGetDays = 111,
  kOpGetDate = 112,
  kOpGet1 = 113,  // operand: part reference
  kOpGet2 = 114,  // operand: part reference
  kOpPartZero = 115,  // operand: part reference; never written by the compiler
  kOpAdd = 116,
  kOpConcat = 117,  // "!!"
  kOpGetBackImage = 118,  // operand: part reference
  kOpGetViewImage = 119,  // operand: part reference
  kOpSubString = 120,
  kOpNop121 = 121,
  kOpRange = 122,         // ":" inside square brackets
  kOpCompoundStore = 123, // store of a compound assignment into a target of 9
  kOpSimStart = 124,
  kOpSimEnd = 125,
  kOpLoad = 126,
  kOpLine2 = 127,
  kOpLine4 = 128,
  kOpLine5 = 129,
  kOpLine6 = 130,
  kOpCount = 131,  // words of 131 or more are no opcodes
};

// System-variable ids: the attributes and events of a part that statements
// read, and the lower-case names of the part functions (30 to 44 but 36, 43).
// They are at the same time event codes of parts, cause codes of runs and
// change codes of the change hub, whose table holds their numbers.
enum : int {
  kSysPagePos = CodeNumber(TChangeCode::PagePos),
  kSysX = CodeNumber(TChangeCode::X),
  kSysY = CodeNumber(TChangeCode::Y),
  kSysAlpha = CodeNumber(TChangeCode::Alpha),
  kSysAngle = CodeNumber(TChangeCode::Angle),
  kSysScaleX = CodeNumber(TChangeCode::ScaleX),
  kSysWidth = CodeNumber(TChangeCode::Width),
  kSysScaleY = CodeNumber(TChangeCode::ScaleY),
  kSysHeight = CodeNumber(TChangeCode::Height),
  kSysText = CodeNumber(TChangeCode::Text),
  kSysPageCount = CodeNumber(TChangeCode::PageCount),
  kSysRepeat = CodeNumber(TChangeCode::Repeat),  // "@": never a trigger
  kSysNameNumber = CodeNumber(TChangeCode::NameNumber),
  kSysData = CodeNumber(TChangeCode::Data),
  kSysPageName = CodeNumber(TChangeCode::PageName),
  kSysMouseDown = CodeNumber(TChangeCode::MouseDown),
  kSysMouseClick = CodeNumber(TChangeCode::MouseClick),
  kSysMouseSelect = CodeNumber(TChangeCode::MouseSelect),
  kSysMouseDrag = CodeNumber(TChangeCode::MouseDrag),
  kSysKeyDown = CodeNumber(TChangeCode::KeyDown),
  kSysKeyPress = CodeNumber(TChangeCode::KeyPress),
  kSysKeyUp = CodeNumber(TChangeCode::KeyUp),
  kSysMouseOver = CodeNumber(TChangeCode::MouseOver),
  kSysMouseX = CodeNumber(TChangeCode::MouseX),  // 24 to 29 are registered on the board root
  kSysMouseY = CodeNumber(TChangeCode::MouseY),
  kSysSimStart = CodeNumber(TChangeCode::SimStart),
  kSysSimTime = CodeNumber(TChangeCode::SimTime),
  kSysNowTime = CodeNumber(TChangeCode::NowTime),
  kSysNowDate = CodeNumber(TChangeCode::NowDate),
  kSysFunctionGetImage = CodeNumber(TChangeCode::GetImage),
  kSysFunctionGetBackImage = CodeNumber(TChangeCode::GetBackImage),
  kSysFunctionGetViewImage = CodeNumber(TChangeCode::GetViewImage),
  kSysFunctionSet = CodeNumber(TChangeCode::Set),
  kSysFunctionGet = CodeNumber(TChangeCode::Get),
  kSysFunctionSetPageTime = CodeNumber(TChangeCode::SetPageTime),
  kSysPageAnimation = CodeNumber(TChangeCode::PageAnimation),  // no name of its own; reads back as "@error"
  kSysFunctionStop = CodeNumber(TChangeCode::Stop),
  kSysFunctionGoto = CodeNumber(TChangeCode::Goto),
  kSysFunctionDraw = CodeNumber(TChangeCode::Draw),
  kSysError = CodeNumber(TChangeCode::Error),
  kSysFunctionRun = CodeNumber(TChangeCode::Run),
};

// Causes of a run (RunCause).
enum : int {
  kCauseVariable = 0,
  kCauseRecordReset = 100,
  kCauseCompiled = 200,
  kCauseEquation = 201,
  kCauseSolved = 203,
  kCauseConnectorGone = 204,
  kCauseConnector = 205,
  kCauseDelayed = 206,
  kCauseParameter = 207,
  kCauseFunction = 208,
  kCauseIfBlock = 209,
  kCausePlayback = 210,
};
