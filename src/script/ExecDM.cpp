#include "script/ExecDM.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "core/Clock.h"
#include "model/Obj.h"
#include "script/ExecFastPaths.h"
#include "script/Operators.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/Ranges.h"
#include "script/RunStatements.h"
#include "script/ValueChangeHost.h"
#include "script/WatchHost.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

TExecDM* ExecDM = nullptr;

namespace {

constexpr const char* kStackOverflowText = "計算スタックオーバーフローエラー";
constexpr const char* kTimeOverText = "実行時間タイムオーバー(３０秒)エラー";
constexpr const char* kRunErrorPrefix = "ランタイムエラー ";
constexpr int kTimeLimitMs = 30000;

}  // namespace

TExecDM::TExecDM() : ScratchPart(std::make_unique<TObj>(nullptr, "ExecDM", kKindImage, -1)) { ExecDM = this; }

TExecDM::~TExecDM() {
  if (ExecDM == this) ExecDM = nullptr;
}

void TExecDM::ThrowCodeEnd() { throw TRunFault("code ends inside a statement"); }
void TExecDM::ThrowStackOverflow() { throw TStackOverflow{}; }
void TExecDM::ThrowStackUnderflow() { throw TRunFault("value stack underflow"); }

void TExecDM::Report(int code, const std::string& message) {
  if (ProgF) ProgF->ReportRunTimeError(this, CurrentPart, code, message);
}

bool TExecDM::ShowsArithmeticErrors() const { return !(ProgF && ProgF->HideZeroDivisionErrors); }

void TExecDM::ReportStackOverflow() {
  // The report runs the part's "@error" statements: an overflow they meet
  // belongs to this one and is not reported again.
  if (OverflowReportLevel >= 0) return;
  struct TReset {
    int& Level;
    ~TReset() { Level = -1; }
  } reset{OverflowReportLevel};
  OverflowReportLevel = RunNesting;
  if (ProgF) ProgF->ReportRunTimeError(this, CurrentPart, kRunErrorStack, kStackOverflowText);
}

TVariableEntry* TExecDM::Entry(int v) const {
  if (!CurrentPart || v < 0) return nullptr;
  const std::size_t index = static_cast<std::size_t>(v) / 2;
  if (index >= CurrentPart->Variables.size()) return nullptr;
  return &CurrentPart->Variables[index];
}

TValData* TExecDM::Variable(int v) const {
  TVariableEntry* entry = Entry(v);
  if (!entry || KeyAttributeId(entry->Key) != 0) return nullptr;
  return entry->Variable();
}

void TExecDM::RecordChange(int v) {
  TVariableEntry* entry = Entry(v);
  if (!entry || (entry->Key & kKeyChanged)) return;
  // A full list cannot pass the change on: the statement ends with the stack
  // error rather than losing it silently.
  if (ChangedCount >= kChangedLimit) ThrowStackOverflow();
  ChangedList[ChangedCount++] = v;
  entry->Key |= kKeyChanged;
  if (KeyAttributeId(entry->Key) == 0)
    if (TValData* variable = entry->Variable()) variable->ChangeFlags = 0;
}

void TExecDM::SetWord1(int statement, std::uint32_t value) {
  if (CurrentPart && statement + 1 < static_cast<int>(CurrentPart->Code.size()))
    CurrentPart->Code[statement + 1] = static_cast<std::int32_t>(value);
}

void TExecDM::RunFor(TObj* part, int statement, TValData* variable, int cause) {
  NextSourceVariable = variable;
  Run(part, statement, variable ? variable->Owner : nullptr, cause);
  NextSourceVariable = nullptr;
}

