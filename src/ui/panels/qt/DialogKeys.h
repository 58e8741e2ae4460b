#pragma once

class QKeyEvent;

// A key pressed in one of the board's dialogs reaches the board's own key
// handling first, so that its shortcuts work while the dialog is open;
// true when the board took it.
bool ForwardKeyToBoard(QKeyEvent* event);
