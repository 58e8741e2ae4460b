#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/MainFeature.h"
#include "board/ShownPartItem.h"
#include "core/Rect.h"

class TObj;

// Incremental repaint: the list of parts shown on the current page is kept
// from pass to pass, so that only the areas of parts that changed, appeared
// or went away are rendered again.
class TBoardRepaint : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // The repaint half of the idle pass; the message pump is blocked
  // throughout.
  void RunRepaintPass();
  // Adds a client rectangle to the area re-rendered by the next idle pass.
  void InvalidateBoardRect(const TRect& rect);
  // Renders the board under a client rectangle and hands it to the engine,
  // which presents it.
  void RenderBoardRect(const TRect& rect);

  // The parts shown on the current page, in drawing order.
  const std::vector<TShownPartItem>& DrawList() const { return Items; }
  // Another board is shown: nothing of the last one's list is kept.
  void ForgetDrawList() { Items.clear(); }
  // Tool parts, painted by the engine over the board.
  const std::vector<TShownPartItem>& ToolPartList() const { return ToolParts; }
  // The selection frame's area that a change touching it repaints.
  const TRect& FrameRepaintRect() const { return FrameRect; }
  // The view (page, zoom, document) changed: the title follows at the next
  // check.
  void MarkViewChanged() { ViewMoved = true; }
  bool ViewChanged() const { return ViewMoved; }
  bool TakeViewChanged();
  // What is under the pointer may change with the next picture: hover and
  // cursor are worked out again after it.
  void RefreshPointerSoon() { PointerRefresh = true; }
  bool PointerRefreshPending() const { return PointerRefresh; }

 private:
  // What a walk of the part tree read: the tree's edit count before it and
  // the parts and state that decide what shows.
  struct TMarkedTree {
    std::uint64_t Edits = 0;
    const TObj* Board = nullptr;
    const TObj* Carried = nullptr;
    const TObj* Selected = nullptr;
    bool RunLive = false;
    std::size_t Items = 0;
    bool Valid = false;
  };

  void BeginDrawListPass();
  TMarkedTree MarkedTreeNow() const;
  // Whether the tree may have changed since the last complete walk.
  bool PartTreeToMark() const;
  std::size_t MarkPartTree(TObj* part, bool changed, std::size_t position);
  std::size_t UpdateDrawItem(TObj* part, bool changed, std::size_t position);
  // The part's item with fresh bounds; a selected part grows by the margin.
  TShownPartItem MakeDrawItem(TObj* part, int selectionMargin) const;
  void FlushDrawListPass();
  void ClearChangedFlags();

  std::vector<TShownPartItem> Items;
  // The walk of the part tree copies each page's children here, one stretch
  // per level, so that a pass allocates nothing once the board has been shown.
  std::vector<TObj*> MarkWalk;
  TMarkedTree LastMarked;
  std::int32_t PassStamp = 0;
  // Areas changed in this pass (board pixels); an empty one is a merged entry.
  std::vector<TRect> DirtyRects;
  TRect PendingRepaintRect;
  TRect FrameRect;
  std::vector<TShownPartItem> ToolParts;
  bool ViewMoved = false;
  bool PointerRefresh = false;
};
