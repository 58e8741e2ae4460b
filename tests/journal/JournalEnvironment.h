#pragma once

#include "journal/JournalKinds.h"
#include "media/MediaKinds.h"
#include "parts/PartsEnvironment.h"

// The hosts of the script layer and every kind registered with the part tree.
class TJournalEnvironment : public TPartsEnvironment {
 public:
  void SetUp() override {
    TPartsEnvironment::SetUp();
    RegisterMediaKinds();
    RegisterJournalKinds();
  }
};
