// Moving and resizing a part's box within its own frame: the content is
// cropped or extended, and the part's position, its page states and
// everything inside it are shifted so that nothing moves on the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/ObjChildRefs.h"
#include "model/PartTreeHosts.h"

namespace {

// Longest side a box may keep after CutSide; anything wider is cut down to exactly this.
constexpr std::int64_t kLargestSide = 10000;

struct TBox {
  std::int64_t left, top, right, bottom;
};

// A side wider than 10000 keeps its middle.
void CutSide(std::int64_t& low, std::int64_t& high) {
  // Example: low 0 and high 12000 give a middle of 6000, so the side becomes 1000 .. 11000. Sides
  // of 10000 or less are left unchanged.
  if (high - low <= kLargestSide) return;
  const std::int64_t middle = (low + high) / 2;
  low = middle - kLargestSide / 2;
  high = low + kLargestSide;
}

TBox CutBox(const TRect& rect) {
  TBox box{rect.left, rect.top, rect.right, rect.bottom};
  // Corners given in either order are swapped into left <= right and top <= bottom before any side
  // is cut.
  if (box.right < box.left) std::swap(box.left, box.right);
  if (box.bottom < box.top) std::swap(box.top, box.bottom);
  CutSide(box.left, box.right);
  CutSide(box.top, box.bottom);
  return box;
}

}  // namespace

void TObj::FireSizeEvents(bool widthChanged, bool heightChanged) {
  if (EventTable.empty()) return;
  TObjRef self = this;
  // The height event is fired only if the part still exists after the width event's handlers have
  // run.
  if (widthChanged) FireEvent(TChangeCode::Width);
  if (self && heightChanged) FireEvent(TChangeCode::Height);
}

// The part's origin moves to the centre of the new box, and everything inside it moves the other
// way, so that the content stays where it was drawn. Pen, paint, sound and midi parts always get
// the fixed box from -16 to 16 on both axes, whatever rect is passed.
void TObj::SetBoundsRect(const TRect& rect, TObj* source) {
  TBox box = CutBox(rect);
  if (Kind == kKindPen || Kind == kKindPaint || Kind == kKindSound || Kind == kKindMidi) box = {-16, -16, 16, 16};
  // A zero-width or zero-height box is widened to 1 before the midpoint is taken.
  if (box.right == box.left) box.right = box.left + 1;
  if (box.bottom == box.top) box.bottom = box.top + 1;
  // The midpoint is truncated toward zero: left -3 and right 4 give 0.5, so mx is 0.
  const auto mx = static_cast<std::int64_t>(std::trunc((box.left + box.right) * 0.5));
  const auto my = static_cast<std::int64_t>(std::trunc((box.top + box.bottom) * 0.5));
  // Nothing happens when the size is unchanged and the box is already centred on the origin. This
  // check runs before sides under 2 are widened.
  if (box.right - box.left == Width && box.bottom - box.top == Height && mx == 0 && my == 0) return;
  // Sides shorter than 2 are rebuilt as 2 wide around the midpoint.
  if (box.right - box.left < 2) box.left = mx - 1, box.right = mx + 1;
  if (box.bottom - box.top < 2) box.top = my - 1, box.bottom = my + 1;

  TObjRef self = this;
  const double savedPosition = PagePos;
  SetPagePosition(CurPage);
  if (!self) return;

  // The new origin in the parent's frame.
  double nx = static_cast<double>(mx), ny = static_cast<double>(my);
  // (mx, my) is in the part's own frame. Converting it gives the position the part must take in
  // its parent.
  if (Parent) TransformToAncestor(Parent, &nx, &ny, 1);

  const TRect newBox{static_cast<std::int32_t>(box.left), static_cast<std::int32_t>(box.top),
                     static_cast<std::int32_t>(box.right), static_cast<std::int32_t>(box.bottom)};
  if (TypeData) TypeData->SetContentBounds(newBox, source);
  if (!self) return;

  if (Parent) {
    // Y is stored with the opposite sign to the frame's y, which is why dy uses -Y and the part
    // later receives SetY(-ny). Every state this part has on any parent page is moved by the same
    // amount as its current position.
    const double dx = X - nx, dy = -Y - ny;
    for (TPageEntry& page : Parent->Pages) {
      if (!page.States) continue;
      for (auto& state : *page.States) {
        if (state->Child != this) continue;
        state->X -= dx;
        state->Y += dy;
      }
    }
  }
  // States on all of the part's pages and the current children's live positions are shifted by
  // (-mx, +my). This cancels the move of the origin.
  for (TPageEntry& page : Pages) {
    if (!page.States) continue;
    for (auto& state : *page.States) {
      state->X -= static_cast<double>(mx);
      state->Y += static_cast<double>(my);
    }
  }
  if (const TStateList* states = StatesOf(CurPage)) {
    for (const TObjRef& child : ChildRefs(*states)) {
      if (!child) continue;
      child->X -= static_cast<double>(mx);
      child->Y += static_cast<double>(my);
      child->ApplyX(true, source);
      if (child) child->ApplyY(true, source);
    }
  }
  if (!self) return;
  SetX(nx);
  if (self) SetY(-ny);
  if (!self) return;
  // Connectors are in local coordinates, and y is shifted with the same sign as x here.
  for (auto& connector : Connectors) {
    connector->X -= static_cast<double>(mx);
    connector->Y -= static_cast<double>(my);
  }

  const auto width = static_cast<std::int32_t>(box.right - box.left);
  const auto height = static_cast<std::int32_t>(box.bottom - box.top);
  const bool widthChanged = width != Width, heightChanged = height != Height;
  Width = width, Height = height;
  FireSizeEvents(widthChanged, heightChanged);
  if (!self) return;
  SetPagePosition(savedPosition);
  if (self) SetChangeFlags(ChangeFlags | kChangedAll);
}

