// The tests of this folder build parts of the kinds.

#include "support/PartKindsEnvironment.h"

namespace {

const testing::Environment* const kPartKinds = testing::AddGlobalTestEnvironment(new TPartKindsEnvironment);

}  // namespace
