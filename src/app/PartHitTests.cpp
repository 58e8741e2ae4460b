// Which part the pointer is on, and where on it. The tests work on the draw
// list the repaint built, through the same transforms, so that what is hit is
// exactly what is drawn.

#include "app/PartHitTests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/BoardRepaint.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/ToolObjData.h"
#include "parts/table/TableObjData.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"

namespace {

// Where a tool part is held, as the zone a drag of it acts on.
THitZone ToolHitZone(TToolHit hit) {
  // Each way of holding a tool maps to its own zone; TToolHit::None, and any value the switch does
  // not list, falls through to THitZone::None.
  switch (hit) {
    case TToolHit::Move: return THitZone::Body;
    case TToolHit::Turn: return THitZone::Right;
    case TToolHit::Scale: return THitZone::Top;
    case TToolHit::TurnAndScale: return THitZone::Left;
    case TToolHit::None: break;
  }
  return THitZone::None;
}

// Scores for HitTestParts, where lower wins: zero for a hit on a drawn pixel, the box-only score
// for a hit inside the part's box alone, and a start value that no hit reaches. Parts are scanned
// top down and a part replaces the result only with a strictly lower score, so the topmost opaque
// hit wins, else the topmost box hit.
constexpr std::int32_t kScoreOpaque = 0;
constexpr std::int32_t kScoreBoxOnly = 1000000;
constexpr std::int32_t kScoreNothing = 0x10000000;
// The selected part is hit this many pixels around its box.
constexpr int kSelectionReach = 24;
// Sizes of the selection frame's handles, screen pixels.
constexpr std::int32_t kHandleSizeX = 10;
// FrameZone multiplies these by the transform's scale, so a handle keeps this size on screen at
// any part scale.
constexpr std::int32_t kHandleSizeY = 10;

// A part with the map from a board point into its own coordinates; only the inverse coefficients
// ia to if_ are read here.
struct TWorkItem {
  TObj* Part = nullptr;
  TPartTransform Transform;
};

TObj* Selection() { return SelectedPart(); }

// The low four bits of MouseFlags hold the drag mode; modes 1 to 5 count as draggable, while 0 and
// the background mode 6 and above do not.
bool IsDraggable(const TObj* part) {
  const int mode = part->MouseFlags & 0x0F;
  return mode >= 1 && mode <= 5;
}

// The walk starts at the part's parent, so a part is never its own descendant, and a null part
// gives false.
bool IsDescendantOf(const TObj* part, const TObj* ancestor) {
  for (const TObj* p = part ? part->Parent : nullptr; p; p = p->Parent)
    if (p == ancestor) return true;
  return false;
}

// The parts of the draw list in drawing order, with the children of changed
// shown parts that appeared since the list was built inserted after them.
class TWorkList {
 public:
  // The first pass records every draw-list part in Known so that AddNewChildren skips them. The
  // second pass copies the items in order, null parts included as empty items. Behind each shown
  // part whose look changed it appends those current-page children that have no entry, so they can
  // be hit before the next repaint lists them.
  explicit TWorkList(const TMainForRunF& form) : Form(form) {
    for (const TShownPartItem& item : form.Repaint().DrawList())
      if (TObj* part = item.Part.Get()) Known.push_back(part);
    for (const TShownPartItem& item : form.Repaint().DrawList()) {
      TObj* part = item.Part.Get();
      Items.push_back({part, item.Transform});
      if (part && (part->ChangeFlags & kChangedLook) && (part->RunFlags & kRunShown)) AddNewChildren(part, 0);
    }
  }
  // Drawing order, bottommost first; every test walks it in reverse to meet the topmost part
  // first.
  std::vector<TWorkItem> Items;

