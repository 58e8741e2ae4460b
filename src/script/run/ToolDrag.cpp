/*
 * Keeps one dragger pointer; a later registration replaces it, and drags with no dragger or a null
 * tool do nothing.
 */
#include "script/run/ToolDrag.h"

namespace {

TToolDragger Dragger = nullptr;

}  // namespace

void RegisterToolDragger(TToolDragger dragger) { Dragger = dragger; }

void DragToolPart(TObj* tool, const TToolDrag& drag) {
  if (Dragger && tool) Dragger(tool, drag);
}
