// A camera part's editor is the camera settings dialog: the edit panel's
// "カメラ設定" and the part editor command open it loaded from the part, OK
// gives the part what was chosen and Cancel leaves it as it was.

#include <gtest/gtest.h>

#include <string>

#include "app/StatementsTest.h"
#include "app/ProgramHosts.h"
#include "app/CommandQueue.h"
#include "board/NewParts.h"
#include "model/TypeData.h"
#include "platform/ModalResult.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/RunSelection.h"
#include "script/Prog.h"
#include "ui/camera/CameraSettingsF.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

class CameraPartEditor : public StatementsTest {
 protected:
  CameraPartEditor() {
    board = LaidOutBoard(1024, 768);
    camera = AddNewCameraPart(board, dm.CameraDefaults, board->Width, board->Height);
  }
  // The dialog, when it shows, records what it was loaded with, and OK
  // chooses a 640 x 480 capture shown at 320 x 240, mirrored left to right,
  // recorded every 2 s.
  void AnswerSettings(int result) {
    desktop.AnswerPanel<TCameraSettingsF>([this, result](TCameraSettingsF& dialog) {
      ++shown;
      loadedWith = dialog.EditedPart.Get();
      caption = dialog.Caption;
      loadedCapture = dialog.CaptureItem;
      if (result != kModalOk) return result;
      dialog.CaptureItem = 2;
      dialog.DisplayItem = 1;
      dialog.MirrorLeftRight = true;
      dialog.Interval = "2";
      dialog.OKBtnClick();
      return result;
    });
  }
  // The edit panel shown on the part answers with its editor button.
  void AnswerEditPanelWithEditor() {
    desktop.AnswerPanel<TTmExePanel3F>([this](TTmExePanel3F& panel) {
      panel.FormShow();
      editorCaption = panel.Button(TEditButton::EditTextOrSound).Caption;
      panel.EditTextOrSoundBtnClick();
      return kModalOk;
    });
  }
  void ExpectApplied() {
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(loadedWith, camera);
    EXPECT_EQ(caption, "カメラ設定 - Camera");
    EXPECT_EQ(camera->Width, 640);
    EXPECT_EQ(camera->Height, 480);
    EXPECT_DOUBLE_EQ(camera->GetLocalScaleX(), 0.5);
    EXPECT_EQ(camera->Text.substr(0, 2), "2,");
    // The mirror flag is the camera word's high byte.
    EXPECT_EQ(camera->Tag16 >> 8, 0x10);
  }

  TExecDM exec;
  TObj* board = nullptr;
  TObj* camera = nullptr;
  int shown = 0;
  TObj* loadedWith = nullptr;
  std::string caption;
  int loadedCapture = -1;
  std::string editorCaption;
};

TEST_F(CameraPartEditor, ANewCameraPartIsACameraDeviceAtOnce) {
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->TypeData, nullptr);
  EXPECT_TRUE(camera->TypeData->IsCameraDevice());
}

TEST_F(CameraPartEditor, TheEditPanelsCameraSettingsOpensTheDialogOnThePartAndOkAppliesToIt) {
  ASSERT_NE(camera, nullptr);
  AnswerEditPanelWithEditor();
  AnswerSettings(kModalOk);
  RunEditPanel(dm, camera, 0);
  main.ProcessPending();
  EXPECT_EQ(editorCaption, "カメラ設定");
  ExpectApplied();
  // Loaded from the part: the defaults' capture is 1280 x 960.
  EXPECT_EQ(loadedCapture, 5);
}

TEST_F(CameraPartEditor, ThePartEditorCommandOnTheSelectedCameraPartOpensTheDialog) {
  ASSERT_NE(camera, nullptr);
  SelectPart(camera);
  AnswerSettings(kModalOk);
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowPartEditor);
  main.ProcessPending();
  ExpectApplied();
}

TEST_F(CameraPartEditor, CancelLeavesThePartAsItWas) {
  ASSERT_NE(camera, nullptr);
  const int width = camera->Width, height = camera->Height;
  const std::string text = camera->Text;
  const auto tag = camera->Tag16;
  AnswerSettings(kModalCancel);
  main.Commands().PostCommand(nullptr, camera, TCommandCode::ShowPartEditor);
  main.ProcessPending();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(loadedWith, camera);
  EXPECT_EQ(camera->Width, width);
  EXPECT_EQ(camera->Height, height);
  EXPECT_EQ(camera->Text, text);
  EXPECT_EQ(camera->Tag16, tag);
}

}  // namespace
