#pragma once

#include <cstdint>

#include "journal/JournalHost.h"

// The engine's step counter, which record journals stamp their entries
// with, set by the test.
class TStepHost : public TJournalHost {
 public:
  TStepHost() { SetJournalHost(this); }
  ~TStepHost() override { SetJournalHost(nullptr); }
  std::int64_t StepCount() const override { return Step; }
  std::int64_t Step = 0;
};
