/*
 * Rate-limits answers per address: old entries are swept only when the table is full, a known
 * address is timed from its last answer, and a new one needs a free place.
 */
#include "net/AnswerPacer.h"

#include "net/NetClientData.h"

bool TAnswerPacer::Allow(std::uint32_t address, int now) {
  if (LastAnswer.size() >= kMaxAddresses)
    std::erase_if(LastAnswer, [now](const auto& entry) { return ElapsedMs(entry.second, now) >= kIntervalMs; });
  const auto known = LastAnswer.find(address);
  if (known != LastAnswer.end()) {
    if (ElapsedMs(known->second, now) < kIntervalMs) return false;
    known->second = now;
    return true;
  }
  if (LastAnswer.size() >= kMaxAddresses) return false;
  LastAnswer.emplace(address, now);
  return true;
}
