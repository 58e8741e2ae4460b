/*
 * Checks a part's stored compiled code before it runs and recompiles the part when the check
 * fails. A table of opcode shapes, built once, gives each opcode's inline operand words and its
 * value-stack pops and pushes. TValidator walks the statements one by one and uses that table to
 * check each operand against the part's pools, variable list and equations. It also tracks stack
 * depth along forward jumps. AdoptStoredCode first clears stored run bits and prunes the event
 * table, then keeps the code only if it is present for non-blank source and passes validation;
 * otherwise it calls CompilePart.
 */
#include "script/Code.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "model/Obj.h"
#include "model/EquationData.h"
#include "script/Prog.h"
#include "script/Vocabulary.h"

namespace {

using TShapeTable = std::array<TOpcodeShape, kOpCount>;

TShapeTable BuildShapes() {
  // The table is value-initialised, so any opcode never set below keeps Valid false and
  // CheckStatement refuses it; a later set for the same opcode replaces the earlier entry.
  TShapeTable t{};
  auto set = [&t](int op, TOperands operands, int pops, int pushes) {
    t[static_cast<std::size_t>(op)] = {operands, static_cast<std::int8_t>(pops), static_cast<std::int8_t>(pushes), true};
  };
  // plain means no inline operands and one pushed result, so plain(op, 2) describes a binary
  // operator.
  auto plain = [&set](int op, int pops) { set(op, TOperands::None, pops, 1); };
  set(kOpBegin, TOperands::None, 0, 0);
  set(kOpEnd, TOperands::TokenIndex, 0, 0);
  set(kOpDrop, TOperands::Count, -1, 0);
  set(kOpInteger, TOperands::Value, 0, 1);
  set(kOpReal, TOperands::Constant, 0, 1);
  set(kOpString, TOperands::String, 0, 1);
  set(kOpVariable, TOperands::Variable, 0, 1);
  set(kOpElement, TOperands::VariableCount, -1, 1);
  set(kOpTarget, TOperands::Variable, 0, 1);
  set(kOpCompoundTarget, TOperands::Variable, 0, 2);
  set(kOpElementTarget, TOperands::VariableCount, -1, 1);
  set(kOpCompoundElementTarget, TOperands::VariableCount, -1, 2);
  set(kOpDeclareArray, TOperands::VariableCount, -1, 1);
  set(kOpDeclareArrayTarget, TOperands::VariableCount, -1, 1);
  // The range loops rely on the enum giving every opcode between the two bounds the same shape.
  for (int op = kOpAssign; op <= kOpDelayedAssignElement; ++op) plain(op, 2);
  for (int op = kOpUnaryPlus; op <= kOpPrint; ++op) plain(op, 1);
  for (int op = kOpMultiply; op <= kOpComma; ++op) plain(op, 2);
  set(kOpStoreCoefficients, TOperands::Equation, -1, 0);
  set(kOpConditionPrefix, TOperands::Prefix, 0, 0);
  set(kOpStoreIfCondition, TOperands::Variable, 0, 0);
  set(kOpJumpIfFalse, TOperands::Jump, 1, 0);
  set(kOpJump, TOperands::Jump, 0, 0);
  set(kOpCallUser, TOperands::UserCall, -1, 1);
  set(kOpRepeatPick, TOperands::Count, -1, 1);
  for (int op : {kOpReversedAdd, kOpReversedSubtract, kOpReversedMultiply, kOpReversedDivide, kOpReversedRemainder,
                 kOpReversedBitAnd, kOpReversedBitOr, kOpReversedBitXor, kOpStr2, kOpStrPos2, kOpStrF, kOpStrH2, kOpAdd,
                 kOpConcat, kOpRange, kOpCompoundStore, kOpLoad, kOpLine2})
    plain(op, 2);
  set(kOpNop53, TOperands::None, 0, 0);
  set(kOpNop121, TOperands::None, 0, 0);
  // Each part function reads one part-reference operand, pops its listed argument count and pushes
  // one result; kOpGetBackImage, for example, pops 4.
  const std::pair<int, int> partFunctions[] = {{kOpGetImage, 3}, {kOpDraw2, 2},       {kOpDraw3, 3},         {kOpSet2, 2},
                                               {kOpSet3, 3},     {kOpRun2, 2},        {kOpRun1, 1},          {kOpRun0, 0},
                                               {kOpStop, 0},     {kOpGoto1, 1},       {kOpGoto2, 2},         {kOpSetPageTime1, 1},
                                               {kOpSetPageTime2, 2}, {kOpGet1, 1},    {kOpGet2, 2},          {kOpPartZero, 0},
                                               {kOpGetBackImage, 4}, {kOpGetViewImage, 4}};
  for (const auto& [op, pops] : partFunctions) set(op, TOperands::PartReference, pops, 1);
  for (int op = kOpAbs; op <= kOpTanh; ++op) plain(op, 1);
  for (int op : {kOpATan2, kOpHypot, kOpLogN, kOpPow, kOpRandG}) plain(op, 2);
  plain(kOpRand0, 0);
  for (int op : {kOpStr1, kOpDollar, kOpNum, kOpCharCode, kOpStrH1, kOpGetDays, kOpGetDate}) plain(op, 1);
  for (int op : {kOpSimStop, kOpSimStart, kOpSimEnd}) plain(op, 0);
  for (int op : {kOpStrPos3, kOpSubString}) plain(op, 3);
  plain(kOpLine4, 4);
  plain(kOpLine5, 5);
  plain(kOpLine6, 6);
  return t;
}

// True for an id that has a vocabulary name and is no higher than kSysFunctionRun.
bool IsSystemVariableId(int id) { return !TVocabulary::Get().AttributeIdToName(id).empty() && id <= kSysFunctionRun; }

// Checks one part's compiled form; the first fault found ends the check.
class TValidator {
 public:
  // Holds references to the part and its code, so the part must outlive the validator; Fault keeps
  // only the first failure.
  explicit TValidator(const TObj& part) : Part(part), Code(part.Code) {}

