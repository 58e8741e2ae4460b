#pragma once

// Programs that read or build parts of the kinds include this once: the
// kinds register with the part tree as the program starts, as the board
// program registers them.
#include "journal/JournalKinds.h"
#include "media/MediaKinds.h"
#include "parts/PartKinds.h"

namespace {

[[maybe_unused]] const bool kPartKindsRegistered =
    (RegisterPartKinds(), RegisterMediaKinds(), RegisterJournalKinds(), true);

}  // namespace
