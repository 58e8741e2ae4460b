#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TObj;
class TVFile;

// A term word of an equation: the variable index in bits 0-23, this bit for a
// sum term.
constexpr std::uint32_t kTermVariableMask = 0x00FFFFFF;
constexpr std::uint32_t kTermSum = 0x01000000;

// One simultaneous equation of a part: sum of coefficient x unknown = constant.
class TEquationData {
 public:
  explicit TEquationData(TObj* owner) : Owner(owner) {}

  // False, with the equation partly read, when a count lies outside 0 to 65536
  // or beyond the bytes left.
  bool ReadFromStream(TVFile& stream);
  void WriteToStream(TVFile& stream) const;

  TObj* Owner = nullptr;
  // Index of the equation statement's first word in the owner's Code.
  std::int32_t Statement = 0;
  // Per term: the variable-list index of its variable in bits 0-23,
  // kTermSum for a sum term.
  std::vector<std::uint32_t> Terms;
  // Per term its coefficient and, for a variable with dimensions, one
  // subscript per dimension; then the right-hand side.
  std::vector<double> Coefficients;
  bool Fresh = false;
  bool InSolve = false;
};