void TExecDM::Run(TObj* part, int statement, TObj* sourceObject, int cause) {
  TValData* sourceVariable = NextSourceVariable;
  NextSourceVariable = nullptr;
  if (!part || statement < 0 || statement + 1 >= static_cast<int>(part->Code.size())) return;
  // Every entry is bounded, not only the flush: nested runs also start from
  // event handlers, function calls and equation solves. Above the limit the
  // report of the overflow offers it to the part's "@error" statements: the
  // runs the report starts itself get the slots the limit keeps free, once
  // each; nothing nested deeper starts.
  if (StackTop >= kStackLimit) {
    const bool offered = OverflowReportLevel == RunNesting && StackTop + 1 < kSlotCount;
    if (!offered) {
      TObj* const caller = CurrentPart;
      CurrentPart = part;
      ReportStackOverflow();
      CurrentPart = caller;
      return;
    }
  }

  const int savedPc = Pc;
  TObj* const savedPart = CurrentPart;
  const int savedRepeat = RepeatCount;
  const int savedIndex = RepetitionIndex;
  const int savedStatement = Statement;
  const int savedBase = RunBase;
  const int h = StackTop;
  const int c0 = ChangedCount;

  Pc = statement;
  CurrentPart = part;
  Code = part->Code.data();
  CodeSize = static_cast<int>(part->Code.size());
  Statement = statement;
  RepeatCount = 0;
  RepetitionIndex = 0;
  FramePart[h] = part;
  FrameStatement[h] = statement;
  FrameSource[h] = sourceObject;
  FrameCause[h] = cause;
  FrameVariable[h] = sourceVariable;

  ++RunNesting;
  if (h == 0) StartTime = SteadyMilliseconds();
  StackTop = h + 1;
  RunBase = h + 1;

  std::uint32_t w1 = 0;
  bool began = false;
  auto fail = [&](int code, const std::string& text) {
    // The failed statement's operands are dropped, so that the runs of the
    // report start right above its frame.
    StackTop = h + 1;
    if (code == kRunErrorStack)
      ReportStackOverflow();
    else if (ProgF)
      ProgF->ReportRunTimeError(this, CurrentPart, code, text);
    if (began && Statement + 1 < static_cast<int>(CurrentPart->Code.size()))
      SetWord1(Statement, static_cast<std::uint32_t>(CurrentPart->Code[Statement + 1]) & kLengthMask);
    ClearChangedMarks(c0);
  };
  if (RunStatements().IsTraceOn() && !(static_cast<std::uint32_t>(part->Code[statement + 1]) & kRunningBit))
    TraceStart(part, statement, sourceObject, sourceVariable, cause);
  try {
    Execute(h, c0, w1, began);
  } catch (const TStackOverflow&) {
    fail(kRunErrorStack, kStackOverflowText);
  } catch (const TRunFault& fault) {
    fail(kRunErrorFault, std::string(kRunErrorPrefix) + fault.what());
  } catch (const std::bad_alloc&) {
    fail(kRunErrorFault, std::string(kRunErrorPrefix) + "メモリ不足");
  } catch (const std::exception& error) {
    fail(kRunErrorFault, std::string(kRunErrorPrefix) + error.what());
  }

  Pc = savedPc;
  CurrentPart = savedPart;
  Code = savedPart ? savedPart->Code.data() : nullptr;
  CodeSize = savedPart ? static_cast<int>(savedPart->Code.size()) : 0;
  Statement = savedStatement;
  RunBase = savedBase;
  RepeatCount = savedRepeat;
  RepetitionIndex = savedIndex;
  StackTop = h;
  ChangedCount = c0;
  FramePart[h] = nullptr;
  FrameStatement[h] = 0;
  FrameVariable[h] = nullptr;
  --RunNesting;
}

void TExecDM::TraceStart(TObj* part, int statement, TObj* sourceObject, TValData* sourceVariable, int cause) {
  if (!PrintF || !ProgF) return;
  std::string line;
  for (int i = 0; i < RunNesting; ++i) line += "|-";
  line += part->GetPath();
  line += TrimText(ProgF->StatementText(part, statement, true, ConditionText(part, statement)));
  line += ProgF->CauseText(part, sourceObject, sourceVariable, cause);
  PrintF->AddLine(line);
}

bool TExecDM::TimeExceeded() { return SteadyMilliseconds() - StartTime > kTimeLimitMs; }

// One repetition ended (opcode 1, a skipped repetition of 43, a stored
// condition of 44): true when the run is over.
bool TExecDM::NextRepetition(int h, int c0, std::uint32_t w1, bool checkTime) {
  ++RepetitionIndex;
  if (RepetitionIndex >= RepeatCount) {
    FlushChanges(c0);
    SetWord1(Statement, w1);
    return true;
  }
  Pc = Statement + 2;
  StackTop = h + 1;
  if (checkTime && RepetitionIndex % 100 == 0 && TimeExceeded()) {
    ReportTimeOver(c0, w1);
    return true;
  }
  return false;
}

