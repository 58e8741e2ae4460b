#pragma once

// A test of the program's windows with a home of its own, so that settings
// and documents land in the test's folder; the user's own are put back after.

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

class OwnHomeTest : public ::testing::Test {
 protected:
  TTempDir home;
  TScopedEnv ownHome{"HOME", home.Path};
  TScopedEnv ownConfig{"XDG_CONFIG_HOME", home.Path + "/config"};
};