  // Equations are checked first so that EquationStored is sized before statements mark it.
  // StatementStep is trusted only after CheckStatement has bounded the length to at least 4 and
  // within Code, so the loop always advances and stays in range. Returns an empty string on
  // success.
  std::string Run() {
    if (!CheckEquations()) return Fault;
    std::size_t s = 0;
    while (s < Code.size()) {
      if (!CheckStatement(s)) return Fault;
      s += StatementStep(Code[s + 1]);
    }
    for (std::size_t i = 0; i < Part.Equations.size(); ++i) {
      if (!EquationStored[i]) {
        Fail("equation " + std::to_string(i) + " is stored by no statement");
        return Fault;
      }
    }
    return {};
  }

 private:
  // Always returns false, so a check can be written as return ok || Fail(...).
  bool Fail(std::string why) {
    Fault = std::move(why);
    return false;
  }

  // Widens to 64 bits so that sums such as p + 2 + offset cannot overflow 32-bit arithmetic.
  std::int64_t Word(std::size_t i) const { return Code[i]; }

  // A variable operand: the even index of a pair of the variable list.
  const TVariableEntry* VariableAt(std::int64_t operand) const {
    // Operand 6 names entry 3; an odd, negative or too-large operand names none.
    if (operand < 0 || operand % 2 != 0 || operand / 2 >= static_cast<std::int64_t>(Part.Variables.size())) return nullptr;
    return &Part.Variables[static_cast<std::size_t>(operand / 2)];
  }

  // An own user variable (if-variables, user functions and their parameters).
  bool IsOwnVariable(const TVariableEntry& e) const {
    return KeyRelation(e.Key) == kRelationOwn && e.Value != nullptr && KeyAttributeId(e.Key) == 0;
  }