// The changes of a timed-out statement are not passed on; their marks are
// cleared so that later changes of the same variables still propagate.
void TExecDM::ReportTimeOver(int c0, std::uint32_t w1) {
  if (ProgF) ProgF->ReportRunTimeError(this, CurrentPart, kRunErrorTimeOver, kTimeOverText);
  SetWord1(Statement, w1);
  ClearChangedMarks(c0);
}

// ---- The run loop ----
// Statements spend their time on a few opcodes over numbers: those are
// handled here without leaving the loop, the rest by their handlers.

inline bool TExecDM::LoadPlainReference(TSlot& slot) {
  if (slot.Tag == kSlotRange) {
    LoadRangeValue(slot);
    return true;
  }
  if (slot.Tag != kSlotReference || slot.Count != 0) return false;
  const TVariableEntry* entry = Entry(slot.Integer);
  if (!entry || KeyAttributeId(entry->Key) != 0) return false;
  const TValData* variable = entry->Variable();
  if (!variable || variable->DimCount > 1 || variable->Count < 1) return false;
  return LoadRepetitionElement(slot, *variable);
}

void TExecDM::LoadReference() {
  if (!LoadPlainReference(Slots[static_cast<std::size_t>(StackTop)])) LoadOtherReference();
}

// "=" or the compound store of a number into a whole one-element number
// variable, where Assign would neither adjust the type, grow the variable
// nor copy a block. top is the run loop's stack height.
inline bool TExecDM::AssignPlain(int& top, bool compound) {
  if (!HoldsPlainStore(top)) return false;
  const int v = Slots[static_cast<std::size_t>(top - 2)].Integer;
  TVariableEntry* entry = Entry(v);
  if (!entry || KeyAttributeId(entry->Key) != 0) return false;
  TValData* variable = entry->Variable();
  if (!variable || variable->OpenLast || variable->Count != 1) return false;
  return StoreOneElement(top, compound, v, *entry, *variable);
}

bool TExecDM::AppendInPlace(int& top, int& pc) {
  // The words after the operator: a comma maybe, the assignment and its drop.
  int next = pc;
  const bool comma = next < CodeSize && Code[next] == kOpComma;
  if (comma) ++next;
  if (next + 2 >= CodeSize || Code[next] != kOpAssign || Code[next + 1] != kOpDrop || Code[next + 2] != 1) return false;
  // The stack: the target, the comma's left operand, then the operator's two.
  const int rightPos = top - 1, leftPos = top - 2, commaPos = top - 3;
  const int targetPos = comma ? top - 4 : top - 3;
  if (targetPos < RunBase) return false;
  const TSlot& left = Slots[static_cast<std::size_t>(leftPos)];
  const TSlot& target = Slots[static_cast<std::size_t>(targetPos)];
  if (left.Tag != kSlotReference || left.Count != 0 || target.Tag != kSlotReference || target.Count != 0 ||
      target.Integer != left.Integer)
    return false;
  // Operands with subscripts below them would move the slots above.
  const auto plainOperand = [](const TSlot& slot) { return slot.Tag != kSlotReference || slot.Count == 0; };
  if (!plainOperand(Slots[static_cast<std::size_t>(rightPos)]) ||
      (comma && !plainOperand(Slots[static_cast<std::size_t>(commaPos)])))
    return false;
  const int v = left.Integer;
  TVariableEntry* entry = Entry(v);
  if (!entry || KeyAttributeId(entry->Key) != 0) return false;
  TValData* variable = entry->Variable();
  if (!variable || variable->Type != kValueText || variable->Count != 1 || variable->DimCount != 0 ||
      variable->OpenLast || variable->Values.Texts.empty())
    return false;

  // From here on as the words would: the right operand resolved, then the
  // comma's left one, the text stored and the change recorded.
  Pc = pc;
  const auto resolve = [this](int pos) -> TSlot& {
    TSlot& slot = Slots[static_cast<std::size_t>(pos)];
    if (slot.Tag > kSlotText && !LoadPlainReference(slot)) {
      StackTop = pos;
      LoadOtherReference();
    }
    StackTop = pos + 1;
    return Slots[static_cast<std::size_t>(pos)];
  };
  const TSlot& right = resolve(rightPos);
  if (comma) {
    resolve(commaPos);
    StackTop = top;
  }
  const std::string tail = right.Tag == kSlotText ? std::string() : TextOf(right);
  const std::string& add = right.Tag == kSlotText ? right.Text : tail;
  std::string& text = variable->Values.Texts[0];
  if (text.size() + add.size() > kMaxTextBytes) throw TRunFault(kFaultTextTooLong);
  if (!add.empty()) {
    text += add;
    RecordChange(v);
    variable->ChangeFlags |= kChangeImmediate;
  }
  // The assignment's value stands in the target's place for the drop, which
  // discards it unread.
  Slots[static_cast<std::size_t>(targetPos)].SetInteger(0);
  top = targetPos + 1;
  pc = next + 1;
  StackTop = top;
  Pc = pc;
  return true;
}

