#pragma once

// A board of pages with parts on some of them and a drawing layer, for the
// tests of extracting and inserting pages.

#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "support/StreamText.h"

class ObjPageExtract : public ::testing::Test {
 protected:
  // A board of three pages: Box on pages 0 and 2 (x 10 and 30), Ball on page 2.
  ObjPageExtract() {
    board.InsertPage(1, "middle", -1);
    board.InsertPage(2, "last", -1);
    board.SetPageTime(2, 700);
    board.SetPageEffect(2, 0x20000);
    board.Source = "double n; n = 1;";
    box = new TObj(&board, "Box", kKindControl, 0);
    box->GetPageState(0)->X = 10;
    PlaceOn(box, 2, 30)->Alpha = 60;
    ball = new TObj(&board, "Ball", kKindText, 2);
    ball->GetPageState(2)->Y = -5;
    Put(*board.GetPFile(), DrawDataStreamName(2), "layer of page 2");
  }
  TFileM fileM_{64};
  TRecordingCompiler compiler_;
  TRecordingHub hub_;
  TObj board{nullptr, "r", kKindControl, 0};
  TObj* box = nullptr;
  TObj* ball = nullptr;
};
