// The picture export's window: it opens on the kind the name asks for, and
// what the user ticks there is what OK writes.

#include "ui/panels/qt/SaveImageView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "platform/ModalResult.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "ui/PictureBoard.h"
#include "ui/panels/SaveImageF.h"
#include "ui/qt/FindControl.h"

namespace fs = std::filesystem;

namespace {

// A picture board of 40 x 30 whose one page is red.
class SaveImageView : public ::testing::Test {
 protected:
  SaveImageView() {
    RegisterPartKinds();
    board = PictureBoard("board", {0xFFFF0000u}, 40, 30);
  }

  TRecordingDesktop desktop;
  TFileM files{64};
  TTempDir dir;
  std::unique_ptr<TObj> board;
};

}  // namespace

TEST_F(SaveImageView, OpensOnTheNamesKindAndWritesWhatIsTicked) {
  TSaveImageF form;
  form.Subject = board.get();
  form.FileName = dir.File("page.png");
  TSaveImageView view(form, nullptr);
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("保存 page.png"));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QRadioButton* png = Find<QRadioButton>(view, "PNG画像ﾌｧｲﾙ(*.png)");
  ASSERT_NE(png, nullptr);
  EXPECT_TRUE(png->isChecked());
  QCheckBox* mask = Find<QCheckBox>(view, "画像とマスク画像を保存 (xxx_M)");
  ASSERT_NE(mask, nullptr);
  EXPECT_FALSE(mask->isEnabled());

  // Choosing BMP enables the mask box and renames the window.
  QRadioButton* bmp = Find<QRadioButton>(view, "Bmp画像ﾌｧｲﾙ (*.bmp)");
  ASSERT_NE(bmp, nullptr);
  // A radio button takes a click on its circle or caption, not on the empty
  // width the layout gives it.
  QTest::mouseClick(bmp, Qt::LeftButton, {}, QPoint(8, bmp->height() / 2));
  EXPECT_TRUE(mask->isEnabled());
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("保存 page.bmp"));
  mask->setChecked(true);
  Find<QCheckBox>(view, "保存後にフォルダを開く")->setChecked(false);
  QTest::mouseClick(Find<QPushButton>(view, "OK"), Qt::LeftButton);

  EXPECT_EQ(view.result(), kModalOk);
  EXPECT_TRUE(form.Saved);
  EXPECT_TRUE(fs::exists(dir.File("page.bmp")));
  EXPECT_TRUE(fs::exists(dir.File("page_M.bmp")));
  EXPECT_FALSE(fs::exists(dir.File("page.png")));
}

TEST_F(SaveImageView, TheMoviePanelWritesTheAnimationAsTicked) {
  board->SetPageTime(0, 2000);

  TSaveImageF form;
  form.Subject = board.get();
  form.FileName = dir.File("clip.gif");
  form.MoviePanel = true;
  TSaveImageView view(form, nullptr);
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("保存 clip.gif"));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QRadioButton* gif = Find<QRadioButton>(view, "ｱﾆﾒｰｼｮﾝGIFﾌｧｲﾙ (*.gif)　[最大999ﾌﾚｰﾑ]");
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(gif->isChecked());
  QSpinBox* fps = view.findChild<QSpinBox*>();
  ASSERT_NE(fps, nullptr);
  EXPECT_TRUE(fps->isEnabled());
  fps->setValue(4);
  Find<QCheckBox>(view, "保存後にフォルダを開く")->setChecked(false);

  // The record file has no frame rate.
  QRadioButton* record = Find<QRadioButton>(view, "記録ﾌｧｲﾙ (*.tmr) [専用ﾌﾟﾚｰﾔｰで再生]");
  ASSERT_NE(record, nullptr);
  QTest::mouseClick(record, Qt::LeftButton, {}, QPoint(8, record->height() / 2));
  EXPECT_FALSE(fps->isEnabled());
  QTest::mouseClick(gif, Qt::LeftButton, {}, QPoint(8, gif->height() / 2));
  EXPECT_TRUE(fps->isEnabled());
  QTest::mouseClick(Find<QPushButton>(view, "OK"), Qt::LeftButton);

  EXPECT_TRUE(form.Saved);
  int error = 0;
  GifFileType* file = DGifOpenFileName(dir.File("clip.gif").c_str(), &error);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(DGifSlurp(file), GIF_OK);
  ASSERT_EQ(file->ImageCount, 1);
  GraphicsControlBlock control{};
  DGifSavedExtensionToGCB(file, 0, &control);
  // 2000 ms on a grid of 250 ms.
  EXPECT_EQ(control.DelayTime, 200);
  DGifCloseFile(file, &error);
}
