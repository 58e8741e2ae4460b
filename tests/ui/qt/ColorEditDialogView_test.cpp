// The colour dialog's window on a part: its target buttons, one of them
// ticked, beside the sheets' own channel buttons.

#include "ui/editors/qt/ColorEditDialogView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FindControl.h"
#include "board/EngineFixture.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"

namespace {

class ColorDialogViewTest : public EngineTest {
 protected:
  ColorDialogViewTest() {
    RegisterPartKinds();
    board = Attached(400, 300);
    main.ShownBoard = board;
    part = new TObj(board, "I", kKindImage, 0);
    part->Width = 4;
    part->Height = 2;
    TImg picture(4, 2);
    picture.Fill(0xFFFF0000);
    part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  }
  // The captions of the ticked radio buttons under the view.
  static std::set<std::string> Ticked(const TColorEditDialogView& view) {
    std::set<std::string> ticked;
    for (const QRadioButton* radio : view.findChildren<QRadioButton*>())
      if (radio->isChecked()) ticked.insert(radio->text().toStdString());
    return ticked;
  }
  // A click on the button's circle: a radio button takes clicks on its
  // circle and caption only, and the layout makes it wider than those.
  static void Click(QRadioButton* radio) {
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
  }
  // The view shown with the keyboard, as a click on it leaves it.
  static bool ShownWithTheKeyboard(QWidget& view) {
    view.show();
    view.activateWindow();
    return QTest::qWaitForWindowActive(&view);
  }
  TObj* board = nullptr;
  TObj* part = nullptr;
};

TEST_F(ColorDialogViewTest, ClickingATargetTicksOnlyItAndLeavesTheChannelButtons) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  ASSERT_EQ(dialog.Targets(), (std::vector<TColorTarget>{TColorTarget::Part, TColorTarget::Page}));
  TColorEditDialogView view(dialog, nullptr);
  view.show();
  // The first target, and the first channel of each picture sheet.
  const std::set<std::string> atShow = Ticked(view);
  EXPECT_EQ(atShow, (std::set<std::string>{"赤", "色相", "部品"}));

  Click(view.TargetButton(1));
  EXPECT_EQ(dialog.TargetCode, TColorTarget::Page);
  EXPECT_FALSE(view.TargetButton(0)->isChecked());
  EXPECT_TRUE(view.TargetButton(1)->isChecked());
  EXPECT_EQ(Ticked(view), (std::set<std::string>{"赤", "色相", TColorEditDialogF::TargetName(TColorTarget::Page)}));

  // And back.
  Click(view.TargetButton(0));
  EXPECT_EQ(dialog.TargetCode, TColorTarget::Part);
  EXPECT_EQ(Ticked(view), atShow);
  view.hide();
}

TEST_F(ColorDialogViewTest, AChannelButtonTicksOnlyItsOwnSheetsChannel) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  TColorEditDialogView view(dialog, nullptr);
  view.show();
  QRadioButton* blue = nullptr;
  for (QRadioButton* radio : view.findChildren<QRadioButton*>())
    if (radio->text() == "青") blue = radio;
  ASSERT_TRUE(blue);
  view.Sheets()->setCurrentIndex(1);
  Click(blue);
  EXPECT_EQ(dialog.RgbDepth, TDepthChannel::Third);
  EXPECT_EQ(dialog.HsbDepth, TDepthChannel::First);
  EXPECT_EQ(Ticked(view), (std::set<std::string>{"青", "色相", "部品"}));
  view.hide();
}

// The transparency slider stands as the hint reads it: opaque at the top,
// clear at the bottom; the arrow keys move its thumb the way they point.
TEST_F(ColorDialogViewTest, TransparencySliderIsOpaqueAtTheTop) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  TColorEditDialogView view(dialog, nullptr);
  ASSERT_TRUE(ShownWithTheKeyboard(view));
  QSlider* slider = view.findChild<QSlider*>();
  ASSERT_TRUE(slider);
  const QPoint top(slider->width() / 2, 2), bottom(slider->width() / 2, slider->height() - 3);
  // An opaque part: a click at the top end leaves it opaque, one at the
  // bottom end makes it clearer.
  QTest::mouseClick(slider, Qt::LeftButton, {}, top);
  EXPECT_EQ(part->Alpha, 255);
  QTest::mouseClick(slider, Qt::LeftButton, {}, bottom);
  EXPECT_LT(part->Alpha, 255);

  slider->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), slider);
  const int before = part->Alpha;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(part->Alpha, before + 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(part->Alpha, before - 1);
  view.close();
}

// The value box beside the slider steps by one with the arrow keys, at once.
TEST_F(ColorDialogViewTest, TransparencyBoxStepsWithTheArrowKeys) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  TColorEditDialogView view(dialog, nullptr);
  ASSERT_TRUE(ShownWithTheKeyboard(view));
  QLineEdit* box = nullptr;
  for (QLineEdit* edit : view.findChildren<QLineEdit*>())
    if (edit->text() == "255") box = edit;
  ASSERT_TRUE(box);
  box->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), box);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(part->Alpha, 253);
  EXPECT_EQ(box->text(), "253");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(part->Alpha, 254);
  // Opaque is as far as it goes.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(part->Alpha, 255);
  EXPECT_EQ(box->text(), "255");
  view.close();
}

// "背景色を透明化" waits for the page target, then clears the board's white
// out of the page's picture.
TEST_F(ColorDialogViewTest, TheBackgroundColourButtonClearsThePagesWhite) {
  TImg picture(4, 2);
  picture.Fill(0xFFFFFFFF);
  picture.Pixels[0] = 0xFF0000FF;
  part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  TColorEditDialogView view(dialog, nullptr);
  view.show();
  QPushButton* button = Find<QPushButton>(view, "背景色を透明化");
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isEnabled());
  Click(view.TargetButton(1));
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  const std::unique_ptr<TImg> shown = part->GetTypeData<TImageObjData>()->FramePicture(0);
  ASSERT_TRUE(shown && shown->HasPixels());
  EXPECT_EQ(shown->Pixels[0], 0xFF0000FFu);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(shown->Pixels[i] >> 24, 0u) << i;
  view.close();
  dialog.FormHide();
}

}  // namespace
