// Saving the board that the main window shows and the engine holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/MainForRun.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "parts/ObjSaveFixture.h"
#include "storage/ContainerFixture.h"
#include "storage/DrawData.h"
#include "storage/VFile.h"

namespace {

using namespace saving;

// The board the engine shows is saved with the drawings the engine still
// holds and with the engine's configuration; a play-only board keeps the
// configuration it has.
TEST_F(ObjSave, ShownBoardTakesTheEnginesDrawingsAndConfiguration) {
  TMainForRunF main;
  main.SetDataFolder(Dir.Path);
  TBoard board;
  TTmExeDM engine;
  TObj* root = board.Root.get();
  engine.AttachBoard(root);
  engine.HighResolutionDrawing = 0;
  engine.ResizeBoard(nullptr, {0, 0, 64, 48}, 64, 48);
  TTmDrawDataCache* drawing = engine.GetPageDrawData(1);
  ASSERT_TRUE(drawing && drawing->HasPlane());
  drawing->ColourPlane()[5] = 0xC1;
  drawing->Dirty = true;
  engine.StartTool = 9;
  const std::string path = Dir.File("shown.tmr");
  ASSERT_EQ(root->SaveBoard(path, false, -1), 0);
  std::int32_t w = 0, h = 0;
  const TBytes saved = DecodeDrawData(*root->GetPFile(), 1, w, h);
  ASSERT_EQ(w, root->Width);
  EXPECT_EQ(saved[5], 0xC1);
  const TBytes config = ReadStream(*root->GetPFile(), "TmExeConfig.dat");
  engine.StartTool = 6;
  TVFile stream(root->GetPFile(), "TmExeConfig.dat");
  ASSERT_TRUE(engine.ReadBoardConfig(stream));
  EXPECT_EQ(engine.StartTool, 9);

  // Play-only: nothing of the engine's goes into the board.
  main.SetEditorMode(false);
  engine.StartTool = 3;
  drawing = engine.GetPageDrawData(2);
  drawing->ColourPlane()[0] = 0xC2;
  drawing->Dirty = true;
  const TBytes layer = ReadStream(*root->GetPFile(), "DrawData.2");
  ASSERT_EQ(root->SaveBoard("", false, -1), 0);
  EXPECT_EQ(ReadStream(*root->GetPFile(), "TmExeConfig.dat"), config);
  EXPECT_EQ(ReadStream(*root->GetPFile(), "DrawData.2"), layer);
}

}  // namespace
