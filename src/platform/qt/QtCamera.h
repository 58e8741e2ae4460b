#pragma once

// Installs the desktop's cameras (Qt Multimedia) as the camera backend of
// the camera server; the synthetic camera stays listed after them.
void InstallQtCameras();
