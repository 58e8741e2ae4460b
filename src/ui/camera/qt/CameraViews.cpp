/*
 * Registers the camera still dialog's view and the camera settings view.
 */
#include "ui/camera/qt/CameraViews.h"

#include "ui/camera/qt/AddCameraImageView.h"
#include "ui/camera/qt/CameraSettingsView.h"

void RegisterCameraViews() {
  RegisterAddCameraImageView();
  RegisterCameraSettingsView();
}
