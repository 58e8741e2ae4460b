#include "ui/camera/qt/CameraViews.h"

#include "ui/camera/qt/AddCameraImageView.h"

void RegisterCameraViews() { RegisterAddCameraImageView(); }
