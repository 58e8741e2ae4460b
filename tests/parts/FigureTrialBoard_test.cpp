// A board with a wavy closed figure of lines and arcs, stroked by a soft
// round brush pen and filled by a radial gradient: saved and opened again,
// the page draws the same to the last pixel. It is the board tried by hand
// in the program: with TARMOLA_FIGURE_TRIAL_BOARD set, it is also saved at
// that path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"
#include "support/TempDir.h"

namespace {

constexpr int kBoardW = 1024, kBoardH = 768;

std::unique_ptr<TObj> FigureBoard() {
  auto board = std::make_unique<TObj>(nullptr, "図形の例", kKindImage, -1);
  board->Width = kBoardW, board->Height = kBoardH;
  TObj* figure = new TObj(board.get(), "図形", kKindFigure, 0);
  auto* data = figure->GetTypeData<TDrawObjData>();
  // Thirty points around an ellipse, in and out; every third bends an arc.
  for (int i = 0; i < 30; ++i) {
    const double a = 2 * M_PI * i / 30, r = (i % 2 ? 230 : 290) + (i % 3 == 1 ? 20 : 0);
    data->Points.push_back({i % 3 == 1 ? TPointFlag::Arc : TPointFlag::Line, r * std::cos(a), r * std::sin(a) * 0.9});
  }
  data->Points.push_back({TPointFlag::Line, data->Points.front().X, data->Points.front().Y});
  TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
  pen->ScaleX = pen->ScaleY = 20.0 / 32;
  auto* penData = pen->GetTypeData<TPenObjData>();
  penData->Style = static_cast<std::uint8_t>(TPenShape::RoundBrush);
  penData->Color = penData->BackColor = 0xFF2040C0;
  penData->BrushOnBackground = 1;
  penData->Softness = 30;
  penData->Save();
  TObj* paint = new TObj(figure, "Paint", kKindPaint, 0);
  auto* paintData = paint->GetTypeData<TPaintObjData>();
  paintData->FillType = static_cast<std::uint8_t>(TFillType::RadialGradient);
  paintData->TwoColors = 1;
  paintData->Color = 0xFFFFC000;
  paintData->SecondColor = 0xFF00A040;
  paintData->Save();
  data->RefreshTools();
  data->UpdateSize();
  data->Save();
  return board;
}

TImg DrawnPage(TObj& board) {
  TImg page(CentredBox(kBoardW, kBoardH));
  board.Draw(&board, page, -1, 1, 1);
  return page;
}

TEST(FigureTrialBoard, DrawsTheSameAfterSavingAndOpening) {
  TFileM files;
  TTempDir folder;
  std::unique_ptr<TObj> board = FigureBoard();
  const TImg before = DrawnPage(*board);
  std::int64_t inked = 0;
  for (std::int64_t i = 0; i < std::int64_t{kBoardW} * kBoardH; ++i) inked += (before.Pixels[i] >> 24) != 0;
  // The fill covers most of the figure's ellipse.
  EXPECT_GT(inked, 150000);

  const std::string path = folder.File("figure.tmr");
  ASSERT_EQ(board->SaveBoard(path, false, -1), 0);
  if (const char* trial = std::getenv("TARMOLA_FIGURE_TRIAL_BOARD"))
    std::filesystem::copy_file(path, trial, std::filesystem::copy_options::overwrite_existing);
  board.reset();

  std::unique_ptr<TObj> read = TObj::OpenBoard(path);
  ASSERT_TRUE(read && read->GetPFile());
  const TImg after = DrawnPage(*read);
  std::int64_t differing = 0;
  for (std::int64_t i = 0; i < std::int64_t{kBoardW} * kBoardH; ++i) differing += before.Pixels[i] != after.Pixels[i];
  EXPECT_EQ(differing, 0);
}

}  // namespace
