// The connector list of a part: updates after moves, adding, deleting,
// disconnecting, finding under a point and pruning links.

#include <cmath>

#include "model/Obj.h"
#include "model/ObjChildRefs.h"
#include "model/PartTreeHosts.h"

namespace {

// Returns the accepted connector nearest to (x, y) whose radius plus margin reaches the point, or
// null if there is none. Because of the strict comparison, the earlier connector wins a tie.
template <class Accept>
TConnector* NearestConnector(const TObj& part, double x, double y, double margin, Accept accept) {
  TConnector* found = nullptr;
  double best = 1e100;
  for (const auto& c : part.Connectors) {
    if (!accept(*c)) continue;
    // The distance is measured to the stored world position, so world positions must be current
    // when this is called.
    const double dx = x - c->WorldX, dy = y - c->WorldY;
    const double d2 = dx * dx + dy * dy;
    const double reach = c->Radius + margin;
    if (d2 <= reach * reach && d2 < best) {
      best = d2;
      found = c.get();
    }
  }
  return found;
}

}  // namespace

void TObj::UpdateConnectors(TObj* source) {
  if (Connectors.empty()) return;
  // All world positions are refreshed before any linked part is moved.
  for (auto& c : Connectors) c->UpdateWorldPosition();
  TObjRef self = this;
  // While this part is the selected one and is being moved, only joining connectors drag their
  // linked parts.
  const bool dragged = RunEngineHost().SelectedPart() == this && RunEngineHost().MovingSelected();
  // Moving linked parts may change this list; it is read again at every step.
  for (std::size_t i = 0; self && i < Connectors.size(); ++i) {
    TConnector* c = Connectors[i].get();
    if (dragged && !c->IsJoining()) continue;
    c->MoveLinkedParts(source);
  }
}

// Depth-first: each child's subtree on its current page is updated before the child's own
// connectors. The return value counts only this part's states on its current page, not the states
// further down.
int TObj::UpdateConnectorsOnPage(TObj* source) {
  const TStateList* states = StatesOf(CurPage);
  if (!states) return 0;
  const int count = static_cast<int>(states->size());
  for (const TObjRef& ref : ChildRefs(*states)) {
    if (TObj* child = ref.Get()) child->UpdateConnectorsOnPage(source);
    if (TObj* child = ref.Get()) child->UpdateConnectors(source);
  }
  return count;
}

void TObj::DisconnectAll(TObj* source) {
  TObjRef self = this;
  // Walks backward and checks the index again, because unlinking may remove entries from the list.
  for (std::size_t i = Connectors.size(); self && i-- > 0;) {
    if (i < Connectors.size()) Connectors[i]->UnlinkAll(source);
  }
}

void TObj::DeleteConnector(int n, TObj* source) {
  // n of -1 deletes every connector, and any other n deletes only that one. Indices below -1 or
  // past the end do nothing.
  if (Connectors.empty() || n >= static_cast<int>(Connectors.size()) || n < -1) return;
  TObjRef self = this;
  ChangeBrackets().BeforeConnectorChange(this, source);
  for (std::size_t i = Connectors.size(); self && i-- > 0;) {
    if (n >= 0 && static_cast<int>(i) != n) continue;
    if (i >= Connectors.size()) continue;
    TConnector* c = Connectors[i].get();
    if (c->VarIndex != -1) c->BindVariableIndex(-1);
    c->UnlinkAll(source);
    if (!self) return;
    // The entry is erased only if the same connector still sits at i after unlinking.
    if (i < Connectors.size() && Connectors[i].get() == c)
      Connectors.erase(Connectors.begin() + static_cast<std::ptrdiff_t>(i));
    if (Connectors.empty()) break;
  }
  if (!self) return;
  // Connector numbers have changed: every binding is made again by name so
  // that the variables know their lowest bound connector.
  if (!Variables.empty()) {
    for (auto& c : Connectors) {
      if (c->VarIndex == -1) continue;
      const std::string name = c->BoundVariableName();
      c->BindVariableByName(name);
    }
  }
  ChangeBrackets().AfterConnectorChange(this, source);
  if (self) SetChangeFlags(ChangeFlags | kChangedAll);
}