void TExecDM::Execute(int h, int c0, std::uint32_t& w1, bool& began) {
  // The code position and the stack height live in locals while the loop
  // runs. The members receive them before anything else can see them (a
  // handler, an operation that may fail) and give them back after a handler.
  // The helpers below are forced inline: as calls they would keep the
  // locals in memory.
  int pc = Pc;
  int top = StackTop;
  const std::int32_t* code = Code;
  int size = CodeSize;
  const auto store = [&]() __attribute__((always_inline)) {
    Pc = pc;
    StackTop = top;
  };
  // After a handler: a nested run may also have given the part new code.
  const auto reload = [&]() __attribute__((always_inline)) {
    pc = Pc;
    top = StackTop;
    code = Code;
    size = CodeSize;
  };
  const auto handle = [&](auto&& handler) __attribute__((always_inline)) {
    store();
    handler();
    reload();
  };
  const auto operand = [&]() __attribute__((always_inline)) -> std::int32_t {
    if (pc >= size) {
      store();
      ThrowCodeEnd();
    }
    return code[pc++];
  };
  const auto push = [&]() __attribute__((always_inline)) -> TSlot& {
    if (top >= kSlotCount) {
      store();
      ThrowStackOverflow();
    }
    return Slots[static_cast<std::size_t>(top++)];
  };
  // PopValue on the locals.
  const auto pop = [&]() __attribute__((always_inline)) -> TSlot& {
    if (top <= RunBase) {
      store();
      ThrowStackUnderflow();
    }
    TSlot& slot = Slots[static_cast<std::size_t>(--top)];
    if (slot.Tag <= kSlotText || LoadPlainReference(slot)) return slot;
    store();
    LoadOtherReference();
    reload();
    return Slots[static_cast<std::size_t>(top)];
  };
  // A two-operand operator: the right operand, then the left one, which
  // takes the result.
  const auto operate = [&](auto&& operation) __attribute__((always_inline)) {
    TSlot& b = pop();
    TSlot& a = pop();
    store();
    operation(a, b);
    ++top;
  };

  // A constant followed by "*", "+" or "-" over a left operand that is a
  // number or resolves in place: one step instead of a push and two pops,
  // leaving the same stack, code position and repetition count. Anything
  // else (a full stack, no left operand, the code's end) takes the words one
  // by one, which report it.
  const auto operateOnConstant = [&](auto&& setConstant) __attribute__((always_inline)) -> bool {
    if (pc >= size || top <= RunBase || top >= kSlotCount) return false;
    const auto next = static_cast<std::uint32_t>(code[pc]);
    if (next != kOpMultiply && next != kOpAdd && next != kOpAddOld && next != kOpSubtract) return false;
    TSlot& a = Slots[static_cast<std::size_t>(top - 1)];
    if (a.Tag > kSlotText && !LoadPlainReference(a)) return false;
    TSlot& b = Slots[static_cast<std::size_t>(top)];
    setConstant(b);
    ++pc;
    --top;
    store();
    if (next == kOpMultiply)
      Multiply(a, b);
    else if (next == kOpSubtract)
      Subtract(a, b);
    else
      Add(a, b);
    ++top;
    return true;
  };

  bool fuseTried = false;
  for (;;) {
    const std::uint32_t op = static_cast<std::uint32_t>(operand());
    switch (op) {
      case kOpBegin: {
        w1 = static_cast<std::uint32_t>(operand());
        if (w1 & kRunningBit) {
          SetWord1(Statement, w1 | kRefusedBit);
          return;
        }
        SetWord1(Statement, w1 | kRunningBit);
        began = true;
        break;
      }
      case kOpEnd:
      endOfStatement:
        operand();
        // A repetition that neither ends the run nor checks the clock.
        if (RepetitionIndex + 1 < RepeatCount && (RepetitionIndex + 1) % 100 != 0) {
          ++RepetitionIndex;
          pc = Statement + 2;
          top = h + 1;
          // The second repetition decides whether the rest run fused.
          if (RepetitionIndex == 1 && !fuseTried) {
            fuseTried = true;
            store();
            if (PrepareFused()) {
              if (PrepareNumeric(h)) {
                RunNumeric(h, c0, w1);
                return;
              }
              if (RunFused(h, c0, w1)) return;
              reload();
            }
          }
          break;
        }
        store();
        if (NextRepetition(h, c0, w1, true)) return;
        reload();
        break;
      case kOpDrop: {
        const std::int32_t n = operand();
        if (n == 1 && top > RunBase && Slots[static_cast<std::size_t>(top - 1)].Tag <= kSlotText) {
          --top;
          // The statement's drop pair is followed by its end pair.
          if (pc < size && code[pc] == kOpEnd) {
            ++pc;
            goto endOfStatement;
          }
        } else {
          handle([this, n] { Drop(n); });
        }
        break;
      }
      case kOpInteger: {
        const std::int32_t value = operand();
        // "3 a 3 b 122", a range of two whole numbers: made at once, as the
        // range word would make it of the two pushed numbers (which need
        // two free slots).
        if (pc + 2 < size && code[pc] == kOpInteger && code[pc + 2] == kOpRange && top + 1 < kSlotCount) {
          TSlot& range = Slots[static_cast<std::size_t>(top++)];
          range.Tag = kSlotRange;
          range.Real = value;
          range.RangeEnd = code[pc + 1];
          range.RangeStep = 0;
          range.Integer = 0;
          pc += 3;
          break;
        }
        if (!operateOnConstant([value](TSlot& slot) { slot.SetInteger(value); })) push().SetInteger(value);
        break;
      }
      case kOpReal: {
        const std::int32_t index = operand();
        if (index < 0 || static_cast<std::size_t>(index) >= CurrentPart->Constants.size()) {
          store();
          throw TRunFault("constant index out of range");
        }
        const double value = CurrentPart->Constants[static_cast<std::size_t>(index)];
        if (!operateOnConstant([value](TSlot& slot) { slot.SetReal(value); })) push().SetReal(value);
        break;
      }
      case kOpString: {
        const std::int32_t index = operand();
        TSlot& slot = push();
        store();
        slot.Tag = kSlotText;
        if (index >= 0 && static_cast<std::size_t>(index) < CurrentPart->StringPool.size())
          slot.Text = CurrentPart->StringPool[static_cast<std::size_t>(index)];
        else if (index == -1)
          slot.Text.clear();
        else
          throw TRunFault("string index out of range");
        break;
      }
      case kOpVariable:
      case kOpTarget:
        SetReference(push(), operand(), 0);
        break;
      case kOpCompoundTarget: {
        const std::int32_t v = operand();
        SetReference(push(), v, 0);
        SetReference(push(), v, 0);
        break;
      }
      case kOpElement:
      case kOpElementTarget: {
        const std::int32_t v = operand();
        const std::int32_t n = operand();
        SetReference(push(), v, n);
        break;
      }
      case kOpAssign:
        if (!AssignPlain(top, false)) handle([this] { Assign(false, false); });
        break;
      case kOpConcat:
        if (!AppendInPlace(top, pc)) handle([this, op] { ExecuteOther(op); });
        break;
      case kOpCompoundStore:
        if (!AssignPlain(top, true)) handle([this] { Assign(false, true); });
        break;
      case kOpRange: {
        // Two numbers make a range in place; a step, an open end or a
        // reference go through MakeRange.
        if (top - 2 >= RunBase) {
          TSlot& left = Slots[static_cast<std::size_t>(top - 2)];
          const TSlot& right = Slots[static_cast<std::size_t>(top - 1)];
          if (left.Tag <= kSlotInteger && right.Tag <= kSlotInteger) {
            const double start = RealOf(left);
            left.Tag = kSlotRange;
            left.Real = start;
            left.RangeEnd = RealOf(right);
            left.RangeStep = 0;
            left.Integer = 0;
            --top;
            break;
          }
        }
        handle([this] { MakeRange(); });
        break;
      }
      case kOpMultiply:
        operate([](TSlot& a, const TSlot& b) { Multiply(a, b); });
        break;
      case kOpAdd:
      case kOpAddOld:
        operate([](TSlot& a, const TSlot& b) { Add(a, b); });
        break;
      case kOpSubtract:
        operate([](TSlot& a, const TSlot& b) { Subtract(a, b); });
        break;
      case kOpReversedAdd:
        // Reduce for "=+=".
        operate([this](TSlot& a, TSlot& b) {
          if (RepetitionIndex == 0)
            a = std::move(b);
          else
            Add(a, b);
        });
        // Its compound store always follows.
        if (pc < size && code[pc] == kOpCompoundStore) {
          ++pc;
          if (!AssignPlain(top, true)) handle([this] { Assign(false, true); });
        }
        break;
      case kOpEqual:
        operate([](TSlot& a, TSlot& b) { Compare(TComparison::Equal, a, b); });
        break;
      case kOpNotEqual:
        operate([](TSlot& a, TSlot& b) { Compare(TComparison::NotEqual, a, b); });
        break;
      case kOpGreater:
        operate([](TSlot& a, TSlot& b) { Compare(TComparison::Greater, a, b); });
        break;
      case kOpLess:
        operate([](TSlot& a, TSlot& b) { Compare(TComparison::Less, a, b); });
        break;
      case kOpGreaterEqual:
        operate([](TSlot& a, TSlot& b) { Compare(TComparison::GreaterEqual, a, b); });
        break;
      case kOpLessEqual:
        operate([](TSlot& a, TSlot& b) { Compare(TComparison::LessEqual, a, b); });
        break;
      case kOpConditionPrefix:
        store();
        if (ConditionFails() && NextRepetition(h, c0, w1, false)) return;
        reload();
        break;
      case kOpStoreIfCondition:
        store();
        if (EndCondition(h, c0, w1)) return;
        reload();
        break;
      default:
        handle([this, op] { ExecuteOther(op); });
        break;
    }
  }
}

