#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/InputFixture.h"
#include "app/BoardEnding.h"

namespace fs = std::filesystem;

namespace {

using DrawingSave = InputTest;

// What was written with the pen is in the board the exit command saves, and
// comes back with it.
TEST_F(DrawingSave, TheExitSaveWritesTheCurrentPagesDrawing) {
  MouseDrag(Line(50, 100, 300, 100));
  ASSERT_TRUE(InkedAt(150, 100));
  dm.AutoSaveMode = 1;
  dm.SaveFolder = folder.File("saves");
  main.Ending().ExitByAutoSaveMode();
  ASSERT_TRUE(main.Closing());
  ASSERT_TRUE(fs::is_regular_file(main.DocumentPath())) << main.DocumentPath();

  std::unique_ptr<TObj> reopened = TObj::OpenBoard(main.DocumentPath());
  ASSERT_NE(reopened, nullptr);
  dm.AttachBoard(reopened.get());
  main.SetShownBoard(reopened.get());
  main.SetBoardRoot(std::move(reopened));
  dm.HighResolutionDrawing = 0;
  dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
  ASSERT_NE(dm.DrawBuffer, nullptr);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_TRUE(InkedAt(250, 100));
  EXPECT_FALSE(InkedAt(150, 200));
}

}  // namespace
