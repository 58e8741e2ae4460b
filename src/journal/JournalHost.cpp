/*
 * Keeps the registered journal host, and uses a board-less host whenever none is registered.
 */
#include "journal/JournalHost.h"
#include "journal/NoBoardJournal.h"

namespace {

TNoBoardJournal NoBoard;
TJournalHost* Host = &NoBoard;

}  // namespace

TJournalHost& JournalHost() { return *Host; }

void SetJournalHost(TJournalHost* host) { Host = host ? host : &NoBoard; }
