#pragma once

// Runs the commands queued so far from inside a modal form that a queued
// command opened (busy counter 1): the queue waits while the counter is above
// 0, and the form needs what it queued done before it goes on. The counter is
// put back on every way out; deeper nesting leaves the queue waiting.
void RunQueuedCommandsFromModal();
