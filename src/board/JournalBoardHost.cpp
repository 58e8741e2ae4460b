#include "board/JournalBoardHost.h"

#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"

std::int64_t TJournalBoardHost::StepCount() const { return SimMainF ? SimMainF->StepCount : 0; }

bool TJournalBoardHost::PageLayer(int page, TDrawLayerView& layer) {
  if (!Engine.BoardPart) return false;
  TTmDrawDataCache* cache = Engine.GetPageDrawData(page);
  if (!cache || !cache->HasPlane()) return false;
  layer = {cache->ColourPlane(), cache->ChangedPlane(), cache->Width, cache->Height};
  return true;
}

const std::uint8_t* TJournalBoardHost::LayerBeforeChange(int page, std::int32_t width, std::int32_t height) {
  if (!Engine.BoardPart || page != Engine.BoardPart->CurPage || !(Engine.SnapshotValid & 1) ||
      Engine.DrawSnapshot.empty() || Engine.SnapshotWidth != width || Engine.SnapshotHeight != height)
    return nullptr;
  return Engine.DrawSnapshot.data();
}

TRect TJournalBoardHost::ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) {
  if (!rect || Engine.DrawWidth != layer.Width || Engine.DrawHeight != layer.Height)
    return {0, 0, layer.Width, layer.Height};
  return Engine.WindowRectToPlane(*rect);
}

void TJournalBoardHost::LayerRestored(int page, const TRect& layerRect) {
  if (!Engine.BoardPart) return;
  if (TTmDrawDataCache* cache = Engine.GetPageDrawData(page)) cache->Dirty = true;
  if (page != Engine.BoardPart->CurPage) return;
  Engine.DrawingChanged = 1;
  // The snapshot takes the put-back pixels at its next save, so that it
  // holds the layer from before the next change.
  Engine.SnapshotDirtyRect = Engine.SnapshotDirtyRect.IsEmpty() ? layerRect
                                                                 : UniteRects(Engine.SnapshotDirtyRect, layerRect);
  Engine.SaveDrawSnapshot();
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

void TJournalBoardHost::SetUndoRedoState(bool canUndo, bool canRedo) { Engine.SetUndoRedoState(canUndo, canRedo); }
