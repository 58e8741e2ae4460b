#pragma once

// What the export benchmarks save: a picture board of width x height whose
// pages each show for pageMs, each page's picture painted by the benchmark,
// with the modules an offline play of it needs (file manager, compiler,
// statement engine, printing and run engine); and the temporary files they
// write.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "PicturePart.h"
#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

inline std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

struct TPictureBoardWorld {
  TFileM files{64};
  TProgF compiler;
  TExecDM exec;
  TPrintF print;
  TSimMainF sim;
  std::unique_ptr<TObj> board;

  // paint(picture, page) draws the page's whole picture.
  template <class Paint>
  TPictureBoardWorld(int width, int height, int pages, int pageMs, Paint paint) {
    board = PicturePart("board", width, height, pages, paint);
    for (int page = 0; page < pages; ++page) board->SetPageTime(page, pageMs);
  }
  TPictureBoardWorld(const TPictureBoardWorld&) = delete;
  TPictureBoardWorld& operator=(const TPictureBoardWorld&) = delete;
};
