// A board with a table of marks shown beside its bar chart, a push button
// and a text the button's statement writes, saved as a board file and
// opened again. With
// TARMOLA_KEEP_GRAPH_BOARD naming a path, the board is also kept there, to
// be tried in the program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/TempDir.h"

namespace {

TTableObjData& AddTable(TObj* board, const char* name, double x, double y, int width, int height) {
  TObj* part = new TObj(board, name, kKindTable, 0);
  part->Width = width, part->Height = height;
  TObjPageState& state = *part->GetPageState(0);
  state.X = x;
  state.Y = y;
  TTableObjData& table = *part->GetTypeData<TTableObjData>();
  table.Settings.fontname = "ＭＳ ゴシック";
  return table;
}

TEST(TableGraphBoard, SavedBoardKeepsItsChartAndButton) {
  TFileM files;
  TTempDir folder;
  auto board = std::make_unique<TObj>(nullptr, "グラフの例", kKindControl, 0);
  board->Width = 1024, board->Height = 768;

  // The names and the marks, with a bar chart of the marks on the right half.
  TTableObjData& marks = AddTable(board.get(), "点数", 0, 100, 800, 400);
  marks.SetTableSize(2, 4, false);
  marks.Cells = {"国語", "算数", "理科", "社会", "60", "85", "40", "72"};
  marks.DispItems[0].xdispepos = 35;
  marks.DispItems[0].colname = 1;
  marks.DispItems[0].cols = 1;
  TTableDispItem chart = marks.DispItems[0];
  chart.disptype = static_cast<std::uint32_t>(TDisplayKind::Bar);
  chart.xdispspos = 45;
  chart.xdispepos = 100;
  chart.ymin = "0";
  chart.ymax = "100";
  chart.imgtype = 1;
  chart.imgsize = 20;
  chart.linetype = 1;
  chart.imgcolors = 0x3070E0;
  chart.xinnerscale = 1;
  chart.ytitle = "点";
  marks.DispItems.push_back(chart);
  // Room below and beside the chart for its scales.
  marks.Settings.bottomoff = 20;
  marks.Settings.leftoff = 4;
  marks.Settings.fontsize = 14;
  marks.ResetOffsets();

  TTableObjData& button = AddTable(board.get(), "ボタン", 0, -250, 200, 80);
  button.SetTableSize(1, 1, false);
  button.DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::PushButton);
  button.DispItems[0].imgsize = 4;
  button.DispItems[0].wallcolor1 = 0xD0D0D0;
  button.DispItems[0].wallcolor2 = 0x606060;

  // The button's statement shows its cell in the text beside it.
  button.Part->Source = "@結果@t = \"ボタン: \" !! @d[0];";
  TObj* label = new TObj(board.get(), "結果", kKindText, 0);
  label->SetX(300);
  label->SetY(-250);
  label->GetTypeData<TTextObjData>()->SetText("ボタン: ", 32, nullptr);

  board->ApplyPagePosition(2, nullptr);
  // Saved with its statements compiled, as the statement editor leaves them.
  {
    TProgF compiler;
    compiler.CompileTree(board.get(), false);
    ASSERT_FALSE(compiler.ErrorFlag);
  }
  const std::string path = folder.File("graphs.tmr");
  ASSERT_EQ(board->SaveBoard(path, false, -1), 0);
  if (const char* keep = std::getenv("TARMOLA_KEEP_GRAPH_BOARD"))
    std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);

  board.reset();
  std::unique_ptr<TObj> read = TObj::OpenBoard(path);
  ASSERT_TRUE(read && read->GetPFile());
  ASSERT_EQ(read->Children.size(), 3u);
  TObj* chartPart = nullptr;
  for (TObj* child : read->Children)
    if (child->Name == "点数") chartPart = child;
  ASSERT_TRUE(chartPart);
  const TTableObjData& opened = *chartPart->GetTypeData<TTableObjData>();
  ASSERT_EQ(opened.DispItems.size(), 2u);
  EXPECT_EQ(opened.DispItems[1].Kind(), TDisplayKind::Bar);
  EXPECT_EQ(opened.Cells[5], "85");
  TImg page(CentredBox(1024, 768));
  read->Draw(read.get(), page, -1, 1, 1);
  // The bars of the chart, in their colour (the kept picture is compressed:
  // near it).
  const auto near = [](std::uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::abs(r - 0x30) < 12 && std::abs(g - 0x70) < 12 && std::abs(b - 0xE0) < 12;
  };
  bool barColour = false;
  for (int x = 0; x < 400 && !barColour; ++x) barColour = near(GetImagePixel(page, x, -40));
  EXPECT_TRUE(barColour);
}

}  // namespace
