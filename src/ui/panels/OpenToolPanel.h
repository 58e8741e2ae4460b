#pragma once

class TTmExeDM;

// The engine's answer to a second click on the current tool's button
// (command 24): the pen and eraser panel for the eraser or a pen slot,
// filled from the tool's slot and run modally; the choice goes back into the
// slot, or the eraser's clear action runs. The slot keeps any value the
// panel hands back out of range. The configuration is then written into the
// board and the tool's button drawn anew.
void OpenToolPanel(TTmExeDM& engine);

// The pen and eraser panel is on the screen (the edit panel waits).
bool ToolPanelVisible();
