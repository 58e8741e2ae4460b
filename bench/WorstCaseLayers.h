#pragma once

// A board of width x height shown by the program's own window and engine,
// whose page has an empty drawing and a background whose only ink is its
// last pixel: a check of what the page holds scans both to the end.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchEngine.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"

struct TWorstCaseLayers : TBenchEngine {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);

  TWorstCaseLayers(int width, int height) {
    root->Width = width, root->Height = height;
    dm.AttachBoard(root.get());
    dm.ResizeBoard(nullptr, {0, 0, width, height}, width, height);
    main.Viewport().ClientW = width, main.Viewport().ClientH = height;
    TImg picture(width, height);
    picture.Pixels[std::int64_t{width} * height - 1] = 0xFF000000;
    root->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  }
  std::size_t PlaneBytes() const { return static_cast<std::size_t>(dm.DrawWidth) * dm.DrawHeight; }
};

// The 3840 x 2160 board the panels' benchmarks time, made when a benchmark
// first asks for it.
constexpr int kPanelBoardWidth = 3840;
constexpr int kPanelBoardHeight = 2160;
inline TWorstCaseLayers& PanelBoard() {
  static TWorstCaseLayers board(kPanelBoardWidth, kPanelBoardHeight);
  return board;
}

// The yardstick: one memcpy of the drawing plane and of a picture of the
// board's size.
inline void TimeCopyOfLayers(benchmark::State& state, TWorstCaseLayers& board) {
  const std::size_t pictureBytes = static_cast<std::size_t>(board.root->Width) * board.root->Height * 4;
  const std::vector<std::uint8_t> picture(pictureBytes, 1);
  std::vector<std::uint8_t> target(board.PlaneBytes() + pictureBytes);
  for (auto _ : state) {
    std::memcpy(target.data(), board.dm.DrawBuffer, board.PlaneBytes());
    std::memcpy(target.data() + board.PlaneBytes(), picture.data(), pictureBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
