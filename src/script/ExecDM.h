#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Code.h"
#include "script/Values.h"

class TObj;
class TValData;
struct TVariableEntry;
struct TSubscript;

// A value-stack slot is one TValue (script/Values.h): tags 0 to 2 are values,
// 3 a variable reference (Integer the variable index, Count its subscripts,
// which lie below it), 4 a range (Real, RangeEnd, RangeStep; Integer non-zero
// for an open end). Word-1 bits and key bits are those of script/Code.h.
using TSlot = TValue;

// Run-time error codes of ReportRunTimeError.
enum : int {
  kRunErrorZeroDivide = 1,
  kRunErrorMemory = 2,
  kRunErrorEquation = 3,
  kRunErrorFault = 4,
  kRunErrorTimeOver = 5,
  kRunErrorStack = 6,
  kRunErrorSetUnknown = 7,
  kRunErrorGetUnknown = 8,
};

class TImg;

// The widest reach from the centre that @GetBackImage and @GetViewImage
// sample: the square stays within 4096 pixels a side.
inline constexpr std::int32_t kSampleReachLimit = 2047;

// One sampling of the disc of radius r (at least 1) around (cx, cy) of the
// image: code / 5 is the mode (0 average rounded toward zero, 1 maximum,
// 2 minimum), code % 5 the channel (0 alpha, 1 red, 2 green, 3 blue, 4 the
// pixel rebuilt from the four); codes outside 0 to 14 give 0.
std::int32_t SampleDisc(const TImg& image, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t code);
// The extension Load judges a file by: after the last "." of the last path
// element, before any line break or "?", lower-cased.
std::string LoadExtension(const std::string& file);
// The file Load opens: "\" read as "/", a path without a drive letter taken
// from the base folder (a leading "/" dropped).
std::string ResolveLoadPath(const std::string& file, const std::string& baseFolder);

// The value stack ran full (a statement deeper than the stack, a chain of
// nested runs, or a changed list that is full): ends the running statement
// with the stack error.
struct TStackOverflow {};

// The statement runner of the expression language: runs one compiled
// statement of a part on a typed value stack. One instance for the whole
// process (`ExecDM`, null while none exists); Run is virtual so that tests can
// record the statements that events start.
//
// Opcode handlers read their operand words with Operand() and work on the
// stack with PopValue (which resolves references and ranges) and the Push
// functions. A two-operand operator takes the right operand, then the left
// one, writes its result into the left one's slot and raises StackTop by one:
//   TSlot& b = PopValue(); TSlot& a = PopValue(); a.SetReal(...); ++StackTop;
class TExecDM : public TRunErrors {
 public:
  static constexpr int kSlotCount = 1024;
  static constexpr int kStackLimit = 768;
  static constexpr int kChangedLimit = 1024;

  TExecDM();
  virtual ~TExecDM();
  TExecDM(const TExecDM&) = delete;
  TExecDM& operator=(const TExecDM&) = delete;

  // statement: index of the statement's word 0 in the part's Code;
  // sourceObject: the part or variable owner that caused the run; cause: the
  // cause code.
  virtual void Run(TObj* part, int statement, TObj* sourceObject, int cause);
  // A run caused by a variable: the frame records the variable as its source
  // (and its owner as the source object).
  void RunFor(TObj* part, int statement, TValData* variable, int cause);
  int StackHeight() const { return StackTop; }
  // The steps of the last statement that was taken into the fused form (0
  // when the last one tried could not be).
  std::size_t FusedStepCount() const { return FusedSteps.size(); }

  // Run-time errors after which the statement goes on: reported for the
  // running part with this machine as context.
  void Report(int code, const std::string& message) override;
  bool ShowsArithmeticErrors() const override;

  // ---- Operands and the value stack (ExecDM.cpp, ExecOperands.cpp) ----

