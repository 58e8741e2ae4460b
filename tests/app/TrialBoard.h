#pragma once

// A new board of width x height that opens in the program at that size:
// the boards that tests keep for trying in the program's window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

// Saves the board at path and lets it go, so that what a test checks next is
// what the program reads back; with the environment variable keep naming a
// path, the board is also kept there to be tried in the program.
inline void SaveTrialBoard(std::unique_ptr<TObj> board, const std::string& path, const char* keep) {
  ASSERT_EQ(board->SaveBoard(path, false, -1), 0);
  if (const char* keptAt = std::getenv(keep))
    std::filesystem::copy_file(path, keptAt, std::filesystem::copy_options::overwrite_existing);
}
