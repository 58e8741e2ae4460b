// A button part made from a bar button: a press on its face is a press of
// the button, whatever tool is chosen, and does not pick the face out of it.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/ProgramHosts.h"
#include "app/PartHitTests.h"
#include "parts/table/TableObjData.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;

class ButtonPartPress : public InputTest {
 protected:
  TProgramHosts hosts;
};

TEST_F(ButtonPartPress, APressOnTheFaceIsAPressOfTheButton) {
  TmBtnConfigF().MakeButtonPart(C::Pen1, 200, 150, nullptr);
  sim.StartRun(main.ShownBoard());
  // One pass of the run loop lays the new part out.
  clock.Advance(50);
  sim.SimMainLoopTimerTimer();
  main.ProcessPending();
  for (C tool : {C::Arrow, C::Pen0}) {
    SCOPED_TRACE(static_cast<int>(tool));
    Choose(tool);
    THitZone zone{};
    TObj* hit = main.HitTests().HitTestParts(200, 150, zone, nullptr);
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit->Name, "Btn");
    EXPECT_EQ(zone, THitZone::TableCell);
    auto* table = hit->GetTypeData<TTableObjData>();
    ASSERT_NE(table, nullptr);
    table->SetCellText(0, 0, "");
    MouseDrag({{200, 150}, {200, 150}});
    // The button is down: its statements see it and run its command.
    EXPECT_EQ(table->GetCellText(0, 0), "1");
    EXPECT_EQ(SelectedPart(), nullptr);
    EXPECT_EQ(Inked(), 0);
  }
}

}  // namespace
