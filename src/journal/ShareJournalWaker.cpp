/*
 * Keeps the one registered waker in a file-local pointer; null unregisters it.
 */
#include "journal/ShareJournalWaker.h"

namespace {

TShareJournalWaker* Waker = nullptr;

}  // namespace

void SetShareJournalWaker(TShareJournalWaker* waker) { Waker = waker; }

TShareJournalWaker* ShareJournalWaker() { return Waker; }
