// The tests of this folder run with what the program registers at start-up:
// every part kind and the hosts of the lower layers (compiler, run engine,
// the main form's board host, sharing, the main form's run loop). The
// fixtures that need the main window as the engine's host make it
// (AppFixture.h).

#include <gtest/gtest.h>

#include <memory>

#include "app/ProgramHosts.h"

namespace {

class TAppEnvironment : public testing::Environment {
 public:
  void SetUp() override { Hosts = std::make_unique<TProgramHosts>(); }
  void TearDown() override { Hosts.reset(); }

 private:
  std::unique_ptr<TProgramHosts> Hosts;
};

const testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
