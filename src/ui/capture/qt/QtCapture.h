#pragma once

// Installs the desktop side of screen capture (the X11 window list, keeping
// the program's windows out of the picture) and the capture forms' views.
void InstallQtCapture();
