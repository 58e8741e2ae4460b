/*
 * Begin records whether the engine entered offline stepping, and Advance and End act only while it
 * did. End clears the flag, so a second End, such as the destructor's, does nothing.
 */
#include "script/run/OfflineRun.h"

#include <algorithm>
#include <cstdint>

#include "script/run/SimMain.h"

void TOfflineRun::Begin(TObj* part) {
  if (!SimMainF) return;
  SimMainF->BeginOffline(part, 0);
  Stepping = SimMainF->IsOfflineStepping();
}

TOfflineRun::~TOfflineRun() { End(); }

void TOfflineRun::Advance(std::int64_t milliseconds) {
  if (Stepping && SimMainF) SimMainF->AdvanceOffline(static_cast<std::int32_t>(std::min<std::int64_t>(milliseconds, INT32_MAX)));
}

void TOfflineRun::End() {
  if (Stepping && SimMainF) SimMainF->EndOffline();
  Stepping = false;
}
