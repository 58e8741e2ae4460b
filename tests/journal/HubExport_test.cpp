// While an export steps a board offline the hub plays with lists of its own:
// the parts playing on screen and the takes wait for the export's end.

#include <gtest/gtest.h>

#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

class HubExport : public ::testing::Test {
 protected:
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TCommToBLinkF hub;
  TObj board{nullptr, "board", kKindControl, -1};
  TObj* screen = new TObj(&board, "screen", kKindRecord, 0);
  TObj* exported = new TObj(&board, "exported", kKindRecord, 0);
};

TEST_F(HubExport, AnExportPlaysInFreshListsAndPutsTheOldOnesBack) {
  hub.AddPlayingPart(screen);
  hub.Takes.emplace_back(screen);
  hub.ExecForAVIStartStop(true);
  EXPECT_TRUE(hub.PlayingParts.empty());
  EXPECT_TRUE(hub.Takes.empty());
  hub.AddPlayingPart(exported);
  hub.ExecForAVIStartStop(false);
  ASSERT_EQ(hub.PlayingParts.size(), 1u);
  EXPECT_EQ(hub.PlayingParts[0].Get(), screen);
  ASSERT_EQ(hub.Takes.size(), 1u);
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(HubExport, ACallOutOfTurnSaysSoAndChangesNothing) {
  hub.ExecForAVIStartStop(false);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "ExecForAVIStartStop");

  hub.AddPlayingPart(screen);
  hub.ExecForAVIStartStop(true);
  hub.AddPlayingPart(exported);
  hub.ExecForAVIStartStop(true);  // a second start keeps what the first set aside
  EXPECT_EQ(desktop.boxes().size(), 2u);
  ASSERT_EQ(hub.PlayingParts.size(), 1u);
  EXPECT_EQ(hub.PlayingParts[0].Get(), exported);
  hub.ExecForAVIStartStop(false);
  ASSERT_EQ(hub.PlayingParts.size(), 1u);
  EXPECT_EQ(hub.PlayingParts[0].Get(), screen);
}

}  // namespace