 private:
  // Depth is capped at 64 nested levels. A child already in the draw list is skipped together with
  // its whole subtree. A new child's map comes from CalcBounds against the shown board at the
  // viewport's board scale, because it has no draw-list transform.
  void AddNewChildren(TObj* part, int depth) {
    const TStateList* states = part->StatesOf(part->CurPage);
    if (!states || depth > 64) return;
    for (const auto& state : *states) {
      TObj* child = state->Child;
      if (!child || std::find(Known.begin(), Known.end(), child) != Known.end()) continue;
      TWorkItem item{child, {}};
      child->CalcBounds(Form.ShownBoard(), Form.Viewport().BoardScaleX, Form.Viewport().BoardScaleY, &item.Transform);
      Items.push_back(item);
      AddNewChildren(child, depth + 1);
    }
  }
  const TMainForRunF& Form;
  std::vector<TObj*> Known;
};

// Applies the inverse coefficients to a board point. Example: with ia 0.5, ic -10, ie 1 and the
// rest 0, board point (40, 6) becomes local (10, 6).
void ToLocal(const TPartTransform& t, double x, double y, double& px, double& py) {
  px = t.ia * x + t.ib * y + t.ic;
  py = t.id * x + t.ie * y + t.if_;
}

// The zoom factor of the engine's view.
double ZoomFactor(const TTmExeDM* engine) {
  // The factor is the front image width over the view width when zoomed, else 1. Example: a
  // 1600-pixel image over an 800-pixel view gives 2, so the pixel margin becomes 16 and the
  // selection reach 48.
  if (!engine || !engine->FrontImage || !engine->IsZoomed() || engine->ViewRect.Width() <= 0) return 1.0;
  return static_cast<double>(engine->FrontImage->Width) / engine->ViewRect.Width();
}

// Whether any pixel of the part within radius m of the point is not fully
// transparent, rendering only that disc.
bool OpaqueNear(TObj* part, const TWorkItem& item, TObj* board, double sx, double sy, double x, double y, int m,
                std::unique_ptr<TImg>& scratch) {
  // The disc's box is 2m square around the floored point. Example: x 10.7 and m 8 give cx 10 and
  // columns 2 to 17, with the right edge exclusive.
  if (m < 1) m = 1;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  const TRect disc{cx - m, cy - m, cx + m, cy + m};
  // One scratch image serves every part of a HitTestParts call because m is the same for all of
  // them. It is only reallocated when the size differs, and it is cleared each time so pixels left
  // by the previous part never count.
  if (!scratch || scratch->Width != disc.Width() || scratch->Height != disc.Height())
    scratch = std::make_unique<TImg>(disc);
  scratch->Bounds = disc;
  std::fill(scratch->Pixels, scratch->Pixels + std::int64_t{scratch->Width} * scratch->Height, 0u);
  {
    // The pump block lives only for the scope of the draw call and ends at the closing brace.
    TMessagePumpBlock pumpBlocked;
    part->DrawPartForHitTest(*scratch, disc, item.Transform, board, sx, sy);
  }
  const auto alpha = [&](int px, int py) {
    // The alpha is the top byte of the 32-bit pixel, indexed relative to the disc's top left
    // corner.
    return scratch->Pixels[std::int64_t{py - disc.top} * scratch->Width + (px - disc.left)] >> 24;
  };
  // The centre pixel is a quick first check. The scan then covers the square but counts only
  // pixels whose squared distance is at most m*m, so the corners of the square never count.
  if (alpha(cx, cy) != 0) return true;
  for (int py = disc.top; py < disc.bottom; ++py)
    for (int px = disc.left; px < disc.right; ++px) {
      const std::int64_t dx = px - cx, dy = py - cy;
      if (dx * dx + dy * dy <= std::int64_t{m} * m && alpha(px, py) > 0) return true;
    }
  return false;
}

// The frame zone of a local point on a part.
THitZone FrameZone(const TObj* part, const TPartTransform& t, double px, double py, int handleX, int handleY) {
  using Zone = THitZone;
  // The row lengths of the inverse map are local units per board pixel; they turn the handle sizes
  // into the part's units. The inner box is the part shrunk by one handle per side and floored at
  // 0. The outer box is at least two handles wide. Both are centred on the local origin. Example:
  // width 100, handle 10, scale 1 give w 80 and inner -40 to 40, so local x -45 at y 0 is Left.
  const double sx = std::hypot(t.ia, t.ib), sy = std::hypot(t.id, t.ie);
  std::int64_t w = static_cast<std::int64_t>(part->Width - 2.0 * handleX * sx);
  std::int64_t h = static_cast<std::int64_t>(part->Height - 2.0 * handleY * sy);
  w = std::max<std::int64_t>(w, 0);
  h = std::max<std::int64_t>(h, 0);
  const std::int64_t ow = std::max(w, static_cast<std::int64_t>(2.0 * handleX * sx));
  const std::int64_t oh = std::max(h, static_cast<std::int64_t>(2.0 * handleY * sy));
  // The halving is integer division, so an odd size puts the extra unit on the right or bottom.
  // Example: w 81 gives -40 to 41.
  const double iL = -(w / 2), iT = -(h / 2), iR = iL + w, iB = iT + h;
  const double oL = -(ow / 2), oT = -(oh / 2), oR = oL + ow, oB = oT + oh;
  // Past both inner edges, a point beyond the outer box in y is a corner when it is also beyond in
  // x, else an edge. Inside the outer band the larger overshoot decides. Example: 5 past the left
  // edge and 2 past the top is Left.
  if (px <= iL) {
    if (py <= iT) {
      if (py < oT) return px < oL ? Zone::TopLeft : Zone::Top;
      return px < oL ? Zone::Left : (std::fabs(px - iL) > std::fabs(py - iT) ? Zone::Left : Zone::Top);
    }
    if (py >= iB) {
      if (py > oB) return px < oL ? Zone::BottomLeft : Zone::Bottom;
      return px < oL ? Zone::Left : (std::fabs(px - iL) > std::fabs(py - iB) ? Zone::Left : Zone::Bottom);
    }
    return Zone::Left;
  }
  if (px >= iR) {
    if (py <= iT) {
      if (py < oT) return px > oR ? Zone::TopRight : Zone::Top;
      return px > oR ? Zone::Right : (std::fabs(px - iR) > std::fabs(py - iT) ? Zone::Right : Zone::Top);
    }
    if (py >= iB) {
      if (py > oB) return px > oR ? Zone::BottomRight : Zone::Bottom;
      return px > oR ? Zone::Right : (std::fabs(px - iR) > std::fabs(py - iB) ? Zone::Right : Zone::Bottom);
    }
    return Zone::Right;
  }
  if (py <= iT) return Zone::Top;
  if (py >= iB) return Zone::Bottom;
  return Zone::Body;
}

bool IsEmptyItem(const TWorkItem& item) { return item.Part == nullptr; }

}  // namespace

