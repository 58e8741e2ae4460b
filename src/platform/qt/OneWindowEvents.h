#pragma once

class QWidget;

// One pass of the event loop that serves a single window: its paints and
// what its own controls are given (a click on its button, Escape). Input
// for every other window and their close requests are refused, as a modal
// window refuses them; timers and sockets are left for the next full pass,
// where they come due again. Queued calls and the other windows' paints
// still run: Qt cannot hold them back, and they do not touch the board.
void ProcessEventsOfWindow(QWidget& window);
