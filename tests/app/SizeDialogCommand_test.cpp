// Command 27 from the engine: the size dialog's accepted box becomes the
// part's box; a cancelled dialog changes nothing.

#include <gtest/gtest.h>

#include <string>

#include "app/AppFixture.h"
#include "platform/ModalResult.h"
#include "ui/editors/ChangeObjF.h"

namespace {

class SizeDialogCommand : public AppTest {
 protected:
  SizeDialogCommand() {
    Board(400, 300);
    part = new TObj(main.BoardRoot(), "card", kKindControl, 0);
    part->Width = 100, part->Height = 60;
  }
  TObj* part;
};

TEST_F(SizeDialogCommand, AnAcceptedSizeBecomesThePartsBox) {
  struct TCase {
    TResizeChoice choice;
    const char* width;
    TRect box;
  };
  // Only the width is typed, so the height stays 60: 101 wide gives x from -50 to 51 and y from
  // -30 to 30, while doubling 100 x 60 gives 200 x 120, from -100 to 100 and -60 to 60.
  const TCase cases[] = {
      {TResizeChoice::Typed, "101", {-50, -30, 51, 30}},
      {TResizeChoice::Doubled, nullptr, {-100, -60, 100, 60}},
  };
  for (const TCase& c : cases) {
    // Each case starts again from 100 x 60, so the doubled case does not double the width the
    // typed case left behind.
    part->Width = 100, part->Height = 60;
    desktop.AnswerPanel<TChangeObjF>([&c](TChangeObjF& size) {
      size.FormShow();
      size.ResizeRBtnClick(c.choice);
      if (c.width) size.WidthText = c.width;
      size.OkBtn2Click();
      return kModalOk;
    });
    ShowSizeDialog(dm, part);
    EXPECT_EQ(part->GetBoxRect().Width(), c.box.Width());
    EXPECT_EQ(part->GetBoxRect().Height(), c.box.Height());
    // The box the dialog accepted is kept on the engine, and must match exactly.
    EXPECT_EQ(dm.SizeDialogRect, c.box);
  }
}

TEST_F(SizeDialogCommand, CancelLeavesThePartAsItWas) {
  desktop.AnswerPanel<TChangeObjF>([](TChangeObjF& size) {
    size.FormShow();
    size.ResizeRBtnClick(TResizeChoice::Typed);
    size.WidthText = "300";
    size.CancelBtnClick();
    return kModalCancel;
  });
  ShowSizeDialog(dm, part);
  // The untouched 100 x 60 part, centred on its origin.
  EXPECT_EQ(part->GetBoxRect(), (TRect{-50, -30, 50, 30}));
}

}  // namespace