// Every early return leaves zone None because the zone is reset first. Non-finite coordinates are
// rejected before any transform runs.
TObj* TPartHitTests::HitTestParts(double x, double y, THitZone& zone, TObj* below) {
  TObj* const shown = Main.ShownBoard();
  const TBoardViewport& v = Main.Viewport();
  zone = THitZone::None;
  if (!shown || !std::isfinite(x) || !std::isfinite(y)) return nullptr;
  try {
    const TWorkList work(Main);
    const TTmExeDM* engine = Main.Engine();
    const double f = ZoomFactor(engine);
    // The margin is 8 board pixels times the zoom factor, truncated; at factor 1 it is 8. It
    // serves as the opacity disc radius, and its square, 64, is used by the replacement rule.
    const int m = static_cast<int>(8 * f);
    // When zoomed, a point on the client edge or outside it hits nothing.
    if (engine && engine->FrontImage && engine->IsZoomed()) {
      const auto [cx, cy] = v.ImageToClient(x, y);
      if (!(cx > 0 && cy > 0 && cx < v.ClientW && cy < v.ClientH)) return nullptr;
    }
    TObj* selected = Selection();
    TObj* result = nullptr;
    std::int32_t score = kScoreNothing;
    const TWorkItem* resultItem = nullptr;
    double resultX = 0, resultY = 0;
    std::unique_ptr<TImg> scratch;
    // With below set, items are skipped up to and including below. If below is not in the list,
    // nothing is hit.
    bool waitingForBelow = below != nullptr;

    for (auto it = work.Items.rbegin(); it != work.Items.rend(); ++it) {
      const TWorkItem& item = *it;
      TObj* part = item.Part;
      // Parts without a parent are never candidates.
      if (IsEmptyItem(item) || !part->Parent) continue;
      if (waitingForBelow) {
        if (part == below) waitingForBelow = false;
        continue;
      }
      // Unless below is given, a part with both Local and Clip set is skipped when neither it nor
      // its parent is the selected part and its parent is not the shown board.
      if (!below && part->Local && part->Clip && part->Parent != shown && part->Parent != selected &&
          part != selected)
        continue;
      double px = 0, py = 0;
      ToLocal(item.Transform, x, y, px, py);
      // A hit on the selected part, within the zoomed reach, ends the scan with score zero and
      // overrides any candidate found above it. A miss skips the selected part entirely, so it is
      // never scored like other parts.
      if (part == selected) {
        if (part->HitTest(shown, px, py, static_cast<int>(kSelectionReach * f), item.Transform)) {
          result = part;
          score = kScoreOpaque;
          resultItem = &item;
          resultX = px, resultY = py;
          break;
        }
        continue;
      }
      // Tables are tested with a margin of 1 and all other parts with 0.
      if (!part->HitTest(shown, px, py, part->Kind == kKindTable ? 1 : 0, item.Transform)) continue;
      // A tool part's own picture says where it is held: to move, turn or
      // scale it.
      if (part->Kind == kKindTool)
        if (TToolObjData* tool = part->GetTypeData<TToolObjData>()) {
          // A tool hit returns at once with the tool's zone, bypassing scoring, the table rules
          // and FrameZone.
          const TToolHit hit = tool->HitCode(std::trunc(px), std::trunc(py));
          if (hit != TToolHit::None) {
            zone = ToolHitZone(hit);
            return part;
          }
        }
      TObj* candidate = part;
      // Without a pixel test, a hit scores opaque during a drag, on the selection or its children,
      // on a control, or with the scissors tool.
      std::int32_t value = kScoreBoxOnly;
      const bool scissors = engine && engine->CurrentTool == ToolButtonCode::Scissors;
      if (Main.Pointer().Dragged() || (selected && (part == selected || part->Parent == selected)) || part->Kind == kKindControl ||
          scissors) {
        value = kScoreOpaque;
      } else if (candidate->MouseModes == 0 && !IsDraggable(candidate)) {
        // Parts that cannot react to the pointer are only hit by their box.
      } else if (OpaqueNear(part, item, shown, v.BoardScaleX, v.BoardScaleY, x, y, m, scratch)) {
        value = kScoreOpaque;
      }
      // Example at zoom 1: a box-only result scores 1000000, which is above 64, so a lower opaque
      // part replaces it even when that part is the result's ancestor.
      const bool related = result && (part == result || IsDescendantOf(result, part));
      if (value < score && (!related || score > std::int64_t{m} * m)) {
        result = candidate;
        score = value;
        resultItem = &item;
        resultX = px, resultY = py;
      }
    }
    if (!result || !resultItem) return nullptr;

    // The face of a push button is a picture inside it without a click
    // action of its own: a press on it is the button's, and a drag moves
    // the whole button.
    if (result != selected && result->MouseModes == 0 && result->Parent &&
        result->Parent->Kind == kKindTable && result->Parent->MouseModes != 0 && result->Parent != shown) {
      for (const TWorkItem& item : work.Items)
        if (item.Part == result->Parent) {
          result = item.Part;
          resultItem = &item;
          ToLocal(item.Transform, x, y, resultX, resultY);
          break;
        }
    }

    // This applies only with no selection. A hit on an input item gives the TableCell zone;
    // otherwise a table that takes input yields no part at all. The local point is clamped to
    // int32 first.
    if (result->Kind == kKindTable && !selected) {
      if (TTableObjData* table = result->GetTypeData<TTableObjData>()) {
        // On a table that takes input only its input items catch the pointer.
        if (table->HitTestInputItem(ClampToInt32(resultX), ClampToInt32(resultY), result == shown)) {
          zone = THitZone::TableCell;
          return result;
        }
        if (table->IsInputEnabled()) return nullptr;
      }
    }
    zone = FrameZone(result, resultItem->Transform, resultX, resultY, kHandleSizeX, kHandleSizeY);
    // While a run is started, only the selected part keeps its edge and corner zones; any other
    // part reports Body.
    if (RunControl().IsRunStarted() && result != selected) zone = THitZone::Body;
    return result;
  } catch (...) {
    zone = THitZone::None;
    return nullptr;
  }
}

