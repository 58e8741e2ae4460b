#pragma once

// Registers the views of the table dialogs with the desktop.
void RegisterTableDialogViews();
