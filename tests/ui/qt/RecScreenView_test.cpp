// The capture form on the screen: its menu offers the still, the recording
// dialog and Cancel, each doing what its button does.

#include "ui/capture/qt/RecScreenView.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "platform/ModalResult.h"
#include "ui/capture/RecScreenF.h"

namespace {

TEST(RecScreenView, TheMenuOffersTheFormsActionsAndCancelCloses) {
  TRecScreenF form;
  TRecScreenView view(form, nullptr);
  ASSERT_NE(view.Menu(), nullptr);
  QStringList captions;
  for (QAction* action : view.Menu()->actions())
    if (!action->isSeparator()) captions << action->text();
  EXPECT_EQ(captions, (QStringList{"静止画像を取込", "録画開始ﾀﾞｲｱﾛｸﾞを表示", "キャンセル"}));
  view.Menu()->actions().last()->trigger();
  EXPECT_EQ(view.result(), kModalCancel);
  EXPECT_FALSE(form.ResultPart);
}

}  // namespace
