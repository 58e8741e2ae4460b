// The colour dialog opened on a part from the board menu: while it is open
// (the command that opened it, and the run-loop tick that runs commands,
// still on the stack) the board shows every change at once, and nothing
// else of the tick runs underneath it.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "app/WindowPicture.h"
#include "core/Messages.h"
#include "parts/ImageObjData.h"
#include "ui/editors/ColorEditDialogF.h"

namespace {

int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
// The selected part is shown under a bluish tint: what shows through it.
bool Reddish(std::uint32_t c) { return Red(c) > Blue(c) && Red(c) > Green(c); }
bool Bluish(std::uint32_t c) { return Blue(c) > Red(c) + 64 && Blue(c) > Green(c) + 64; }
bool Greenish(std::uint32_t c) { return Green(c) > Red(c) && Green(c) > Blue(c); }

class ColourDialogRepaint : public InputTest {
 protected:
  ColourDialogRepaint() {
    part = new TObj(main.ShownBoard(), "picture", kKindImage, 0);
    part->Width = 80;
    part->Height = 40;
    TImg picture(80, 40);
    picture.Fill(0xFFFF0000u);
    part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    sim.RunStarted = false;
    sim.StartRun(main.ShownBoard());
    sim.SelectPart(part);
    main.ProcessPending();
  }
  ~ColourDialogRepaint() override { EndRun(); }

  // What the window shows at the part's centre (the board's centre).
  std::uint32_t ShownAtPart() const {
    return main.Picture().ScreenImage()->Pixels[std::int64_t{kHeight / 2} * main.Picture().ScreenImage()->Width + kWidth / 2] & 0xFFFFFF;
  }
  // The board menu's colour item, run by the next tick as the program runs it.
  void OpenDialogByTheTick() {
    main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowColorDialog);
    clock.Advance(20);
    sim.SimMainLoopTimerTimer();
  }

  TObj* part = nullptr;
};

TEST_F(ColourDialogRepaint, TheBoardShowsARecolourAndTheSliderWhileTheDialogIsOpen) {
  ASSERT_TRUE(main.Picture().ScreenImage());
  ASSERT_TRUE(Reddish(ShownAtPart())) << std::hex << ShownAtPart();
  bool ran = false;
  desktop.AnswerPanel<TColorEditDialogF>([&](TColorEditDialogF& dialog) {
    ran = true;
    dialog.FormShow();
    // Hue 240: the red picture turns blue.
    dialog.PalEditExit(TColourSheet::Hsb, 0, "240");
    EXPECT_TRUE(Bluish(ShownAtPart())) << std::hex << ShownAtPart();
    // The slider at 0: the part is see-through, the white board shows
    // under the tint.
    dialog.TrTrackBarChange(0);
    const std::uint32_t through = ShownAtPart();
    EXPECT_EQ(Red(through), Green(through)) << std::hex << through;
    dialog.FormHide();
    return kModalCancel;
  });
  OpenDialogByTheTick();
  ASSERT_TRUE(ran);
  // Cancel put the part back; the next pass shows it so.
  main.ProcessPending();
  EXPECT_TRUE(Reddish(ShownAtPart())) << std::hex << ShownAtPart();
}

TEST_F(ColourDialogRepaint, NoQueuedCommandNorStepRunsUnderTheOpenDialog) {
  bool ran = false;
  desktop.AnswerPanel<TColorEditDialogF>([&](TColorEditDialogF& dialog) {
    ran = true;
    dialog.FormShow();
    const std::uint32_t steps = sim.StepCount;
    main.Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
    clock.Advance(500);
    dialog.PalEditExit(TColourSheet::Hsb, 0, "120");
    EXPECT_TRUE(Greenish(ShownAtPart())) << "the change is shown";
    EXPECT_EQ(main.Commands().Queued().size(), 1u) << "the command posted meanwhile waits for the next pass";
    EXPECT_EQ(sim.StepCount, steps) << "the tick's steps do not run again inside it";
    EXPECT_TRUE(main.Commands().ExecutingCommands());
    dialog.FormHide();
    return kModalCancel;
  });
  OpenDialogByTheTick();
  ASSERT_TRUE(ran);
}

TEST_F(ColourDialogRepaint, WhileARenderingIsUnderWayTheChangeWaitsForTheNextPass) {
  desktop.AnswerPanel<TColorEditDialogF>([&](TColorEditDialogF& dialog) {
    dialog.FormShow();
    main.Busy().Raise();
    main.SetPending(false);
    dialog.PalEditExit(TColourSheet::Hsb, 0, "240");
    main.Busy().Lower();
    EXPECT_TRUE(Reddish(ShownAtPart())) << "no repaint inside a rendering";
    EXPECT_TRUE(main.WorkPending());
    dialog.OKBtnClick();
    return kModalOk;
  });
  OpenDialogByTheTick();
  main.ProcessPending();
  EXPECT_TRUE(Bluish(ShownAtPart())) << std::hex << ShownAtPart();
}

}  // namespace
