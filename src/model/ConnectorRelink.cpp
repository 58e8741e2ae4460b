// Links renewed by overlap: after a part moved, or when a board is opened,
// each of its connectors links the best overlapping connector of every part
// beside it that it may pair with.

#include <algorithm>
#include <vector>

#include "model/Connector.h"
#include "model/Obj.h"

namespace {

bool IsFixed(const TConnector& c) { return c.Kind == kConnectorFixedInput || c.Kind == kConnectorFixedOutput; }

bool IsShown(const TObj* part) { return part && (part->RunFlags & kRunShown); }

// Joining connectors take the others of parts after theirs in the page's
// list, fixed ones the joining connectors of parts before theirs, deforming
// ones any that is not fixed.
bool MayPair(const TConnector& c, const TConnector& q, bool otherComesAfter) {
  if (c.IsJoining()) return !q.IsJoining() && otherComesAfter;
  if (c.IsDeforming()) return !IsFixed(q);
  return q.IsJoining() && !otherComesAfter;
}

struct TCandidate {
  TConnector* Connector;
  TObjRef Owner;
};

}  // namespace

void TConnector::RelinkByPosition(TObj* source) {
  TObj* part = Owner;
  if (!part || !part->Parent) return;
  UpdateWorldPosition();
  const TStateList* states = part->Parent->StatesOf(part->Parent->CurPage);
  if (!states) return;

  std::vector<TCandidate> candidates;
  bool passed = false;
  for (const auto& state : *states) {
    TObj* other = state->Child;
    if (other == part) {
      passed = true;
      continue;
    }
    if (!other) continue;
    TConnector* best = nullptr;
    double bestDistance = 0;
    for (const auto& q : other->Connectors) {
      if (!MayPair(*this, *q, passed)) continue;
      const double dx = WorldX - q->WorldX;
      const double dy = WorldY - q->WorldY;
      const double reach = static_cast<double>(Radius) + q->Radius;
      const double d = dx * dx + dy * dy - reach * reach;
      if (d < 0 && (!best || d < bestDistance)) {
        best = q.get();
        bestDistance = d;
      }
    }
    if (best) candidates.push_back({best, TObjRef(other)});
  }

  // The reports of a link change may delete parts: this connector and every
  // candidate are used only while they are still in their live parts.
  const TObjRef self = part;
  const auto isCandidate = [&candidates](const TConnector* c) {
    return std::any_of(candidates.begin(), candidates.end(), [c](const TCandidate& k) { return k.Connector == c; });
  };
  for (int i = static_cast<int>(Links.size()) - 1; i >= 0; --i) {
    if (!self) return;
    if (static_cast<std::size_t>(i) >= Links.size()) continue;
    const TConnector* linked = Links[static_cast<std::size_t>(i)];
    // Links to parts that are not shown (on another page, say) stay.
    if (isCandidate(linked) || !IsShown(part) || !IsShown(linked->Owner)) continue;
    Unlink(i, source);
  }
  for (const TCandidate& candidate : candidates) {
    if (!self) return;
    const TObj* owner = candidate.Owner.Get();
    if (!owner || std::none_of(owner->Connectors.begin(), owner->Connectors.end(),
                               [&](const auto& c) { return c.get() == candidate.Connector; }))
      continue;
    if (!IsLinkedTo(candidate.Connector)) Link(candidate.Connector, source);
  }
}