void TObj::DeleteLooseConnectors(TObj* source) {
  TObjRef self = this;
  for (std::size_t i = Connectors.size(); self && i-- > 0;) {
    if (i >= Connectors.size()) continue;
    const TConnector& c = *Connectors[i];
    // A connector is loose when it is an automatic join connector that has no variable bound and
    // no links.
    if (c.Kind == kConnectorJoinAuto && !c.IsBound() && c.Links.empty())
      DeleteConnector(static_cast<int>(i), source);
  }
}

TConnector* TObj::FindConnectorAt(double x, double y, double margin) const {
  return NearestConnector(*this, x, y, margin, [](const TConnector&) { return true; });
}

TConnector* TObj::FindFreeConnectorAt(double x, double y, double margin) const {
  return NearestConnector(*this, x, y, margin, [](const TConnector& c) {
    return c.Kind != kConnectorFixedInput && c.Kind != kConnectorFixedOutput;
  });
}

TConnector* TObj::FindJoinConnectorAt(double x, double y, double margin) const {
  return NearestConnector(*this, x, y, margin, [](const TConnector& c) { return c.IsJoining(); });
}

// Works only when the part has exactly two deforming connectors. The result counts deforming
// connectors only, so 1 means the second one.
int TObj::FindDeformConnectorAt(int x, int y, const TPartTransform& t, int& best) const {
  if (CountDeformConnectors() != 2) return -1;
  int result = -1;
  int number = 0;
  for (const auto& c : Connectors) {
    if (!c->IsDeforming()) continue;
    // Each connector is mapped through t's forward terms and rounded to whole pixels before it is
    // compared with (x, y).
    const double cx = std::floor(t.fa * c->X + t.fb * c->Y + t.fc + 0.5);
    const double cy = std::floor(t.fd * c->X + t.fe * c->Y + t.ff + 0.5);
    const double dx = cx - x, dy = cy - y;
    const double d2 = dx * dx + dy * dy;
    // Accepts a squared distance below 576, that is, closer than 24 units. best is both input and
    // output: a caller can pass a bound, and ties go to the later connector.
    if (d2 < 576 && d2 <= best) {
      best = static_cast<int>(d2);
      result = number;
    }
    ++number;
  }
  return result;
}

void TObj::AddConnectorAt(double x, double y, TObj* source) {
  TObjRef self = this;
  DeleteLooseConnectors(source);
  if (!self) return;
  ChangeBrackets().BeforeConnectorChange(this, source);
  if (!self) return;
  DeleteLooseConnectors(source);
  if (!self) return;
  TPartTransform t;
  CalcBounds(Parent, 1, 1, &t);
  auto c = std::make_unique<TConnector>();
  c->Kind = kConnectorJoinAuto;
  c->Owner = this;
  // The point is carried into the part's local frame by the inverse terms of the transform from
  // CalcBounds.
  c->X = t.ia * x + t.ib * y + t.ic;
  c->Y = t.id * x + t.ie * y + t.if_;
  c->Radius = 10;
  Connectors.push_back(std::move(c));
  ChangeBrackets().AfterConnectorChange(this, source);
  if (!self) return;
  // A null source is passed, so the update does not count as coming from any caller.
  UpdateConnectors(nullptr);
  if (self) SetChangeFlags(ChangeFlags | kChangedAll);
}

int TObj::CountDeformConnectors() const {
  int count = 0;
  for (const auto& c : Connectors) count += c->IsDeforming() ? 1 : 0;
  return count;
}

void TObj::PruneConnectorLinks() {
  for (auto& c : Connectors) {
    for (std::size_t i = c->Links.size(); i-- > 0;) {
      if (i >= c->Links.size()) continue;
      TConnector* other = c->Links[i];
      // Both ends go, so that the other connector keeps no link to this one.
      if (!other->Owner || other->Owner == this || other->Owner->Parent != Parent) c->UnlinkQuiet(other);
    }
  }
  // Recurses, so the links of the whole subtree are pruned.
  for (TObj* child : Children) child->PruneConnectorLinks();
}

TRect TObj::DrawConnector(TImg* image, int n, const TPartTransform& transform, double scale) const {
  // An index out of range draws nothing and returns an empty rect.
  if (n < 0 || static_cast<std::size_t>(n) >= Connectors.size()) return TRect{};
  return Connectors[static_cast<std::size_t>(n)]->Draw(image, transform, scale);
}
