#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ChangeCode.h"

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

// Token classes (TTokenEntry::Class).
enum TTokenClass : std::uint8_t {
  kClassNone0 = 0,
  kClassNone1 = 1,
  kClassName = 2,
  kClassArrayName = 3,
  kClassCallName = 4,
  kClassBuiltin = 5,
  kClassPartFunction = 6,
  kClassInteger = 10,
  kClassReal = 11,
  kClassString = 12,
  kClassInt = 13,
  kClassDouble = 14,
  kClassStringType = 15,
  kClassSemicolon = 17,
  kClassOpenParen = 18,
  kClassCloseParen = 19,
  kClassOpenBracket = 20,
  kClassCloseBracket = 21,
  kClassOpenBrace = 22,
  kClassCloseBrace = 23,
  kClassAssign = 24,    // "=", "#="
  kClassCompound = 25,  // compound assignments
  kClassPrefixPlus = 26,
  kClassPrefixMinus = 27,
  kClassPrefixNot = 28,
  kClassPrefixBitNot = 29,
  kClassPrefixPrint = 30,  // "??"
  kClassPlus = 31,
  kClassConcat = 32,  // "!!"
  kClassMinus = 33,
  kClassMultiply = 34,
  kClassDivide = 35,
  kClassRemainder = 36,
  kClassAnd = 37,  // "&", "^", "&&"
  kClassOr = 38,   // "|", "||"
  kClassShiftLeft = 40,
  kClassShiftRight = 41,
  kClassEqual = 42,
  kClassNotEqual = 43,
  kClassGreater = 44,
  kClassLess = 45,
  kClassGreaterEqual = 46,
  kClassLessEqual = 47,
  kClassHash = 48,
  kClassRange = 49,
  kClassComma = 50,
  kClassIf = 51,
  kClassQuestion = 52,
  kClassElse = 53,
  kClassColon = 54,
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

// One entry of the token table.
struct TTokenEntry {
  std::string Text;
  std::int32_t Index = 0;  // position in the sorted table
  TTokenClass Class = kClassNone0;
  std::int32_t Precedence = 0;  // smaller binds tighter; 100 brackets
  std::int32_t ArgCount = 0;    // -1 any number
  std::int32_t Opcode = 0;      // 0 none
};

// The language's fixed tables: the token table and the two tables between
// attribute names and ids. Built once, never changed; shared by every
// compiler and lexer of the process.
class TVocabulary {
 public:
  static const TVocabulary& Get();

  // The first entry of that text, without regard to case; null when absent.
  const TTokenEntry* Find(std::string_view text) const;
  // The entries that share the text of `entry` (overloads), in table order.
  std::pair<const TTokenEntry*, const TTokenEntry*> Overloads(const TTokenEntry& entry) const;
  // The one entry of a class the compiler refers to directly: name, array
  // name, call name, the literals, the type keywords, ";", brackets, infix
  // and prefix "+" and "-", "!!", ",", "?", ":" and the range ":".
  const TTokenEntry& Entry(TTokenClass tokenClass) const;
  const std::vector<TTokenEntry>& Tokens() const { return TokenTable; }

  // "@" + name in the system-variable table; 0 when absent, and for part
  // function names unless allowFunctions.
  int SystemVariableId(std::string_view nameWithoutAt, bool allowFunctions) const;
  // Name with its "@": the system-variable table, then the internal one; 0.
  int AttributeNameToId(std::string_view name) const;
  // The first name of the id in either table; "" when none.
  std::string AttributeIdToName(int id) const;

 private:
  TVocabulary();
  void AddTokenEntry(std::string text, TTokenClass tokenClass, int precedence, int argCount, int opcode);

  std::vector<TTokenEntry> TokenTable;
  std::array<std::int16_t, 56> FirstOfClass{};  // index into TokenTable, -1 none
  std::vector<std::pair<std::string, int>> SystemVariables;
  std::vector<std::pair<std::string, int>> InternalAttributes;
};

// Compares two texts without regard to ASCII case (bytes of other characters
// compare as they are).
bool EqualNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
