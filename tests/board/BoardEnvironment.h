#pragma once

#include <cstdint>

#include "board/EngineBoardHost.h"
#include "journal/JournalEnvironment.h"
#include "model/PartTreeHosts.h"
#include "net/NetShareHost.h"

// The engine's board host with no main window beside it: no board shown,
// nothing pending, played, no desktop behind, no volume set.
class TEngineOnlyBoardHost final : public TEngineBoardHost {
 public:
  TObj* ShownBoard() const override { return nullptr; }
  void SetPending() override {}
  bool WorkPending() const override { return false; }
  void SetWorkPending(bool) override {}
  void ForgetPartReferences(TObj*, TObj*, int, TObj*) override {}
  void RebuildListPage() override {}
  bool EditorMode() const override { return false; }
  bool TransparentBoard() const override { return false; }
  std::uint32_t CatchPixel() const override { return 0; }
  TObj* GetPageBackdrop(int) const override { return nullptr; }
  bool PaintDesktopBehind(TImg&, int) override { return false; }
  int MainVolume() const override { return -1; }
};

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
  TEngineOnlyBoardHost Board;
  TNetShareHost Share;
};
