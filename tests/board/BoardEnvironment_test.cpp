// The tests of this folder run with the hosts the layers up to the engine
// offer the part tree.

#include "board/BoardEnvironment.h"

namespace {

const testing::Environment* const kBoard = testing::AddGlobalTestEnvironment(new TBoardEnvironment);

}  // namespace
