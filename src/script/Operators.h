#pragma once

#include "script/Values.h"

// The operators of the expression language over loaded values (tags 0 to 2).
// A two-operand operator leaves its result in the left operand.

void UnaryPlus(TValue& v);
void Negate(TValue& v);
void LogicalNot(TValue& v);
void Complement(TValue& v);

void Multiply(TValue& left, const TValue& right);
void Divide(TValue& left, const TValue& right, TRunErrors& errors);
void Remainder(TValue& left, const TValue& right, TRunErrors& errors);
void Add(TValue& left, const TValue& right);
void Subtract(TValue& left, const TValue& right);
void Concatenate(TValue& left, const TValue& right);
void LogicalAnd(TValue& left, const TValue& right);
void LogicalOr(TValue& left, const TValue& right);
void BitAnd(TValue& left, const TValue& right);
void BitXor(TValue& left, const TValue& right);
void BitOr(TValue& left, const TValue& right);
void ShiftLeft(TValue& left, const TValue& right);
void ShiftRight(TValue& left, const TValue& right);

enum class TComparison { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };

// Brings both operands to reals when every text among them looks like a
// number, else to texts; returns true for texts.
bool PrepareComparison(TValue& left, TValue& right);
void Compare(TComparison kind, TValue& left, TValue& right);

// The operator of a reduction assignment ("=+=" and its kin, given by the
// opcode of its plain operator: "+", "-", "*", "/", "%", "&", "|" or "^"):
// the right value in the first repetition, else the two combined.
enum class TReduction { Add, Subtract, Multiply, Divide, Remainder, BitAnd, BitOr, BitXor };
void Reduce(TReduction kind, TValue& left, TValue& right, bool firstRepetition, TRunErrors& errors);
