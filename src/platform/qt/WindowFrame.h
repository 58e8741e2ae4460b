#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;
class QWindow;

// The frame a top-level window has, or, before the window manager has framed
// it, the frame it will get: the one the program's windows were last seen
// with, else the manager's own estimate. None for a window without a border
// and where no manager frames windows.
QMargins ExpectedFrameMargins(const QWidget& window);
// Notes the frame a shown window was given, for the windows shown after it.
void NoteFrameMargins(const QWindow& window);

// The window's outer rectangle, frame included, in screen pixels.
QRect ExpectedFrameGeometry(const QWidget& window);
// Places the window so that its frame covers the rectangle (the client area
// takes what the frame leaves), kept inside the screen.
void SetFrameGeometry(QWidget& window, const QRect& frame);
// Moves the window's frame to the point, kept inside the screen.
void MoveFrameTo(QWidget& window, QPoint topLeft);

// Whether the program keeps the window inside the screen: a top-level window
// with a frame, in its normal state. Borderless windows (the full-screen
// board, capture areas) and pop-ups stand where what they show puts them.
bool KeptOnScreen(const QWidget& window);
// Moves the window, and cuts it where it is larger, so that its frame lies
// inside the available geometry of the screen that shows it.
void KeepOnScreen(QWidget& window);
