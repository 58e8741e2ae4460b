// A board whose part prints a line and then divides by zero: the message
// window gets the printed line, the trace of the statements and the error.
// It is the board tried by hand in the program: with
// TARMOLA_MESSAGE_TRIAL_BOARD set, it is also saved at that path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

TObj* AddText(TObj& board, const std::string& name, double x, double y, const std::string& text,
              const std::string& source) {
  TObj* part = new TObj(&board, name, kKindText, 0);
  part->SetX(x);
  part->SetY(y);
  part->GetTypeData<TTextObjData>()->SetText(text, 28, nullptr);
  part->Source = source;
  return part;
}

// The clock prints the whole seconds of the run's time (hundredths), one line a second
// at speed 100: at speed 50 the lines come half as often.
std::unique_ptr<TObj> TrialBoard() {
  auto board = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);
  board->Width = 800;
  board->Height = 600;
  AddText(*board, "Clock", -200, -150, "時計", "sec = Floor(@SimTime / 100);\nshown = ?? sec;\n");
  AddText(*board, "Ball", -200, 50, "ボール",
          "if (@SimStart) {\n  s = ?? \"hello\";\n  y = 2;\n  x = y * 2;\n  z = x / 0;\n}\n");
  TProgF().CompileTree(board.get(), false);
  return board;
}

std::string Queued() {
  std::string all;
  for (const std::string& line : PrintF->Queue) all += line + "\n";
  return all;
}

TEST(MessageTrialBoard, ThePrintedLineTheTraceAndTheError) {
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TPrintF print;
  TExecDM exec;
  TSimMainF sim;
  std::unique_ptr<TObj> board = TrialBoard();
  ASSERT_TRUE(board->CompileErrors.empty());
  TProgF prog;
  const std::string path = board->FindChild("Ball")->GetPath();

  // The run's start runs the block: the line, then the error after the
  // calls that led to it.
  sim.StartRun(board.get());
  const std::string first = Queued();
  const std::string trace = "? board/Ball(1) (@SimStart) { << ｼｽﾃﾑ変数 @SimStart による実行\n"
                            "? - board/Ball(3) y = 2; << If変数 (@SimStart) による実行\n"
                            "? - - board/Ball(4) x = y * 2; << 変数 y による実行\n"
                            "? - - - board/Ball(5) z = x / 0; << RunTime Err >> << 変数 x による実行\n";
  EXPECT_EQ(first.rfind(path + "(2) > hello\n" + trace + path + " >> ゼロ除算エラー\n", 0), 0u) << first;

  // With the trace on, the run started again says what runs and why.
  sim.StopRun(true, true);
  print.Queue.clear();
  prog.ErrorFlag = false;
  sim.TraceOn = true;
  sim.StartRun(board.get());
  const std::string lines = Queued();
  EXPECT_EQ(lines.rfind("|-" + path + "(1) ", 0), 0u) << lines;
  EXPECT_NE(lines.find("|-|-" + path + "(2) if((@SimStart)){s = ?? \"hello\"; << If変数 (@SimStart) による実行\n"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find(path + "(2) > hello\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("z = x / 0;"), std::string::npos) << lines;
  EXPECT_NE(lines.find(path + " >> ゼロ除算エラー\n"), std::string::npos) << lines;
  sim.StopRun(true, true);

  if (const char* trial = std::getenv("TARMOLA_MESSAGE_TRIAL_BOARD")) {
    std::unique_ptr<TObj> fresh = TrialBoard();
    ASSERT_EQ(fresh->SaveBoard(trial, false, -1), 0);
  }
}

}  // namespace
