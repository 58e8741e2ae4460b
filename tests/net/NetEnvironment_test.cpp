// The tests of this folder build boards with parts of every kind, and the
// journal parts of live sharing.

#include "journal/JournalEnvironment.h"

namespace {

const testing::Environment* const kNet = testing::AddGlobalTestEnvironment(new TJournalEnvironment);

}  // namespace
