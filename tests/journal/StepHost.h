#pragma once

#include <cstdint>

#include "support/NeutralJournalHost.h"

// The engine's step counter, which record journals stamp their entries
// with, set by the test.
class TStepHost : public TNeutralJournalHost {
 public:
  TStepHost() { SetJournalHost(this); }
  ~TStepHost() override { SetJournalHost(nullptr); }
  std::int64_t StepCount() const override { return Step; }
  std::int64_t Step = 0;
};
