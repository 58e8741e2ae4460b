// The engine's page drawing cache: which page planes stay in memory, which
// one is current, and when they are written back into the board.
#include <algorithm>
#include <cstring>

#include "board/LayerPixel.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"

namespace {

// Entries kept in memory before the least recently used unlocked one goes.
constexpr std::size_t kCachedPages = 12;

}  // namespace

// The plane is twice the board size when high resolution is on and that size is valid, otherwise
// the board size if valid; failing both it is 0 by 0.
void TTmExeDM::DrawPlaneSize(std::int32_t& width, std::int32_t& height) const {
  const std::int64_t w = BoardPart ? BoardPart->Width : BoardWidth;
  const std::int64_t h = BoardPart ? BoardPart->Height : BoardHeight;
  width = height = 0;
  if (HighResolutionDrawing && IsDrawPlaneSize(2 * w, 2 * h)) {
    width = static_cast<std::int32_t>(2 * w);
    height = static_cast<std::int32_t>(2 * h);
  } else if (IsDrawPlaneSize(w, h)) {
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
  }
}

// A recently-used list: a hit is rotated to the front, and a miss loads a new entry at the front.
TTmDrawDataCache* TTmExeDM::GetPageDrawData(int page) {
  if (!BoardPart || page < 0 || page >= BoardPart->PageCount()) return nullptr;
  auto hit = std::find_if(DrawDataCaches.begin(), DrawDataCaches.end(),
                          [&](const auto& entry) { return entry->PageKey == page; });
  if (hit != DrawDataCaches.end()) {
    std::rotate(DrawDataCaches.begin(), hit, hit + 1);
    return DrawDataCaches.front().get();
  }
  // The least recently used unlocked entry is evicted from the back, saved first if dirty; when
  // every entry is locked, the list grows past kCachedPages.
  if (DrawDataCaches.size() >= kCachedPages) {
    auto unlocked = std::find_if(DrawDataCaches.rbegin(), DrawDataCaches.rend(),
                                 [](const auto& entry) { return entry->LockCount() == 0; });
    if (unlocked != DrawDataCaches.rend()) {
      if ((*unlocked)->Dirty) (*unlocked)->Save();
      // std::next(unlocked).base() converts the reverse iterator into a forward one at the same
      // element.
      DrawDataCaches.erase(std::next(unlocked).base());
    }
  }
  auto entry = std::make_unique<TTmDrawDataCache>(BoardPart, page);
  std::int32_t width = 0, height = 0;
  DrawPlaneSize(width, height);
  entry->Load(width, height);
  DrawDataCaches.insert(DrawDataCaches.begin(), std::move(entry));
  return DrawDataCaches.front().get();
}

// A plane whose size differs is saved before it is resized, so unsaved drawing is written while
// still at its old size.
void TTmExeDM::FitPlaneSize(TTmDrawDataCache& entry) {
  std::int32_t width = 0, height = 0;
  DrawPlaneSize(width, height);
  if (entry.Width == width && entry.Height == height) return;
  if (entry.Dirty || DrawingChanged) {
    entry.Save();
    if (DrawingChanged) DrawingWritten = 1;
    DrawingChanged = 0;
  }
  entry.Resize(width, height);
}

TTmDrawDataCache* TTmExeDM::SelectPageDrawData() {
  if (!BoardPart) return nullptr;
  const int page = BoardPart->CurPage;
  // The old entry is unlocked and the new one locked, so the entry DrawBuffer points into is never
  // evicted while current.
  if (!CurrentDrawDataCache || CurrentDrawDataCache->PageKey != page) {
    if (TTmDrawDataCache* old = CurrentDrawDataCache) {
      // The drawing in DrawBuffer is the old entry's: it must not be lost
      // when the entry leaves the cache before it was written back.
      if (DrawingChanged) {
        old->Dirty = true;
        DrawingWritten = 1;
        DrawingChanged = 0;
      }
      old->Unlock();
    }
    CurrentDrawDataCache = GetPageDrawData(page);
    if (CurrentDrawDataCache) {
      FitPlaneSize(*CurrentDrawDataCache);
      CurrentDrawDataCache->Lock();
    }
  } else {
    FitPlaneSize(*CurrentDrawDataCache);
  }
  TTmDrawDataCache* entry = CurrentDrawDataCache;
  // DrawBuffer, the plane size and the changed offset are refreshed on every call, since
  // FitPlaneSize may have resized the plane.
  DrawBuffer = entry ? entry->ColourPlane() : nullptr;
  DrawWidth = entry ? entry->Width : 0;
  DrawHeight = entry ? entry->Height : 0;
  ChangedPlaneOffset = entry ? entry->ChangedOffset() : 0;
  EnsureSnapshotBuffers();
  // The whole plane is marked as the snapshot's dirty area.
  SnapshotHeld.SnapshotDirtyRect = {0, 0, DrawWidth, DrawHeight};
  return CurrentDrawDataCache;
}

void TTmExeDM::SaveCurrentDrawData() {
  TTmDrawDataCache* entry = CurrentDrawDataCache;
  // Nothing is saved unless the entry is dirty or the drawing changed.
  if (!entry || !(entry->Dirty || DrawingChanged)) return;
  // With the clear-on-leave setting the drawing vanishes as it is written.
  if (EraserClearMode >= 3) ClearPageDrawingIfAny();
  entry->Save();
  if (DrawingChanged) DrawingWritten = 1;
  DrawingChanged = 0;
}

void TTmExeDM::SaveAllDrawData() {
  SaveCurrentDrawData();
  for (const auto& entry : DrawDataCaches)
    if (entry->Dirty) entry->Save();
}

// With discard set, dirty entries are dropped without saving; locked entries are unlocked before
// the list is cleared.
void TTmExeDM::FreeDrawDataCaches(bool discard) {
  if (!DrawDataCaches.empty()) {
    // DrawBuffer is the current entry's plane, whichever page the board shows.
    if (DrawingChanged && CurrentDrawDataCache) {
      CurrentDrawDataCache->Dirty = true;
      DrawingWritten = 1;
      DrawingChanged = 0;
    }
    for (const auto& entry : DrawDataCaches) {
      if (!discard && entry->Dirty) entry->Save();
      if (entry->LockCount() > 0) entry->Unlock();
    }
    DrawDataCaches.clear();
  }
  CurrentDrawDataCache = nullptr;
  DrawBuffer = nullptr;
}

// Only colour planes are zeroed, and the entries are marked clean, so this clearing is never
// saved.
void TTmExeDM::ClearAllDrawDataCaches() {
  for (const auto& entry : DrawDataCaches) {
    entry->Dirty = false;
    if (entry->HasPlane()) std::memset(entry->ColourPlane(), 0, static_cast<std::size_t>(entry->PixelCount()));
  }
}

bool TTmExeDM::DrawingIsEmpty() const {
  if (!DrawBuffer) return true;
  return AllBytesZero(DrawBuffer, static_cast<std::int64_t>(DrawWidth) * DrawHeight);
}

bool TTmExeDM::ClearPageDrawingIfAny() {
  if (DrawingIsEmpty()) return false;
  const std::int64_t count = static_cast<std::int64_t>(DrawWidth) * DrawHeight;
  // The snapshot is taken and only inked bytes are marked changed before the plane is zeroed.
  SaveDrawSnapshot();
  DrawingChanged = 1;
  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  for (std::int64_t i = 0; i < count; ++i)
    if (DrawBuffer[i] != 0) changed[i] = 1;
  std::memset(DrawBuffer, 0, static_cast<std::size_t>(count));
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  ReportWholePageDrawing();
  return true;
}