// Keeps the box centred on the part's origin, so the only change is in size.
void TObj::SetSize(int width, int height, TObj* source) { SetBoundsRect(CentredBox(width, height), source); }

// The box stays centred, so no positions are shifted. The size fields are set before the content
// gets its new bounds.
void TObj::ApplyBoxSize(int width, int height, TObj* source) {
  if (width == Width && height == Height) return;
  const bool widthChanged = width != Width, heightChanged = height != Height;
  Width = width, Height = height;
  TObjRef self = this;
  if (TypeData) TypeData->SetContentBounds(CentredBox(width, height), source);
  if (!self) return;
  FireSizeEvents(widthChanged, heightChanged);
  if (self) SetChangeFlags(ChangeFlags | kChangedAll);
}

void TObj::ResizeBox(const TRect& rect, TObj* source) {
  // A call coming from the share host's current share source is ignored.
  if (source && source == ShareHost().ShareSource()) return;
  const TBox box = CutBox(rect);
  const auto width = static_cast<std::int32_t>(box.right - box.left);
  const auto height = static_cast<std::int32_t>(box.bottom - box.top);
  // Only the size of the rect is used, not its position. Rects that are unchanged in size, or have
  // a side under 1 after cutting, are ignored.
  if ((width == Width && height == Height) || width < 1 || height < 1) return;

  TMessagePumpBlock block;
  TObjRef self = this;
  const double savedPosition = PagePos;
  SetPagePosition(CurPage);
  if (!self) return;
  const bool locked = Lock != 0;
  // The absolute-scale setting is switched off while the size changes and then restored to its
  // earlier state.
  SetAbsoluteScale(false);
  if (!self) return;
  const bool widthChanged = width != Width, heightChanged = height != Height;
  Width = width, Height = height;
  FireSizeEvents(widthChanged, heightChanged);
  if (!self) return;
  SetAbsoluteScale(locked);
  if (!self) return;
  // The page position is applied again and connectors are updated so that the new size is shown
  // and linked parts follow it.
  ApplyPagePosition(1, source);
  if (!self) return;
  UpdateConnectors(source);
  if (self) SetPagePosition(savedPosition);
}
