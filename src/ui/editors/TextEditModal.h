#pragma once

#include <functional>

class TTextEditF;

// The text editor's window size, for placing it before it is shown.
constexpr int kTextEditorWidth = 642;
constexpr int kTextEditorHeight = 270;

// Runs a text editor as a modal window: shown, and back once it closed. The
// desktop registers how; without it the editor opens and closes at once.
using TModalTextEditRunner = std::function<void(TTextEditF& editor)>;
void SetModalTextEditRunner(TModalTextEditRunner runner);
void RunTextEditorModal(TTextEditF& editor);
