// The tests of this folder run with the hosts the program registers at
// start-up: the compiler, the run engine, every kind, the main form's board
// host, sharing and the main form's run loop. The fixtures that need the main
// window as the engine's host make it (AppFixture.h).

#include "app/MainFormBoardHost.h"
#include "app/MainFormRunLoopHost.h"
#include "journal/JournalEnvironment.h"
#include "model/PartTreeHosts.h"
#include "net/NetShareHost.h"
#include "script/run/RunLoopHost.h"

namespace {

class TAppEnvironment : public TJournalEnvironment {
 public:
  void SetUp() override {
    TJournalEnvironment::SetUp();
    SetBoardHost(&Board);
    SetShareHost(&Share);
    SetRunLoopHost(&RunLoop);
  }
  void TearDown() override {
    SetRunLoopHost(nullptr);
    SetShareHost(nullptr);
    SetBoardHost(nullptr);
    TJournalEnvironment::TearDown();
  }

 private:
  TMainFormBoardHost Board;
  TNetShareHost Share;
  TMainFormRunLoopHost RunLoop;
};

const testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
