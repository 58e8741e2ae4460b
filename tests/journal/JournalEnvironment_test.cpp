// The tests of this folder build parts of every kind.

#include "journal/JournalEnvironment.h"

namespace {

const testing::Environment* const kJournal = testing::AddGlobalTestEnvironment(new TJournalEnvironment);

}  // namespace
