// The board's camera lists name the desktop's cameras as its camera servers
// number them, the test pattern after them: a teacher chooses a camera by
// its name.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/qt/QtCameraClientHost.h"
#include "media/camera/CaptureImageF.h"
#include "platform/CameraDevice.h"
#include "platform/ModalResult.h"
#include "platform/PluginLibrary.h"
#include "support/RecordingDesktop.h"
#include "support/qt/FocusKeys.h"
#include "ui/camera/AddCameraImageF.h"
#include "ui/camera/CameraSettingsF.h"
#include "ui/camera/StillCameraLink.h"
#include "ui/camera/qt/CameraSettingsView.h"

namespace {

const std::vector<std::string> kListed{"0:書画カメラ", "1:USB Webcam", "2:テストパターン"};

// The program's camera client, with the desktop's camera plug-in found in
// the test's folder.
class CameraLists : public ::testing::Test {
 protected:
  CameraLists() : previousFolder(SetPluginFolder(FAKE_CAMERA_PLUGIN_FOLDER)) {}
  ~CameraLists() override {
    InstallCameraBackend(nullptr);
    SetPluginFolder(previousFolder);
  }

  std::string previousFolder;
  TRecordingDesktop desktop;
  QWidget window;
  TQtCameraClientHost host{window, "/nonexistent/tarmola"};
  TCaptureImageF cameras{host};
};

TEST_F(CameraLists, TheCameraSettingsNameTheDesktopsCamerasAndTheChosenOneIsKept) {
  std::array<std::int32_t, 4> defaults{};
  TCameraSettingsF form;
  form.Defaults = &defaults;
  form.BoardWidth = 1024;
  form.BoardHeight = 768;
  form.LoadSettings(nullptr, true);
  EXPECT_EQ(form.Devices, kListed);

  TCameraSettingsView view(form, nullptr);
  QComboBox* devices = nullptr;
  for (QComboBox* box : view.findChildren<QComboBox*>())
    if (box->count() > 0 && box->itemText(0) == QString::fromUtf8("0:書画カメラ")) devices = box;
  ASSERT_NE(devices, nullptr);
  ASSERT_EQ(devices->count(), 3);
  EXPECT_EQ(devices->itemText(1), QString::fromUtf8("1:USB Webcam"));
  EXPECT_EQ(devices->itemText(2), QString::fromUtf8("2:テストパターン"));
  // The second camera, chosen on the keyboard, becomes the board's camera.
  ASSERT_NE(GiveFocus(devices), nullptr);
  PressOnFocus(Qt::Key_Down);
  EXPECT_EQ(devices->currentIndex(), 1);
  QPushButton* ok = nullptr;
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == "OK") ok = button;
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(view.result(), kModalOk);
  EXPECT_EQ(defaults[2] & 0xFFFF, 1);

  // Opened again, the dialog shows that camera chosen.
  form.LoadSettings(nullptr, true);
  EXPECT_EQ(form.DeviceItem, 1);
}

TEST_F(CameraLists, TheStillDialogNamesTheSameCameras) {
  TAddCameraImageF still(ClientStillLink());
  still.FormShow({});
  EXPECT_EQ(still.Devices, kListed);
  still.FormHide();
}

}  // namespace
