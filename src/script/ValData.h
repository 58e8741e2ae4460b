#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/ObjRef.h"

class TObj;

// Value types of a variable.
enum : std::uint8_t {
  kValueReal = 0,
  kValueInteger = 1,
  kValueText = 2,
  kValueUndeclared = 9,
};

// The elements of a variable: only the vector of its type is used.
struct TValues {
  std::vector<double> Reals;
  std::vector<std::int32_t> Integers;
  std::vector<std::string> Texts;
};

// One variable of the expression language, held by its part's variable list.
// The compiler gives it its type and shape, the statements store into it.
class TValData {
 public:
  TValData() = default;
  explicit TValData(TObj* owner) : Owner(owner) {}

  TObj* Owner = nullptr;
  std::uint8_t Type = kValueUndeclared;
  // 0x01 an unknown of the equations, 0x02 an assignment target, 0x04 declared.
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
  std::vector<std::uint8_t> PendingMarks;
  std::uint32_t ChangeFlags = 0;
  std::uint32_t SolverIndex = 0;
};