  // The next operand word; a word beyond the code ends the statement with a fault.
  std::int32_t Operand() {
    if (Pc >= CodeSize) ThrowCodeEnd();
    return Code[Pc++];
  }
  // The slot above the top, made the new top; a full stack ends the statement
  // with the stack error.
  TSlot& PushSlot() {
    if (StackTop >= kSlotCount) ThrowStackOverflow();
    return Slots[StackTop++];
  }
  void PushReal(double value) { PushSlot().SetReal(value); }
  void PushInteger(std::int32_t value) { PushSlot().SetInteger(value); }
  void PushText(std::string value) { PushSlot().SetText(std::move(value)); }
  // Takes the top slot off and returns it as a value (tag 0, 1 or 2). A
  // reference consumes its subscripts: the value then lies at the position of
  // its first subscript, which is the new StackTop. The slot stays valid until
  // the next push.
  TSlot& PopValue() {
    if (StackTop <= RunBase) ThrowStackUnderflow();
    --StackTop;
    if (Slots[StackTop].Tag > kSlotText) LoadReference();
    return Slots[StackTop];
  }
  // Resolves the reference or range in Slots[StackTop] (just above the top)
  // into its value, as PopValue describes.
  void LoadReference();
  // A reference to v whose subscripts (at most 255 counted) lie below it.
  static void SetReference(TSlot& slot, int v, int subscripts) {
    slot.Tag = kSlotReference;
    slot.Integer = v;
    slot.Count = static_cast<std::uint8_t>(subscripts < 0 ? 0 : subscripts > 255 ? 255 : subscripts);
  }
  void PushReference(int v, int subscripts) { SetReference(PushSlot(), v, subscripts); }
  // The position just below the reference at pos and its subscripts, nested
  // references among the subscripts included.
  int SkipSubscripts(int pos) const;

  // The entry pair of the running part at variable index v (even), none when
  // v lies outside the list.
  TVariableEntry* Entry(int v) const;
  // The user variable bound at v, none for attributes and bad indexes.
  TValData* Variable(int v) const;
  // The part whose attribute the entry names.
  TObj* BoundPart(const TVariableEntry& entry) const;
  // Appends v to the changed list and sets its changed bit when not yet set;
  // resets the change flags of a user variable on first recording.
  void RecordChange(int v);

  // Subscript and conversion helpers of the stores (ExecOperands.cpp).
  static double SlotAsReal(const TSlot& slot);
  static std::int32_t SlotAsInteger(const TSlot& slot);
  static std::string SlotAsText(const TSlot& slot);

  // Attribute reads and the announcement of attributes a statement wrote.
  void LoadAttribute(TObj* part, int id, TSlot& into);
  void AnnounceAttribute(TObj* part, int id);

  // ---- Run state ----

  std::array<TSlot, kSlotCount> Slots;
  int StackTop = 0;
  // The lowest slot the running statement may use (its run slot + 1).
  int RunBase = 0;
  std::array<TObj*, kSlotCount> FramePart{};
  std::array<std::int32_t, kSlotCount> FrameStatement{};
  std::array<TObj*, kSlotCount> FrameSource{};
  std::array<std::int32_t, kSlotCount> FrameCause{};
  std::array<TValData*, kSlotCount> FrameVariable{};
  TObj* CurrentPart = nullptr;
  int Pc = 0;
  int RepeatCount = 0;
  int RepetitionIndex = 0;
  // The steady clock at the start of the outermost run.
  std::int64_t StartTime = 0;
  int RunNesting = 0;
  std::array<std::int32_t, kChangedLimit> ChangedList{};
  int ChangedCount = 0;
  std::unique_ptr<TObj> ScratchPart;

  // State of Line().
  double LineX = 0;
  double LineY = 0;
  std::int32_t LineColor = 0;
  double LineWidth = 1.0;

  // ---- Operators and conversions (ExecOperators.cpp) ----
  // Opcodes 18 to 21, 24, 25, 28 to 34, 41, 51, 52, 54, 65, 68, 71, 72, 117;
  // the run loop does the arithmetic, the comparisons and "=+=" itself.
  void ExecOperator(int opcode);

  // ---- Conditions, jumps, calls, coefficients (ExecFlow.cpp) ----
  void StoreCoefficients();  // 42
  bool ConditionFails();     // 43, after its opcode word
  void StoreCondition();     // 44
  void JumpIfFalse();        // 45
  void Jump();               // 46
  void CallFunction();       // 47
  // Pc += count, which must stay inside the running statement.
  void JumpBy(std::int32_t count);
  // "if(" the if-variables of the statement's condition prefix "){", or "".
  std::string ConditionText(const TObj* part, int statement) const;