  // What a value operand may be bound to: an own variable, an attribute of a
  // part of this board, or another part's variable that that part owns.
  bool IsBound(const TVariableEntry& e) const {
    const int relation = KeyRelation(e.Key);
    const int id = KeyAttributeId(e.Key);
    // Any relation outside own..sibling is never bound.
    if (relation < kRelationOwn || relation > kRelationSibling) return false;
    if (relation == kRelationOwn) return IsOwnVariable(e) && !e.ForeignValue;
    // Outside the own relation, the entry must hold no value of its own and must reference a part
    // under the same root as this one.
    if (e.Value) return false;
    const TObj* bound = e.Referenced.Get();
    if (!bound || bound->Root != Part.Root) return false;
    // A nonzero id must be a named system variable; under the self relation it must reference this
    // very part.
    if (id != 0) return IsSystemVariableId(id) && !e.ForeignValue && (relation != kRelationSelf || bound == &Part);
    // A user variable of another part is reached only through ForeignValue, and only when that
    // pointer equals the value of one of the referenced part's own entries.
    if (relation == kRelationSelf || !e.ForeignValue) return false;
    for (const TVariableEntry& other : bound->Variables)
      if (other.Value.get() == e.ForeignValue) return true;
    return false;
  }

  // A user variable of this part or of another (a call of C@F, its C@F_1 ...).
  bool IsUserVariable(const TVariableEntry& e) const { return KeyAttributeId(e.Key) == 0 && IsBound(e); }

  // A part reference is a child-to-sibling relation to a part under the same root, with neither a
  // value nor a foreign value.
  bool IsPartBinding(const TVariableEntry& e) const {
    const TObj* bound = e.Referenced.Get();
    return bound && bound->Root == Part.Root && !e.Value && !e.ForeignValue && KeyRelation(e.Key) >= kRelationChild &&
           KeyRelation(e.Key) <= kRelationSibling;
  }

  bool CheckEquations() {
    // Resets the stored flags, one per equation; Run later requires each flag to be set by some
    // statement.
    EquationStored.assign(Part.Equations.size(), false);
    for (std::size_t i = 0; i < Part.Equations.size(); ++i) {
      const TEquationData* equation = Part.Equations[i].get();
      if (!equation || equation->Owner != &Part) return Fail("equation " + std::to_string(i) + " belongs elsewhere");
      if (equation->Coefficients.size() > 65536) return Fail("equation " + std::to_string(i) + " too long");
      for (std::uint32_t term : equation->Terms) {
        // The low 24 bits of each term are a variable operand, so the same even-index rule
        // applies.
        const TVariableEntry* e = VariableAt(term & 0xFFFFFF);
        if (!e || !IsBound(*e) || !e->Variable()) return Fail("equation " + std::to_string(i) + " names no variable");
      }
    }
    return true;
  }

  bool CheckStatement(std::size_t s);
  bool CheckOperands(std::size_t s, std::size_t p, std::size_t end, const TOpcodeShape& shape, int& pops, int& width);

