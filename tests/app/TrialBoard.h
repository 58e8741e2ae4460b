#pragma once

// A new board of width x height that opens in the program at that size:
// the boards that tests keep for trying in the program's window.

#include <memory>
#include <string>

#include "board/BoardConfig.h"
#include "model/Obj.h"
#include "storage/VFile.h"

inline std::unique_ptr<TObj> NewTrialBoard(const std::string& name, int width, int height) {
  auto board = std::make_unique<TObj>(nullptr, name, kKindImage, 0);
  board->Width = width, board->Height = height;
  BoardConfig config;
  config.BoardSizeWidth = width;
  config.BoardSizeHeight = height;
  TVFile configStream(board->GetPFile(), "TmExeConfig.dat");
  WriteBoardConfigTo(configStream, config, {}, {});
  return board;
}
