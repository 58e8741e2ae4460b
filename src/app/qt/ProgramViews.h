#pragma once

// Registers the views of the program's panels, editors and dialogs with
// the desktop, and installs the printer, the capture and the slide show's
// desktop services they use. Once, after the desktop is made.
void RegisterProgramViews();