  const TObj& Part;
  const std::vector<std::int32_t>& Code;
  std::vector<bool> EquationStored;
  std::string Fault;
};

bool TValidator::CheckOperands(std::size_t s, std::size_t p, std::size_t end, const TOpcodeShape& shape, int& pops,
                               int& width) {
  const std::int32_t op = Code[p];
  // True when the operand words p+1 .. p+words all lie before the end pair at end.
  auto have = [&](std::size_t words) { return p + words < end; };  // operand words before the end pair
  pops = shape.Pops;
  // Width counts the opcode word itself plus its operands and tells the caller where the next
  // opcode starts.
  width = 1;
  switch (shape.Operands) {
    case TOperands::None:
      return true;
    case TOperands::Value:
      width = 2;
      return have(1) || Fail("operand past the statement");
    case TOperands::Count:
      width = 2;
      if (!have(1) || Word(p + 1) < 0) return Fail("bad count");
      // Counts are capped at 2^30, so a huge count becomes a stack-underflow failure rather than
      // an int overflow.
      pops = static_cast<int>(std::min<std::int64_t>(Word(p + 1), 1 << 30));
      return true;
    case TOperands::Constant:
      width = 2;
      if (!have(1) || Word(p + 1) < 0 || Word(p + 1) >= static_cast<std::int64_t>(Part.Constants.size()))
        return Fail("constant out of the pool");
      return true;
    case TOperands::String:
      width = 2;
      // A string index of -1 is accepted in addition to the pool's own indexes.
      if (!have(1) || Word(p + 1) < -1 || Word(p + 1) >= static_cast<std::int64_t>(Part.StringPool.size()))
        return Fail("string out of the pool");
      return true;
    case TOperands::Variable: {
      width = 2;
      const TVariableEntry* e = have(1) ? VariableAt(Word(p + 1)) : nullptr;
      if (!e) return Fail("variable out of the list");
      // kOpStoreIfCondition needs an own variable; every other variable operand may be any bound
      // entry.
      const bool sound = op == kOpStoreIfCondition ? IsOwnVariable(*e) : IsBound(*e);
      return sound || Fail("variable of the wrong kind");
    }
    case TOperands::VariableCount: {
      width = 3;
      const TVariableEntry* e = have(2) ? VariableAt(Word(p + 1)) : nullptr;
      if (!e || !IsBound(*e)) return Fail("variable out of the list");
      const std::int64_t n = Word(p + 2);
      const bool declaration = op == kOpDeclareArray || op == kOpDeclareArrayTarget;
      // A declaration takes one size per written dimension: none for int a[].
      if (n < 0 || (declaration && (n > 4 || !IsOwnVariable(*e)))) return Fail("bad subscript count");
      pops = static_cast<int>(std::min<std::int64_t>(n, 1 << 30));
      return true;
    }
    case TOperands::Equation: {
      width = 2;
      const std::int64_t index = have(1) ? Word(p + 1) : -1;
      if (index < 0 || index >= static_cast<std::int64_t>(Part.Equations.size())) return Fail("equation out of the list");
      const TEquationData& equation = *Part.Equations[static_cast<std::size_t>(index)];
      // An equation belongs only to the statement recorded in it, and marking it here is what lets
      // Run's final check pass.
      if (equation.Statement != static_cast<std::int64_t>(s)) return Fail("equation of another statement");
      EquationStored[static_cast<std::size_t>(index)] = true;
      pops = static_cast<int>(equation.Coefficients.size());
      return true;
    }
    case TOperands::Jump:
      width = 2;
      return have(1) || Fail("operand past the statement");
    case TOperands::UserCall: {
      const TVariableEntry* function = have(2) ? VariableAt(Word(p + 1)) : nullptr;
      if (!function || !IsUserVariable(*function)) return Fail("call of no function");
      const std::int64_t n = Word(p + 2);
      // Needs 3 + n words before end: with n = 2 the call spans p .. p+4, so end must be at least
      // p+5.
      if (n < 0 || static_cast<std::int64_t>(end - p) <= 3 + n) return Fail("bad argument count");
      for (std::int64_t k = 0; k < n; ++k) {
        const TVariableEntry* parameter = VariableAt(Word(p + 3 + static_cast<std::size_t>(k)));
        if (!parameter || !IsUserVariable(*parameter)) return Fail("parameter of the wrong kind");
      }
      pops = static_cast<int>(n);
      width = static_cast<int>(3 + n);
      return true;
    }
    case TOperands::PartReference: {
      width = 2;
      if (!have(1)) return Fail("operand past the statement");
      // -1 names no part and is accepted as is.
      if (Word(p + 1) == -1) return true;
      const TVariableEntry* e = VariableAt(Word(p + 1));
      return (e && IsPartBinding(*e)) || Fail("part reference of the wrong kind");
    }
    case TOperands::TokenIndex:
    case TOperands::Prefix:
      // These operand kinds belong only to the statement frame, the end pair and the condition
      // prefix, which CheckStatement reads itself.
      return Fail("statement frame inside a body");
  }
  // Reached for an operand kind outside the enum's named values.
  return Fail("unknown operands");
}

bool TValidator::CheckStatement(std::size_t s) {
  // A statement is a begin pair, an optional condition prefix, a body and an end pair whose second
  // word has kEndTokenBit set.
  if (s + 1 >= Code.size() || Code[s] != kOpBegin) return Fail("no statement at " + std::to_string(s));
  const std::uint32_t word1 = static_cast<std::uint32_t>(Code[s + 1]);
  const std::size_t length = StatementStep(Code[s + 1]);
  // At least 4 words are needed for the two pairs; length 4 gives end = s + 2 and an empty body,
  // which passes with depth 0.
  if ((word1 & 0x0F000000) != 0 || length < 4 || length > Code.size() - s) return Fail("bad length at " + std::to_string(s));
  const std::size_t end = s + length - 2;
  if (Code[end] != kOpEnd || (static_cast<std::uint32_t>(Code[end + 1]) & kEndTokenBit) == 0)
    return Fail("no end pair at " + std::to_string(s));

  std::size_t p = s + 2;
  if (p < end && Code[p] == kOpConditionPrefix) {
    const std::int64_t k = p + 1 < end ? Word(p + 1) : -1;
    // The k condition words must fit before end, after the prefix pair's own two words.
    if (k < 0 || k > static_cast<std::int64_t>(end - p - 2)) return Fail("bad condition prefix");
    for (std::size_t i = 0; i < static_cast<std::size_t>(k); ++i) {
      const std::uint32_t condition = static_cast<std::uint32_t>(Code[p + 2 + i]);
      // A condition word may have nothing set above bit 16, and its low 16 bits must be a variable
      // operand that names an own variable.
      const TVariableEntry* e = (condition & ~0x1FFFFu) == 0 ? VariableAt(condition & 0xFFFF) : nullptr;
      if (!e || !IsOwnVariable(*e)) return Fail("bad condition word");
    }
    p += 2 + static_cast<std::size_t>(k);
  }

  // Value-stack depth along the code: jumps only go forward, so one pass
  // sees every path; -1 marks code that no path reaches.
  std::vector<int> joins(end - s + 1, -1);
  // Marks each index where an opcode starts, so that a jump landing inside an operand can be
  // caught at the end.
  std::vector<bool> boundary(end - s + 1, false);
  int depth = 0;
  while (p < end) {
    int& join = joins[p - s];
    boundary[p - s] = true;
    if (join >= 0) {
      if (depth >= 0 && depth != join) return Fail("paths meet with different stack depths");
      // A landing recorded by an earlier jump sets the depth here, which also makes code after an
      // unconditional jump reachable again.
      depth = join;
    }
    if (depth < 0) return Fail("unreachable code");
    const std::int32_t op = Code[p];
    const TOpcodeShape& shape = OpcodeShape(op);
    if (!shape.Valid || op == kOpBegin || op == kOpEnd) return Fail("bad opcode " + std::to_string(op));
    int pops = 0;
    int width = 1;
    if (!CheckOperands(s, p, end, shape, pops, width)) return false;
    if (pops > depth) return Fail("stack underflow at " + std::to_string(p));
    // For example, depth 2 before a two-pop, one-push operator leaves depth 1.
    depth = depth - pops + shape.Pushes;
    if (op == kOpJumpIfFalse || op == kOpJump) {
      // Offsets count from the word after the jump pair, so an offset of 0 falls through; a
      // negative offset or a target past end fails.
      const std::int64_t target = static_cast<std::int64_t>(p) + 2 + Word(p + 1);
      if (target < static_cast<std::int64_t>(p) + 2 || target > static_cast<std::int64_t>(end)) return Fail("bad jump");
      int& landing = joins[static_cast<std::size_t>(target) - s];
      if (landing >= 0 && landing != depth) return Fail("paths meet with different stack depths");
      landing = depth;
      // After an unconditional jump the next word is unreachable until a recorded landing makes it
      // reachable again.
      if (op == kOpJump) depth = -1;
    }
    // Both store opcodes must sit directly before the end pair.
    if ((op == kOpStoreIfCondition || op == kOpStoreCoefficients) && p + 2 != end) return Fail("store before the end");
    p += static_cast<std::size_t>(width);
  }
  if (p != end) return Fail("operands run into the end pair");
  boundary[end - s] = true;
  if (joins[end - s] >= 0) {
    if (depth >= 0 && depth != joins[end - s]) return Fail("paths meet with different stack depths");
    depth = joins[end - s];
  }
  // Every path must leave the value stack empty at the end pair.
  if (depth != 0) return Fail("values left at the end of the statement");
  for (std::size_t i = 0; i < joins.size(); ++i)
    if (joins[i] >= 0 && !boundary[i]) return Fail("jump into an operand");
  return true;
}

}  // namespace

