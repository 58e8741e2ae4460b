// Where a part stands on the screen, for the windows that place themselves
// beside it, and whether the pointer is on the selected part.
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "parts/TextObjData.h"
#include "script/RunSelection.h"

// Maps the part's bounds from board image to client pixels, then places that size at the screen
// position of its top-left corner; an empty rectangle for no part.
TRect TTmExeDM::PartScreenRect(TObj* part, bool centred) const {
  if (!part) return {};
  const TBoardWindowMapping& host = BoardWindowMapping();
  const TBoardViewport& view = host.Viewport();
  const TRect bounds = view.ImageToClient(part->CalcBounds(BoardPart, view.BoardScaleX, view.BoardScaleY, nullptr));
  const TIntPoint corner = host.ClientToScreen(bounds.left, bounds.top);
  const TRect screen{corner.x, corner.y, corner.x + bounds.Width(), corner.y + bounds.Height()};
  const auto* text = part->Kind == kKindText ? part->GetTypeData<TTextObjData>() : nullptr;
  if (!centred || (text && text->Vertical == 0)) return screen;
  // With centred, a 32-pixel square about the centre replaces the rectangle (not for a text part
  // whose Vertical is 0): left 100, right 200 centres at 150, giving 134 to 166.
  constexpr int kHalfSquare = 16;
  const int cx = (screen.left + screen.right) / 2, cy = (screen.top + screen.bottom) / 2;
  return {cx - kHalfSquare, cy - kHalfSquare, cx + kHalfSquare, cy + kHalfSquare};
}

bool TTmExeDM::IsOnSelectedPart(double x, double y, int margin) const {
  TObj* part = SelectedPart();
  if (!part) return false;
  // Only a part under the shown board, or under BoardPart when none is shown, can be hit.
  TObj* root = BoardPresenter().ShownBoard() ? BoardPresenter().ShownBoard() : BoardPart;
  if (!root || !root->IsAncestorOf(part)) return false;
  TPartTransform t;
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  part->GetBounds(root, view.BoardScaleX, &t);
  const auto [bx, by] = view.ClientToImage(x, y);
  // The image point goes through the affine terms GetBounds filled into t before HitTest checks
  // it, widened by margin.
  return part->HitTest(root, t.ia * bx + t.ib * by + t.ic, t.id * bx + t.ie * by + t.if_, margin, t);
}
