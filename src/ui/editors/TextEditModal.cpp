/*
 * Runs a text editor modally through a runner the desktop registers. Without a runner, the editor
 * is shown and closed at once.
 */
#include "ui/editors/TextEditModal.h"

#include <utility>

#include "ui/editors/TextEditF.h"

namespace {
TModalTextEditRunner& Runner() {
  // A function-local static, so the runner exists before the first registration or call.
  static TModalTextEditRunner runner;
  return runner;
}
}  // namespace

void SetModalTextEditRunner(TModalTextEditRunner runner) { Runner() = std::move(runner); }

void RunTextEditorModal(TTextEditF& editor) {
  if (Runner()) {
    Runner()(editor);
    return;
  }
  editor.Show();
  editor.Close();
}
