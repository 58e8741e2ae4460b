#pragma once

// Runs the commands queued so far from inside a modal form: a form opened by
// a queued command or by the run loop's tick holds the queue (busy counter 1,
// the tick's own flag) until it closes, while the form needs what it queued
// done now, and the board to follow its changes. The holds are put back on
// every way out; deeper nesting leaves the queue waiting, and outside modal
// forms a queue held by nothing is left to run at its next pass.
void RunQueuedCommandsFromModal();
