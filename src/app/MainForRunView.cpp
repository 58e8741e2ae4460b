/*
 * Recomputes the board's scale and centered origin when the client area is resized, ignoring sizes
 * below 1 and skipping the refit while painting or when no board shows.
 */
#include <algorithm>

#include "app/MainForRun.h"
#include "model/Obj.h"

void TMainForRunF::ClientResized(int width, int height) {
  if (width < 1 || height < 1) return;
  ClientW = width;
  ClientH = height;
  if (PaintState != 0 || !ShownBoard) return;
  BoardScaleX = static_cast<double>(ClientW) / std::max(1, ShownBoard->Width);
  BoardScaleY = static_cast<double>(ClientH) / std::max(1, ShownBoard->Height);
  BoardOriginX = -(ClientW / 2);
  BoardOriginY = -(ClientH / 2);
  PresentWholeBoard();
}
