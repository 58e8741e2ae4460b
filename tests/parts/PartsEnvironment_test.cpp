// The tests of this folder build parts of the kinds.

#include "parts/PartsEnvironment.h"

namespace {

const testing::Environment* const kParts = testing::AddGlobalTestEnvironment(new TPartsEnvironment);

}  // namespace
