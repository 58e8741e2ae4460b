/*
 * Turns a drop of a dragged variable on the board into a new variable field. VariableDropTarget
 * checks whether the part under the cursor accepts the drag record held by the hint editor.
 * DropVariable uses up that record, maps the drop point into the target part's own frame, and has
 * a TValueObjF builder make the field.
 */
#include "ui/editors/VariableDrop.h"

#include <cmath>

#include "board/EngineHost.h"
#include "board/ValueObjF.h"
#include "model/Obj.h"
#include "ui/editors/HintEditF.h"

namespace {

// The board point (board units, y downwards) in the part's own frame, as
// the field's placement reads it: the inverse of the part's placement.
TViewPoint InPartFrame(const TObj& part, const TObj& root, TViewPoint at) {
  // The origin and the two unit points are transformed, which gives the part's origin and its x
  // and y axis vectors in root coordinates.
  double xs[3] = {0, 1, 0}, ys[3] = {0, 0, 1};
  part.TransformToAncestor(&root, xs, ys, 3);
  const double ax = xs[1] - xs[0], ay = ys[1] - ys[0], bx = xs[2] - xs[0], by = ys[2] - ys[0];
  // The 2 x 2 map is inverted by Cramer's rule, and a singular or non-finite map returns the
  // origin. Example: axes (2,0) and (0,2) at origin (10,10) send point (14,16) to (2,3).
  const double det = ax * by - bx * ay;
  if (!std::isfinite(det) || det == 0) return {0, 0};
  const double dx = at.x - xs[0], dy = at.y - ys[0];
  const TViewPoint local{(dx * by - dy * bx) / det, (ax * dy - ay * dx) / det};
  return std::isfinite(local.x) && std::isfinite(local.y) ? local : TViewPoint{0, 0};
}

}  // namespace

TObj* VariableDropTarget(double clientX, double clientY) {
  TObj* root = THintEditF::HeldRoot();
  const TVariableDragRecord& record = HintEditF().DragRecord;
  TObj* about = record.Part.Get();
  // No drop is possible without a held root, a live part on it, and reference text.
  if (!root || !about || record.ReferenceText.empty() || !root->Contains(about)) return nullptr;
  const TViewPoint image = BoardWindowMapping().Viewport().ClientToImage(clientX, clientY);
  THitZone zone = THitZone::None;
  TObj* under = PartHitTest().HitTestParts(image.x, image.y, zone);
  // When no part is hit, the root counts as the part under the point.
  if (!under) under = root;
  // Only the part itself or its parent accepts the drop.
  return under == about || under == about->Parent ? under : nullptr;
}

TObj* DropVariable(double clientX, double clientY) {
  THintEditF& window = HintEditF();
  TObj* home = VariableDropTarget(clientX, clientY);
  const TVariableDragRecord record = window.DragRecord;
  // The record is copied and its text cleared, so a drag is used up once even when the drop is
  // refused.
  window.DragRecord.ReferenceText.clear();
  if (!home) return nullptr;
  const TViewPoint at =
      InPartFrame(*home, *THintEditF::HeldRoot(), BoardWindowMapping().Viewport().ClientToBoardDown(clientX, clientY));
  TValueObjF builder;
  builder.HomePart = home;
  builder.DropTarget = home;
  builder.SourcePart = record.Part.Get();
  builder.DropX = at.x;
  builder.DropY = at.y;
  builder.DimCount = record.DimCount;
  // Only the first DimCount dimensions are passed to the builder.
  builder.Dims.assign(record.Dims.begin(), record.Dims.begin() + record.DimCount);
  builder.MakeVariableField(record.ReferenceText);
  window.RefreshPartInfo();
  return builder.ResultPart;
}
