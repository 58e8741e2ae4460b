#pragma once

#include "media/MediaKinds.h"
#include "parts/PartsEnvironment.h"

// The hosts of the script layer, the part kinds and the sound and MIDI
// kinds registered with the part tree.
class TMediaEnvironment : public TPartsEnvironment {
 public:
  void SetUp() override {
    TPartsEnvironment::SetUp();
    RegisterMediaKinds();
  }
};
