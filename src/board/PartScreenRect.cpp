// Where a part stands on the screen, for the windows that place themselves
// beside it.
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"

TRect TTmExeDM::PartScreenRect(TObj* part, bool centred) const {
  if (!part) return {};
  const TBoardWindowMapping& host = BoardWindowMapping();
  const TBoardViewport& view = host.Viewport();
  const TRect bounds = view.ImageToClient(part->CalcBounds(BoardPart, view.BoardScaleX, view.BoardScaleY, nullptr));
  const TIntPoint corner = host.ClientToScreen(bounds.left, bounds.top);
  const TRect screen{corner.x, corner.y, corner.x + bounds.Width(), corner.y + bounds.Height()};
  const auto* text = part->Kind == kKindText ? part->GetTypeData<TTextObjData>() : nullptr;
  if (!centred || (text && text->Vertical == 0)) return screen;
  constexpr int kHalfSquare = 16;
  const int cx = (screen.left + screen.right) / 2, cy = (screen.top + screen.bottom) / 2;
  return {cx - kHalfSquare, cy - kHalfSquare, cx + kHalfSquare, cy + kHalfSquare};
}
