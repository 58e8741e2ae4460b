#pragma once

class QDialog;
class QWidget;
struct TDesktopControl;

// Moves a form near the mouse cursor (shifted by dx, dy), in a free area of
// the work area of the board's monitor.
void PlaceFormInFreeArea(QWidget& form, int dx, int dy);
void PlaceFormNearCursor(QWidget& form);

// A modal dialog stays on top when a shown window of the program does: it
// would otherwise open beneath the window that asked for it, and nothing
// could be clicked until it was found.
void KeepAboveStayOnTopWindows(QWidget& form);

// Runs a dialog modally as the current modal window (above the program's
// stay-on-top windows), then gives the keyboard back to the window that had
// it; answers its result.
int ShowModalTracked(QDialog& form);

// The desktop's opaque reference for a widget, and back.
TDesktopControl* ControlRef(QWidget* widget);
QWidget* WidgetOf(TDesktopControl* control);
