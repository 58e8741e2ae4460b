#pragma once

class TObj;

// An open text editor shows the text of the part it edits: whatever changes
// that text behind its back (a statement, the bake of a scale) tells it here
// so that it loads the part again. The editors install the hook at start-up.
using TTextReloadHook = void (*)(TObj* part);
void SetTextReloadHook(TTextReloadHook hook);
// Tells the installed hook, if any, that the part's text changed.
void ReloadTextEditors(TObj* part);
