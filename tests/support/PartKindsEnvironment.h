#pragma once

#include <gtest/gtest.h>

#include "journal/JournalKinds.h"
#include "media/MediaKinds.h"
#include "parts/PartKinds.h"

// The kinds register with the part tree before any test of a program runs,
// as the program registers them at start-up. A program whose tests build
// parts of the kinds adds it once:
//   testing::AddGlobalTestEnvironment(new TPartKindsEnvironment)
class TPartKindsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    RegisterPartKinds();
    RegisterMediaKinds();
    RegisterJournalKinds();
  }
};
