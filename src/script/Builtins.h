#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/Values.h"

// The numeric and string built-ins of the expression language over plain
// values, and the program's random generator and date numbers.

// The one-argument maths functions (opcodes 74 to 102 but 80, 87, 89, 93 to
// 97) and the two-argument ones (80, 89, 93, 94): the real result. A function
// of the maths library that fails reports "<name> <kind text>" with code 4 and
// gives 0; the functions computed without that report (ACosh, ASinh, ATanh,
// Log2, LogN, CoTan) end the statement with a TRunFault instead.
double MathFunction(int opcode, double x, TRunErrors& errors);
double MathFunction2(int opcode, double x, double y, TRunErrors& errors);

// n! of x truncated; beyond 170 "Fact関数 オーバーフロー" (code 4) and 170!.
double Factorial(double x, TRunErrors& errors);

// The generator's state, shared by the whole program.
extern std::uint32_t RandomState;
// Seeds the state from the high-resolution clock (when the run engine starts).
void SeedRandom();
// One step: state × 134775813 + 1.
std::uint32_t RandomStep();
// One step, then the high 32 bits of state × n: a draw in 0 .. n - 1.
std::uint32_t RandomBelow(std::uint32_t n);
double RandomInteger(double n);          // "Rand"(n)
double RandomUniform();                  // "Rand"()
double RandomNormal(double mean, double deviation);  // "RandG"

// "Str" with a width: the value (a text keeps the decimals it was written with).
std::string NumberTextToWidth(const TValue& value, double width);
// "StrF": the empty text when the mask cannot format the value.
std::string NumberTextByMask(const std::string& mask, double value);
// "StrH": uppercase hexadecimal of the 32-bit pattern; with digits padded
// with zeros to at most 16 characters (never cut).
std::string HexText(double value);
std::string HexText(double value, double digits);

// Characters are counted by the UTF-8 lead byte (0xC0-0xDF two bytes,
// 0xE0-0xEF three, any other non-ASCII lead four), never past the end.
std::size_t Utf8CharBytes(std::string_view text, std::size_t pos);
std::size_t Utf8CharCount(std::string_view text);

// "StrPos": the character index of the pattern from character `start` on,
// -1 when absent.
std::int32_t TextPosition(std::string_view text, std::string_view pattern, std::int32_t start);
// "SubString": `count` characters from character `start`.
std::string TextPart(std::string_view text, double start, double count);
// "$": the text whose bytes are the code, most significant first, up to a zero byte.
std::string CodeText(std::int32_t code);
// "CharCode": the first character's bytes as a big-endian number.
double CharCodeOf(std::string_view text);

// Dates yyyymmdd and day numbers counted from 31 December 1899 (1 January 1900
// is day 1); 0 for a date that does not exist or a day number out of range.
std::int32_t DayNumberOfDate(double date);
std::int32_t DateOfDayNumber(double days);