// Built on the first call; any op outside 0 .. kOpCount-1 gets one shared entry with Valid false.
const TOpcodeShape& OpcodeShape(std::int32_t op) {
  static const TShapeTable shapes = BuildShapes();
  static const TOpcodeShape invalid{};
  return (op >= 0 && op < kOpCount) ? shapes[static_cast<std::size_t>(op)] : invalid;
}

// A new validator is made for each call, so no fault or flag carries over between parts.
std::string ValidateCompiledForm(const TObj& part) { return TValidator(part).Run(); }

void ClearStatementRunState(TObj& part) {
  std::size_t s = 0;
  // Walks statements while each starts with kOpBegin; the step is read before the bits are
  // cleared, and a step of 0 stops the walk instead of looping forever.
  while (s + 1 < part.Code.size() && part.Code[s] == kOpBegin) {
    const std::size_t step = StatementStep(part.Code[s + 1]);
    part.Code[s + 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(part.Code[s + 1]) & ~(kRunningBit | kRefusedBit));
    if (step == 0) break;
    s += step;
  }
}

bool TProgF::AdoptStoredCode(TObj* part) {
  ClearStatementRunState(*part);
  // Entries of this part's event table must name a statement start of their
  // handler; others are dropped (the handler's compile registers them anew).
  std::erase_if(part->EventTable, [](const TEventEntry& entry) {
    // An entry's code must lie in 1 .. kKeyIdMask; an entry with Statement -1 is kept without any
    // handler check.
    if (entry.Code <= 0 || entry.Code > static_cast<std::int32_t>(kKeyIdMask)) return true;
    if (entry.Statement == -1) return false;
    const TObj* handler = entry.Handler.Get();
    if (!handler || entry.Statement < 0) return true;
    std::size_t s = 0;
    // The entry is kept only if its statement index is a statement start found by walking the
    // handler's code; a step below 4 ends the walk.
    while (s + 1 < handler->Code.size() && handler->Code[s] == kOpBegin) {
      if (s == static_cast<std::size_t>(entry.Statement)) return false;
      const std::size_t step = StatementStep(handler->Code[s + 1]);
      if (step < 4) break;
      s += step;
    }
    return true;
  });
  // Statements stored without their compiled form would never run.
  const bool uncompiled = part->Code.empty() && std::any_of(part->Source.begin(), part->Source.end(), [](char c) {
                            return static_cast<unsigned char>(c) > ' ';
                          });
  // Returns true when the stored code is kept and false when the part was recompiled.
  if (!uncompiled && ValidateCompiledForm(*part).empty()) return true;
  CompilePart(part, false);
  return false;
}
