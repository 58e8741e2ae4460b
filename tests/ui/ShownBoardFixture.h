#pragma once

// The engine with a board attached and shown, as the editors and panels find
// it when the user opens them, and a hub that counts the part replacements
// they report.

#include <cstdint>

#include "board/EngineFixture.h"
#include "model/ModelDoubles.h"

class ShownBoardTest : public EngineTest {
 protected:
  explicit ShownBoardTest(std::int32_t width = 400, std::int32_t height = 300) : board(Attached(width, height)) {
    main.ShownBoard = board;
  }
  TObj* board;
};

class TReplaceCount : public THubDouble {
 public:
  void NotifyPartReplace(TObj* oldPart, TObj*, int, TObj*) override {
    ++Count;
    WithBefore = oldPart != nullptr;
  }
  int Count = 0;
  bool WithBefore = false;
};
