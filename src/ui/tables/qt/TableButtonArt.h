#pragma once

class QAbstractButton;

// A button of the table dialogs that shows a picture of ours instead of a
// caption (assets/tables/NAME.png); tip is the text that names what it does,
// shown as its tool tip and read out by assistive tools.
void ShowAsPicture(QAbstractButton& button, const char* name, const char* tip);
