#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ProgramFormat.h"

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
  // The entries whose text begins with each byte (ASCII letters lowered), as
  // [first, last) of TokenTable: a look-up searches only those.
  std::array<std::pair<std::int32_t, std::int32_t>, 256> ByFirstByte{};
  std::vector<std::pair<std::string, int>> SystemVariables;
  std::vector<std::pair<std::string, int>> InternalAttributes;
};

// Compares two texts without regard to ASCII case (bytes of other characters
// compare as they are).
bool EqualNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
