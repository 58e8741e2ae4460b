#include "journal/JournalHost.h"

namespace {
TJournalHost DefaultHost;
TJournalHost* Host = &DefaultHost;
}  // namespace

TJournalHost& JournalHost() { return *Host; }

void SetJournalHost(TJournalHost* host) { Host = host ? host : &DefaultHost; }
