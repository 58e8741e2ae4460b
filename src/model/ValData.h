#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/ObjRef.h"

class TObj;
class TExecDM;
class TVFile;

// Value types of a variable.
enum : std::uint8_t {
  kValueReal = 0,
  kValueInteger = 1,
  kValueText = 2,
  kValueUndeclared = 9,
};

// Flags of a variable.
enum : std::uint8_t {
  kVarUnknown = 0x01,   // an unknown of the part's equations
  kVarAssigned = 0x02,  // the target of an assignment statement
  kVarDeclared = 0x04,  // its type is fixed
  kVarValueLess = 0x08,  // stream only: an old record without values
  kVarHasDependants = 0x10,
  kVarHasEquations = 0x20,
  kVarVisited = 0x80,  // scratch of the equation solver
};

// Change flags a statement leaves for its end-of-statement flush.
enum : std::uint32_t {
  kChangeImmediate = 1,
  kChangeDelayed = 2,
};

// Largest element count of a variable.
constexpr std::int64_t kMaxElements = 100000000;
// Largest element count an open last dimension grows to.
constexpr std::int32_t kOpenGrowthLimit = 1000;

// The elements of a variable: only the vector of its type is used.
struct TValues {
  std::vector<double> Reals;
  std::vector<std::int32_t> Integers;
  std::vector<std::string> Texts;
};

// The time of day (hour × 10000 + minute × 100 + second) for id 28, the date
// (year × 10000 + month × 100 + day) for id 29, from the wall clock.
std::int32_t ClockAttributeValue(int id);

// The parts of a board by number, as the part tree reader meets them: a
// number that is not read yet gets a blank part, which the table holds until
// the tree reader fills it and takes it over.
struct TPartTable {
  std::vector<TObj*> Parts;
  std::vector<std::unique_ptr<TObj>> Blanks;
  TObj* At(std::size_t number);
};

// One variable of the expression language, held by its part's variable list.
// The compiler gives it its type and shape, the statements store into it and
// its change runs the statements that read it.
class TValData {
 public:
  TValData() = default;
  explicit TValData(TObj* owner) : Owner(owner) {}
  // A copy for another owner: values, shape and pending state, but no
  // dependants, equations or connector.
  TValData(const TValData& source, TObj* owner);
  ~TValData();
  TValData(const TValData&) = delete;
  TValData& operator=(const TValData&) = delete;

  // Returns whether converting from text lost something. A declared variable
  // keeps its type.
  bool ChangeType(std::uint8_t newType);
  // |n| dimensions of size 1 (a negative count stands for an open last one).
  void SetDimensionCount(int n);
  void SetDimensions(const std::array<std::int32_t, 4>& sizes, TExecDM* context);
  // Resizes the open last dimension for `needed` elements; whether the shape changed.
  bool GrowOpenDimension(std::int32_t needed, TExecDM* context);

  void AssignFrom(const TValData& source, int cause);
  void AssignFromAttribute(TObj* part, int id, int cause);
  void SetAllOneOrZero(int cause);
  // Copies the marked pending values into the committed ones; whether one changed.
  bool CommitPending();
  // Runs the statements that read the variable, then hands the value to the
  // connector nets it is bound to.
  void NotifyChanged(int cause);

  std::string VariableName() const;
  double AsDouble() const;

  // Element i converted to a real, an integer or a text (by the type table).
  double RealAt(std::int32_t i) const;
  std::int32_t IntegerAt(std::int32_t i) const;
  std::string TextAt(std::int32_t i) const;
  // Stores the value into element i of Values (or PendingValues) in the
  // variable's own type; whether the element changed.
  bool StoreReal(TValues& into, std::int32_t i, double value);
  bool StoreInteger(TValues& into, std::int32_t i, std::int32_t value);
  bool StoreText(TValues& into, std::int32_t i, const std::string& value);

  void WriteToStream(TVFile& stream) const;
  // False when the record is not sound (the variable is then left as a
  // one-element real).
  bool ReadFromStream(TObj* owner, TVFile& stream, TPartTable& parts);

  TObj* Owner = nullptr;
  std::uint8_t Type = kValueUndeclared;
  std::uint8_t Flags = 0;
  std::int8_t DimCount = 0;
  bool OpenLast = false;
  bool Pending = false;
  std::int32_t PendingSlot = 0x10000;
  std::int32_t Count = 1;
  std::array<std::int32_t, 4> Dims{1, 0, 0, 0};
  std::int32_t FirstConnector = -1;
  // Statements that read the variable: (part, index of the statement's first
  // word; -1 disabled).
  std::vector<std::pair<TObjRef, std::int32_t>> Dependants;
  std::vector<std::int32_t> Equations;
  TValues Values;
  TValues PendingValues;
  // Empty while no delayed store made them; else Count bytes.
  std::vector<std::uint8_t> PendingMarks;
  std::uint32_t ChangeFlags = 0;
  std::uint32_t SolverIndex = 0;
  // Object number given by the numbering before a save.
  std::int32_t Number = 0;

 private:
  void PassToConnectors();
  void ResetToOne(std::int64_t reportedCount, TExecDM* context);
  void ResizeSets(std::int32_t count);
  // The lines, one an element, into the variable's Values: a text variable
  // takes them as they are, a number variable converts them; whether an
  // element changed.
  bool StoreLines(const std::vector<std::string>& lines);
};
