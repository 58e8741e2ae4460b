// The tests of this folder build parts of every kind up to sound and MIDI.

#include "media/MediaEnvironment.h"

namespace {

const testing::Environment* const kMedia = testing::AddGlobalTestEnvironment(new TMediaEnvironment);

}  // namespace
