#pragma once

#include <string>
#include <utility>
#include <vector>

#include "script/Values.h"

// Collects the run-time errors that operators and built-ins report.
class TRecordingRunErrors : public TRunErrors {
 public:
  void Report(int code, const std::string& message) override { Reports.emplace_back(code, message); }
  bool ShowsArithmeticErrors() const override { return ShowArithmetic; }

  bool ShowArithmetic = true;
  std::vector<std::pair<int, std::string>> Reports;
};
