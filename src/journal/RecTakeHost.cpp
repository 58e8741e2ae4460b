/*
 * Keeps the process's one take host, which falls back to the windowless host whenever none is
 * registered.
 */
#include "journal/RecTakeHost.h"
#include "journal/NoBoardJournal.h"

namespace {
TNoWindowRecTake NoWindow;
TRecTakeHost* Host = &NoWindow;
}  // namespace

TRecTakeHost& RecTakeHost() { return *Host; }

void SetRecTakeHost(TRecTakeHost* host) { Host = host ? host : &NoWindow; }
