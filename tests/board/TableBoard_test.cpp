// A board with a table of Japanese and numeric cells and a colour-scaled
// table, whose configuration zooms the view with the mouse wheel, saved as a
// board file and opened again as the program opens boards. With
// TARMOLA_KEEP_TABLE_BOARD naming a path, the board is also kept there, to be
// tried in the program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/BoardConfig.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/TempDir.h"

namespace {

TObj* AddTable(TObj* board, const char* name, double x, double y, int columns, int rows,
               const std::vector<std::string>& cells) {
  TObj* part = new TObj(board, name, kKindTable, 0);
  part->Width = 480, part->Height = 240;
  TObjPageState& state = *part->GetPageState(0);
  state.X = x;
  state.Y = y;
  TTableObjData& table = *part->GetTypeData<TTableObjData>();
  table.Settings.fontname = "ＭＳ ゴシック";
  table.SetTableSize(columns, rows, false);
  table.Cells = cells;
  return part;
}

TEST(TableBoard, SavedBoardOpensWithItsTablesAndTheirPictures) {
  TFileM files;
  TTempDir folder;
  auto board = std::make_unique<TObj>(nullptr, "表の例", kKindControl, 0);
  board->Width = 1024, board->Height = 768;
  // Column-major: the names, then the prices.
  AddTable(board.get(), "品目", -250, 150, 2, 4, {"りんご", "みかん", "ぶどう", "合計", "120", "80", "350", "550"});
  TObj* scaled = AddTable(board.get(), "気温", 250, -150, 3, 4,
                          {"東京", "大阪", "札幌", "那覇", "5", "12", "-8", "24", "30", "35", "22", "31"});
  TTableDispItem& item = scaled->GetTypeData<TTableObjData>()->DispItems[0];
  item.colname = 1;
  item.cols = 1;
  item.imgtype = static_cast<std::int8_t>(TCellColouring::Scale);
  item.ymin = "-10";
  item.ymax = "35";
  board->ApplyPagePosition(2, nullptr);
  BoardConfig config;
  config.BoardSizeWidth = 1024;
  config.BoardSizeHeight = 768;
  config.WheelMode = 0;  // the wheel zooms
  TVFile configStream(board->GetPFile(), "TmExeConfig.dat");
  WriteBoardConfigTo(configStream, config, {}, {});

  const std::string path = folder.File("tables.tmr");
  ASSERT_EQ(board->SaveBoard(path, false, -1), 0);
  if (const char* keep = std::getenv("TARMOLA_KEEP_TABLE_BOARD"))
    std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);

  // The saved board holds its file; it is let go to open the file again.
  board.reset();
  std::unique_ptr<TObj> read = TObj::OpenBoard(path);
  ASSERT_TRUE(read && read->GetPFile());
  ASSERT_EQ(read->Children.size(), 2u);
  const TTableObjData& names = *read->Children[0]->GetTypeData<TTableObjData>();
  EXPECT_EQ(names.Cells[2], "ぶどう");
  const TTableObjData& temperatures = *read->Children[1]->GetTypeData<TTableObjData>();
  EXPECT_EQ(temperatures.DispItems[0].ymax, "35");
  // The picture comes from the board file: painting it renders nothing.
  TImg page(CentredBox(1024, 768));
  read->Draw(read.get(), page, -1, 1, 1);
  EXPECT_FALSE(temperatures.NeedsRender);
  EXPECT_NE(GetImagePixel(page, 250 - 100, 150 - 90), 0u);
  TVFile readConfig(read->GetPFile(), "TmExeConfig.dat");
  BoardConfig opened;
  EXPECT_FALSE(ReadBoardConfigFrom(readConfig, opened, 1024, 768).Damaged);
  EXPECT_EQ(opened.WheelMode, 0);
}

}  // namespace