void TExecDM::ExecuteOther(std::uint32_t op) {
  switch (op) {
    case kOpCompoundElementTarget: {
      const std::int32_t v = Operand();
      const std::int32_t n = Operand();
      PushReference(v, n);
      LoadElementValue(v, n);
      break;
    }
    case kOpDeclareArray:
    case kOpDeclareArrayTarget: {
      const std::int32_t v = Operand();
      DeclareArray(v, Operand());
      break;
    }
    case kOpDelayedAssign:
      Assign(true, false);
      break;
    case kOpAssignElement:
      StoreElement(false);
      break;
    case kOpDelayedAssignElement:
      StoreElement(true);
      break;
    case 18: case 19: case 20: case 21:
    case 24: case 25: case 28: case 29: case 30: case 31: case 32: case 33: case 34: case 41:
    case 51: case 52: case 54: case 65: case 68: case 71: case 72: case 117:
      ExecOperator(static_cast<int>(op));
      break;
    case kOpStoreCoefficients:
      StoreCoefficients();
      break;
    case kOpJumpIfFalse:
      JumpIfFalse();
      break;
    case kOpJump:
      Jump();
      break;
    case kOpCallUser:
      CallFunction();
      break;
    case 69: case 70: case 73: case 74: case 75: case 76: case 77: case 78: case 79: case 80:
    case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89: case 90:
    case 91: case 92: case 93: case 94: case 95: case 96: case 97: case 98: case 99: case 100:
    case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 109:
    case 120:
      ExecBuiltin(static_cast<int>(op));
      break;
    case 22: case 48: case 110: case 111: case 112: case 124: case 125:
    case 127: case 128: case 129: case 130:
      ExecRunControl(static_cast<int>(op));
      break;
    case kOpGetImage: GetImagePixel(); break;
    case kOpGetBackImage: SampleRenderedDisc(false); break;
    case kOpGetViewImage: SampleRenderedDisc(true); break;
    case kOpDraw2: QueueDraw(false); break;
    case kOpDraw3: QueueDraw(true); break;
    case kOpSet2: CallSet(false); break;
    case kOpSet3: CallSet(true); break;
    case kOpGet1: CallGet(false); break;
    case kOpGet2: CallGet(true); break;
    case kOpRun0: RunAnimation(0); break;
    case kOpRun1: RunAnimation(1); break;
    case kOpRun2: RunAnimation(2); break;
    case kOpStop: StopAnimation(); break;
    case kOpGoto1: GotoPage(false); break;
    case kOpGoto2: GotoPage(true); break;
    case kOpSetPageTime1: SetPageTimes(false); break;
    case kOpSetPageTime2: SetPageTimes(true); break;
    case kOpPartZero:
      Operand();
      PushInteger(0);
      break;
    case kOpLoad: LoadBoard(); break;
    default:
      // 53, 121 and words of 131 or more do nothing.
      break;
  }
}