  // ---- Element stores and ranges (ExecStores.cpp) ----
  void StoreElement(bool delayed);  // 15, 17
  void MakeRange();                 // 122
  // Changes the user variable's type to suit the value at pos; whether it changed.
  bool AdjustTargetType(int pos, TValData* variable);
  // Records a store into element `element` of v that changed it, or any delayed store.
  void RecordElementStore(int v, TValData* variable, bool delayed, bool changed, std::int32_t element);

  // ---- Numeric and string built-ins (ExecBuiltins.cpp) ----
  // Opcodes 69, 70, 73, 74 to 109, 120.
  void ExecBuiltin(int opcode);

  // ---- Run control and other built-ins (ExecRunControl.cpp) ----
  // Opcodes 22, 48, 110 to 112, 124, 125, 127 to 130.
  void ExecRunControl(int opcode);
  // "@" with n arguments (48).
  void PickPerRepetition(int n);
  // "Line" with 2, 4, 5 or 6 arguments (127 to 130).
  void DrawLine(int arguments);
  // A message-window line: the running part's path, "(line)", " > " and the text.
  void PrintRunLine(const std::string& text);

  // ---- Part functions (ExecPartFunctions.cpp) ----
  // The part a part-reference operand names: -1 the running part, else the
  // part bound at that variable entry.
  TObj* ReferencedPart(std::int32_t reference) const;
  // The running statement repeats at least count times.
  void RaiseRepeatCount(int count);
  void CallSet(bool indexed);  // 56, 57
  void CallGet(bool indexed);  // 113, 114
  // index -1: every page (or the default); a page otherwise.
  void SetAttribute(TObj* part, const std::string& name, int index, const std::string& value);
  std::string GetAttribute(TObj* part, const std::string& name, int index);
  void GetImagePixel();                  // 49
  void SampleRenderedDisc(bool view);    // 118, 119
  void QueueDraw(bool withMode);         // 55, 64
  void RunAnimation(int arguments);      // 59, 60, 58
  void StopAnimation();                  // 61
  void GotoPage(bool from);              // 62, 63
  void SetPageTimes(bool atPage);        // 66, 67
  void LoadBoard();                      // 126

 private:
  [[noreturn]] static void ThrowCodeEnd();
  [[noreturn]] static void ThrowStackOverflow();
  [[noreturn]] static void ThrowStackUnderflow();

  void Execute(int h, int c0, std::uint32_t& w1, bool& began);
  bool NextRepetition(int h, int c0, std::uint32_t w1, bool checkTime);
  bool EndCondition(int h, int c0, std::uint32_t& w1);
  bool TimeExceeded();
  void ReportTimeOver(int c0, std::uint32_t w1);
  void FlushChanges(int first);
  void ClearChangedMarks(int first);
  void SetWord1(int statement, std::uint32_t value);
  void ReportStackOverflow();

  // The fast paths of the run loop (ExecDM.cpp): the common operands
  // resolved in place, and the store of a number into a one-element
  // variable. Each returns false for anything else.
  bool LoadPlainReference(TSlot& slot);
  bool AssignPlain(int& top, bool compound);
  // What these and the fused form share (ExecFastPaths.h).
  void LoadRangeValue(TSlot& slot);
  bool LoadRepetitionElement(TSlot& slot, const TValData& variable);
  bool HoldsPlainStore(int top) const;
  bool StoreOneElement(int& top, bool compound, std::int32_t v, const TVariableEntry& entry, TValData& variable);
  // "t = t !! x" whose value is dropped, alone or as the body of a
  // repetition ("t = (range, t !! x)"), with t a one-element text variable:
  // x is appended to t where it stands, rather than t being copied onto the
  // stack and back, so that a text built by repeated appends costs time in
  // proportion to its length. Taken at the "!!"; leaves the stack and the
  // code position as the assignment would, before its drop.
  bool AppendInPlace(int& top, int& pc);
  // The opcodes that the run loop hands on to their handlers.
  void ExecuteOther(std::uint32_t op);

