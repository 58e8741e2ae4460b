// Ungrouping: the children of a group made with the scissors become
// separate parts of the board, shown on the same pages as before.

#include <cmath>
#include <vector>

#include "app/MainForRun.h"
#include "app/PartPlacement.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"

namespace {

constexpr int kDragMove = 4;
// Brings a part to the top of its page's stacking order.
constexpr int kTopOfPage = 99999;

bool IsGroupMember(const TObj* part) { return part->Kind != kKindPen && part->Kind != kKindPaint; }

// Position, scales and angle of a drawing-coordinates map (y downward) as a
// part's attributes (y upward).
struct TPlacementValues {
  double x, y, sx, sy, angle;
};

TPlacementValues FromMap(const TPartTransform& m) {
  const double r = (m.fa == 0 && m.fd == 0) ? 0 : std::atan2(m.fd, m.fa);
  const double sx = std::cos(r) * m.fa + std::sin(r) * m.fd;
  const double sy = -std::sin(r) * m.fb + std::cos(r) * m.fe;
  return {m.fc, -m.ff, sx, sy, -r};
}

}  // namespace

TObj* TPartPlacement::PlaceChildren(TObj* source, TObj* target) {
  TObj* root = source->Root;
  if (!root) return nullptr;
  TObjRef sourceRef = source;
  std::vector<TObj*> members;
  if (TStateList* list = source->StatesOf(source->CurPage))
    for (auto& state : *list)
      if (IsGroupMember(state->Child)) members.push_back(state->Child);
  const bool group = !members.empty() && source->Parent == root;
  TObj* into = group ? target : root;
  if (!group) {
    source->SetZOrder(-1, kTopOfPage, nullptr);
    if (!sourceRef) return nullptr;
    members = {source};
  }

  // Sources and their copies alternately.
  std::vector<TObj*> pairs;
  std::vector<TObjRef> copies;
  for (TObj* member : members) {
    TObj* copy = TObj::CreateCopy(into, member, true, -1);
    if (!copy) continue;
    copy->SetMouseDragMode(kDragMove, nullptr);
    pairs.push_back(member);
    pairs.push_back(copy);
    copies.emplace_back(copy);
  }
  // Each page of the board that shows a part shows its copy there too, as
  // the part looks on that page.
  const double kept = into->PagePos;
  const int current = into->CurPage;
  TObjRef intoRef = into;
  for (int p = 0; p < into->PageCount() && intoRef; ++p) {
    if (p == current) continue;
    into->SetPagePosition(p);
    for (std::size_t i = 0; i + 1 < pairs.size() && intoRef; i += 2) {
      TObj* member = pairs[i];
      if (!into->ShowsAtPage(member, p)) continue;
      TPartTransform m;
      member->GetBounds(into, 1, &m);
      const TPlacementValues v = FromMap(m);
      TObjPageState& state = StateOnParentPage(pairs[i + 1], p);
      state.X = v.x, state.Y = v.y, state.ScaleX = v.sx, state.ScaleY = v.sy, state.Angle = v.angle;
      state.Alpha = static_cast<std::int16_t>(member->GetEffectiveAlpha(into));
    }
  }
  if (!intoRef) return nullptr;
  into->SetPagePosition(kept);
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    TObj* member = pairs[i];
    TObj* copy = pairs[i + 1];
    TPartTransform m;
    member->GetBounds(into, 1, &m);
    const TPlacementValues v = FromMap(m);
    copy->X = v.x, copy->Y = v.y, copy->ScaleX = v.sx, copy->ScaleY = v.sy, copy->Angle = v.angle;
    copy->ApplyX(false, nullptr);
    copy->ApplyY(false, nullptr);
    copy->ApplyScaleX(false, nullptr);
    copy->ApplyScaleY(false, nullptr);
    copy->ApplyAngle(false, nullptr);
  }
  // The hub hears of every copy made before it hears of the parents' change.
  if (CommToBLinkF) {
    for (TObjRef& copy : copies)
      if (copy) CommToBLinkF->NotifyPartReplace(nullptr, copy.Get(), -1, nullptr);
    for (TObjRef& copy : copies)
      if (copy) CommToBLinkF->AfterParentChildChange(copy.Get(), nullptr);
  }
  TObj::RelinkCopiedConnectors(pairs);
  if (CommToBLinkF)
    for (TObj* part : pairs)
      if (!part->Connectors.empty()) CommToBLinkF->BeforeConnectorChange(part, nullptr);

  // Off every page that shows them: the part itself, or the members of a
  // group (the group too when its own picture is empty).
  std::vector<TObjRef> leaving;
  const bool hasPicture = source->Kind == kKindImage || source->Kind == kKindImageCompressed;
  const bool groupGoes = group && (!hasPicture || source->IsBlankImage(false));
  if (!group || groupGoes)
    leaving.emplace_back(source);
  else
    for (TObj* member : members) leaving.emplace_back(member);
  for (TObjRef& part : leaving) {
    TObj* parent = part ? part->Parent : nullptr;
    for (int p = parent ? parent->PageCount() - 1 : -1; p >= 0 && part; --p)
      if (parent->ShowsAtPage(part.Get(), p)) part->DeleteFromPage(p, nullptr);
  }

  for (TObjRef& copy : copies)
    if (copy) UpdatePlacedPart(copy.Get());
  if (!group) return copies.empty() ? nullptr : copies.front().Get();
  return sourceRef.Get();
}