// Opcode 44, the end of an if condition statement.
bool TExecDM::EndCondition(int h, int c0, std::uint32_t& w1) {
  const int conditionPc = Pc;
  StoreCondition();
  if (RepetitionIndex < RepeatCount - 1) {
    ++RepetitionIndex;
    Pc = Statement + 2;
    StackTop = h + 1;
    if (RepetitionIndex % 100 == 0 && TimeExceeded()) {
      ReportTimeOver(c0, w1);
      return true;
    }
    return false;
  }
  FlushChanges(c0);
  ChangedCount = c0;
  const int v = Code[conditionPc] & 0xFFFF;
  TVariableEntry* entry = Entry(v);
  if (entry && (entry->Key & kKeyChanged) && !(w1 & kEquationOrIfBit)) {
    if (TValData* ifVariable = entry->Variable()) ifVariable->NotifyChanged(kCauseIfBlock);
    // A start refused while the blocks ran: store the condition once more,
    // without starting the blocks again.
    if (Statement + 1 < static_cast<int>(CurrentPart->Code.size()) &&
        (static_cast<std::uint32_t>(CurrentPart->Code[Statement + 1]) & kRefusedBit)) {
      SetWord1(Statement, w1 | kEquationOrIfBit);
      Pc = Statement;
      StackTop = h + 1;
      RepeatCount = 0;
      RepetitionIndex = 0;
      ChangedCount = c0;
      return false;
    }
  }
  SetWord1(Statement, w1 & kLengthMask);
  if ((entry = Entry(v))) entry->Key &= ~kKeyChanged;
  return true;
}