  // The fused form of the running statement (ExecFused.cpp): once a
  // statement repeats, its words are decoded into steps and the later
  // repetitions run those. Every step either does what its words do or,
  // meeting anything its fast path does not cover, hands over to the words
  // at its own position before it changed anything.
  struct TFusedStep {
    std::uint8_t Kind = 0;
    std::uint8_t Op = 0;  // the operator word of an operator step
    std::uint8_t Then = 0;  // a store or the end pair taken in the same step
    bool IntegerConstant = false;
    std::int32_t Pc = 0;      // position of the step's first word
    std::int32_t ThenPc = 0;  // position of what Then takes
    std::int32_t Operand = 0;  // variable index or integer constant
    double Real = 0;           // real constant
    double RangeStart = 0;
    double RangeEnd = 0;
    double RangeStep = 0;
    std::int32_t RangeCount = 0;
    // Constant operators that follow a constant or range operator step, taken
    // in the same step: the value stays out of the slots between them.
    struct TChained {
      std::uint8_t Op = 0;
      std::int32_t Pc = 0;  // position of the constant's first word
      double Constant = 0;
    };
    static constexpr int kChainLength = 4;
    std::array<TChained, kChainLength> Chain{};
    std::uint8_t ChainLength = 0;
  };
  // A one-element or one-dimension number variable that the steps read, or
  // a one-element one that they store into, looked up once: while steps run
  // nothing can reshape it.
  struct TFusedVariable {
    std::int32_t V = 0;
    TVariableEntry* Entry = nullptr;
    TValData* Variable = nullptr;
    bool Loads = false;
    bool Stores = false;
  };
  bool PrepareFused();
  bool DecodeFused();
  void AddFusedVariable(std::int32_t v);
  const TFusedVariable* FindFused(std::int32_t v) const {
    for (const TFusedVariable& f : FusedVariables)
      if (f.V == v) return &f;
    return nullptr;
  }
  bool LoadFused(TSlot& slot);
  bool AssignFused(int& top, bool compound);
  bool ReduceIntoReal(int& top, int nextPc);
  void RunChain(const TFusedStep& step, TSlot& value);
  // Runs the repetitions that remain from the start of one; true when the
  // run is over, false when it handed over to the words at Pc.
  bool RunFused(int h, int c0, std::uint32_t w1);
  std::vector<TFusedStep> FusedSteps;
  std::vector<TFusedVariable> FusedVariables;

  // The numeric form of a fused statement (ExecNumeric.cpp): when every
  // operand is a number or a number variable, every store suits its target
  // and the statement leaves nothing behind, its steps become operations on
  // plain numbers, which need no hand-over and run without slots.
  struct TNumericSource {
    const double* Reals = nullptr;  // or, when null, Integers
    const std::int32_t* Integers = nullptr;
    std::int32_t Count = 1;
  };
  struct TNumericOp {
    const void* Label = nullptr;  // the handler, set as the run starts
    std::uint8_t Kind = 0;
    std::uint8_t Op = 0;
    double Constant = 0;
    double RangeStart = 0;
    double RangeEnd = 0;
    double RangeStep = 0;
    TNumericSource Left;
    TNumericSource Right;
    const TFusedVariable* Target = nullptr;
  };
  bool PrepareNumeric(int h);
  void RunNumeric(int h, int c0, std::uint32_t w1);
  std::vector<TNumericOp> NumericOps;
  int NumericRepeatCount = 0;

  // Operand and assignment handlers (ExecOperands.cpp).
  void Drop(int n);
  void LoadOtherReference();
  void LoadElementValue(int v, int subscripts);
  void DeclareArray(int v, int n);
  void Assign(bool delayed, bool compound);
  bool AssignAttribute(TObj* part, int id, const TSlot& value);
  int ElementBlock(int pos, int& start);
  int CopyBlock(TValData* target, bool pending, int first, int count, int pos);
  // Element access of LoadReference for a user variable or a data list; the
  // subscripts are copied into keep when given.
  void LoadElement(int refPos, TSubscript* keep);
  int TakeSubscripts(int refPos, int n, int dims, TSubscript* subs);
  // The trace line of a statement that starts.
  void TraceStart(TObj* part, int statement, TObj* sourceObject, TValData* sourceVariable, int cause);
  // Byte b of the page-effect word, for every page (index -1) or one.
  void ChangeEffectByte(TObj* part, int b, std::uint32_t value, int index);

  // RunNesting of the stack-overflow report in progress, -1 when none.
  int OverflowReportLevel = -1;
  TValData* NextSourceVariable = nullptr;
  const std::int32_t* Code = nullptr;
  int CodeSize = 0;
  int Statement = 0;
};

extern TExecDM* ExecDM;
