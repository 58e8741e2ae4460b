#pragma once

#include <string>

// Installs the desktop side of a presentation under the board: our own
// slide show is the program named (a LibreOffice slide show, "soffice
// --show FILE", when it is installed), other files go to xdg-open, and
// windows are brought forward, paged and closed through the X server
// (EWMH requests, keys and wheel notches through XTest).
void InstallSlideShowDesktop(const std::string& slideShowProgram);
