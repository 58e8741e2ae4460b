/*
 * Hands text-change notices to one installed hook; without a hook or a part, nothing happens.
 */
#include "model/TextEditorHook.h"

namespace {
TTextReloadHook installedHook = nullptr;
}  // namespace

void SetTextReloadHook(TTextReloadHook hook) { installedHook = hook; }

void ReloadTextEditors(TObj* part) {
  if (installedHook && part) installedHook(part);
}
