#pragma once

// Programs that read, build or run boards include this once: the part kinds
// and the hosts of the lower layers register as the program starts, as the
// board program registers them.
#include "app/ProgramHosts.h"

namespace {

[[maybe_unused]] const TProgramHosts kProgramHosts;

}  // namespace