void TExecDM::FlushChanges(int first) {
  if (StackTop > kStackLimit) {
    ReportStackOverflow();
    ClearChangedMarks(first);
    return;
  }
  // Statements run on the scratch part are no change of the board's own.
  TObj* const source = CurrentPart == ScratchPart.get() ? CurrentPart : nullptr;
  for (int i = first; i < ChangedCount; ++i) {
    const int b = ChangedList[i];
    TVariableEntry* entry = Entry(b);
    if (!entry || !(entry->Key & kKeyChanged)) continue;
    entry->Key &= ~kKeyChanged;
    const int id = KeyAttributeId(entry->Key);
    if (id != 0) {
      TObj* part = entry->Referenced.Get();
      if (!part && KeyRelation(entry->Key) == kRelationSelf) part = CurrentPart;
      if (!part) continue;
      if (TWatchHost* watcher = WatchHost()) watcher->TraceWatchedValue(*this, entry->Name, entry->Key, part, nullptr);
      AnnounceAttribute(part, id);
      continue;
    }
    TValData* variable = entry->Variable();
    if (!variable) continue;
    if (TWatchHost* watcher = WatchHost()) watcher->TraceWatchedValue(*this, entry->Name, entry->Key, nullptr, variable);
    if (variable->ChangeFlags & kChangeDelayed) {
      if (TValueChangeHost* host = ValueChangeHost()) host->NotifyArrayValueChange(variable, source);
      if (!variable->Pending) {
        variable->Pending = true;
        RunStatements().QueueDelayedVariable(variable);
      }
    }
    if (variable->ChangeFlags & kChangeImmediate) {
      if (TValueChangeHost* host = ValueChangeHost()) host->NotifyValueChange(variable, source);
      variable->NotifyChanged(kCauseVariable);
    }
  }
}

void TExecDM::ClearChangedMarks(int first) {
  for (int i = first; i < ChangedCount; ++i)
    if (TVariableEntry* entry = Entry(ChangedList[i])) entry->Key &= ~kKeyChanged;
}
