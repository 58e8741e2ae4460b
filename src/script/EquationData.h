#pragma once

#include <cstdint>
#include <vector>

class TObj;

// One simultaneous equation of a part: sum of coefficient x unknown = constant.
class TEquationData {
 public:
  explicit TEquationData(TObj* owner) : Owner(owner) {}

  TObj* Owner = nullptr;
  // Index of the equation statement's first word in the owner's Code.
  std::int32_t Statement = 0;
  // Per term: the variable-list index of its variable in bits 0-23,
  // 0x1000000 for a sum term.
  std::vector<std::uint32_t> Terms;
  // Per term its coefficient and subscripts, then the right-hand side.
  std::vector<double> Coefficients;
  bool Fresh = false;
  bool InSolve = false;
};
