#pragma once

#include "board/EngineBoardHost.h"
#include "journal/JournalEnvironment.h"
#include "model/PartTreeHosts.h"
#include "net/NetShareHost.h"

// The hosts the layers up to the engine offer the part tree: the compiler,
// the run engine, every kind, the engine's board host and sharing.
class TBoardEnvironment : public TJournalEnvironment {
 public:
  void SetUp() override {
    TJournalEnvironment::SetUp();
    SetBoardHost(&Board);
    SetShareHost(&Share);
  }
  void TearDown() override {
    SetShareHost(nullptr);
    SetBoardHost(nullptr);
    TJournalEnvironment::TearDown();
  }

 private:
  TEngineBoardHost Board;
  TNetShareHost Share;
};