// Without a selection this returns null. Parts above the selection count only as its descendants.
// Once the scan passes the selection, draggable siblings also count. Pens and paint parts never
// count. The first hit ends the scan.
TObj* TPartHitTests::HitTestBelowPart(double x, double y) {
  TObj* const shown = Main.ShownBoard();
  TObj* selected = Selection();
  if (!selected || !shown) return nullptr;
  try {
    const TWorkList work(Main);
    bool belowSelection = false;
    TObj* hit = nullptr;
    for (auto it = work.Items.rbegin(); it != work.Items.rend() && !hit; ++it) {
      TObj* part = it->Part;
      if (!part) continue;
      if (part == selected) {
        belowSelection = true;
        continue;
      }
      if (part->Kind == kKindPen || part->Kind == kKindPaint) continue;
      const bool candidate = IsDescendantOf(part, selected) ||
                             (IsDraggable(part) && belowSelection && part->Parent == selected->Parent);
      if (!candidate) continue;
      double px = 0, py = 0;
      ToLocal(it->Transform, x, y, px, py);
      if (part->HitTest(shown, px, py, 0, it->Transform)) hit = part;
    }
    // A descendant climbs to the selection's direct child. A sibling stops at once because
    // belowSelection was set. If the selection has no draw-list entry, only descendants were
    // candidates.
    while (hit && hit->Parent != selected) {
      if (belowSelection && hit->Parent == selected->Parent) break;
      hit = hit->Parent;
    }
    return hit;
  } catch (...) {
    return nullptr;
  }
}

