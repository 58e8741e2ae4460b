#pragma once

#include <cstdint>

#include "app/MainFeature.h"
#include "app/Placement.h"
#include "core/Geometry.h"

class TObj;

// Parts and pages put into the board where a placement code says: as a
// child, a background, pages of a part, drawn into a layer or into another
// part's picture, replacing a part or its picture.
class TPartPlacement : private TMainFeature {
 public:
  // Registers the placement commands (41-43, 49-51, 53, 54).
  explicit TPartPlacement(TMainForRunF& main);

  // Puts part where the placement code says, into target (none: the board)
  // at the client point; answers the part made, or none when only existing
  // parts changed.
  TObj* InsertObjects(TObj* part, TObj* target, int placement, TIntPoint point);
  // A copy of the source in place of the target; the copy, or none.
  TObj* ReplacePart(TObj* source, TObj* target);
  // Every page of a board from elsewhere after the target's current page,
  // stretched to the target's box, with the board's pen drawing.
  void AppendBoardPages(TObj* target, TObj* source);
  // The options parts are drawn into the board with: 1 see-through
  // background colour, 2 see-through outside.
  int TransparencyOptions() const { return Transparency; }
  void SetTransparencyOptions(int options) { Transparency = options; }

 private:
  // Engine steps for a part just placed; its page position kept.
  void UpdatePlacedPart(TObj* part);
  // Steps of InsertObjects.
  TObj* AddPart(TObj* source, TObj* target, TPlacement code, TIntPoint point);
  void PlaceAtPoint(TObj* part, TPlacement code, TIntPoint point);
  void MakeBackgroundPart(TObj* part);
  void StackAsBackground(TObj* part);
  void TogglePartTransparent(TObj* part);
  void DrawToFrontAndDelete(TObj* part);
  void AddCoveringPage(TObj* part, std::uint32_t colour);
  void DuplicatePage(TObj* part);
  void AddEmptyPage(TObj* target);
  TObj* AddOnNewPage(TObj* source, TObj* target);
  // A new page of the target after its current one, the source added there
  // as a child that does not drag.
  TObj* AddOnNewPartPage(TObj* source, TObj* target, TIntPoint point);
  // Pages first..last (-1 the source's current page) after the target's
  // current page, scaled uniformly to the target's box; skipDrawImages
  // leaves "$DrawImage" parts out. Never past 1000 pages.
  void CopyPagesInto(TObj* target, TObj* source, int first, int last, int transparency, bool skipDrawImages);
  int CopyPageRange(TObj* target, TObj* source, int first, int last, double sx, double sy, int transparency,
                    bool skipDrawImages);
  TObj* AddAsPages(TObj* source, TObj* target, TPlacement code);
  // The part drawn into its parent's picture, and into the page's background
  // parts when the parent is the board; then removed from its page.
  void DrawIntoParentAndDelete(TObj* source);
  void StampIntoBackgroundParts(TObj* source, TObj* root);
  // The target's picture on its current page replaced by the source drawn
  // with its children, stretched to the target's box.
  void ReplaceImage(TObj* source, TObj* target);
  // The part with its children into the front drawing, the children removed.
  void DrawChildrenToFront(TObj* source);
  // The children of the part's page drawn into its own picture and removed.
  void FlattenChildren(TObj* part);
  // Every part on the part's current page hidden and removed, last first.
  void RemoveShownChildren(TObj* part);
  // The board's current page made one image part.
  TObj* PageToPart(TObj* board);
  // The children of a group as separate parts of the board.
  TObj* PlaceChildren(TObj* source, TObj* target);
  // The background colour made transparent in every frame of the part (the
  // transparency options), its box set from the content.
  void MakePartTransparent(TObj* part);

  int Transparency = 0;
};
