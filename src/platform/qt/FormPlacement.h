#pragma once

class QDialog;
class QWidget;
struct TDesktopControl;

// Moves a form near the mouse cursor (shifted by dx, dy), in a free area of
// the work area of the board's monitor.
void PlaceFormInFreeArea(QWidget& form, int dx, int dy);
void PlaceFormNearCursor(QWidget& form);

// Runs a dialog modally as the current modal window; answers its result.
int ShowModalTracked(QDialog& form);

// The desktop's opaque reference for a widget, and back.
TDesktopControl* ControlRef(QWidget* widget);
QWidget* WidgetOf(TDesktopControl* control);
