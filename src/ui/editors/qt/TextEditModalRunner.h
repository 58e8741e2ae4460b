#pragma once

// Registers the modal run of a text editor: its window shown application
// modal, with an event loop until it hides.
void RegisterModalTextEditRunner();
