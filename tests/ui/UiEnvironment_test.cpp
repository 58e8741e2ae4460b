// The panels of this folder work on boards with the hosts the layers up to
// the engine offer the part tree.

#include "board/BoardEnvironment.h"

namespace {

const testing::Environment* const kUi = testing::AddGlobalTestEnvironment(new TBoardEnvironment);

}  // namespace