TObj* TPartHitTests::HitTestVisibleParts(double x, double y, bool textOrTableOnly) {
  TObj* const shown = Main.ShownBoard();
  if (!shown) return nullptr;
  try {
    const TWorkList work(Main);
    for (auto it = work.Items.rbegin(); it != work.Items.rend(); ++it) {
      TObj* part = it->Part;
      // Parts whose effective alpha against the shown board is 0 or less are passed over. The
      // first hit found top down is returned, and an exception yields null.
      if (!part || part->GetEffectiveAlpha(shown) <= 0) continue;
      if (textOrTableOnly && part->Kind != kKindText && part->Kind != kKindTable) continue;
      double px = 0, py = 0;
      ToLocal(it->Transform, x, y, px, py);
      if (part->HitTest(shown, px, py, 0, it->Transform)) return part;
    }
  } catch (...) {
  }
  return nullptr;
}

TObj* TPartHitTests::FindDropTargetPart(TObj* part, double x, double y) {
  TObj* const shown = Main.ShownBoard();
  if (!shown || !part) return nullptr;
  try {
    const TWorkList work(Main);
    for (auto it = work.Items.rbegin(); it != work.Items.rend(); ++it) {
      TObj* other = it->Part;
      // A target must differ from the dragged part, lie outside it and be visible.
      if (!other || other == part || part->Contains(other) || other->GetEffectiveAlpha(shown) <= 0) continue;
      const int parentMode = other->MouseModes >> 4;
      // A target must also share the dragged part's parent and have an upper MouseModes nibble of
      // exactly 7 or 15.
      if (other->Parent != part->Parent || (parentMode != 7 && parentMode != 15)) continue;
      double px = 0, py = 0;
      ToLocal(it->Transform, x, y, px, py);
      if (other->HitTest(shown, px, py, 0, it->Transform)) return other;
    }
  } catch (...) {
  }
  return nullptr;
}

bool TPartHitTests::IsPointOnSelectedPart(std::int32_t x, std::int32_t y) {
  TObj* selected = Selection();
  if (!selected) return false;
  // Only the draw list is searched, not the work list, so a selected part without a draw-list
  // entry gives false. The reach is 24 unscaled, whereas HitTestParts scales it by the zoom
  // factor.
  for (auto it = Main.Repaint().DrawList().rbegin(); it != Main.Repaint().DrawList().rend(); ++it) {
    if (it->Part.Get() != selected) continue;
    double px = 0, py = 0;
    const TViewPoint at = Main.Viewport().ClientToImage(x, y);
    ToLocal(it->Transform, at.x, at.y, px, py);
    return selected->HitTest(Main.ShownBoard(), px, py, kSelectionReach, it->Transform);
  }
  return false;
}
