// Value passing over a net of linked connectors: a source variable, or an
// attribute of a changed part, reaches the variables bound in the net, the
// tables under its connectors (as cells) and the parts with pages under them
// (as their page position). Nets are walked with a stack of their own, so
// that a chain of any length passes without deep recursion, in the order a
// depth-first walk takes (each connector, then its links in list order).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ProgramFormat.h"
#include "model/TypeData.h"
#include "model/ValData.h"

namespace {

// Causes of the statements that a pass runs.
constexpr int kCauseNetLostSource = 204;
constexpr int kCauseNetValue = 205;

bool InList(const std::vector<const TConnector*>& visited, const TConnector* c) {
  return std::find(visited.begin(), visited.end(), c) != visited.end();
}

bool HasLiveDependant(const TValData& v) {
  return std::any_of(v.Dependants.begin(), v.Dependants.end(), [](const auto& d) { return d.second != -1; });
}

// A connector waiting in a walk, with its owner, so that one freed by what
// an earlier step ran is noticed and skipped.
struct TPending {
  TConnector* Connector;
  TObjRef Owner;
};

bool StillHeld(const TPending& p) {
  TObj* owner = p.Owner.Get();
  if (!owner) return false;
  return std::any_of(owner->Connectors.begin(), owner->Connectors.end(),
                     [&](const auto& c) { return c.get() == p.Connector; });
}

bool InRunningBoard(const TConnector& c) {
  const TObj* root = RunEngineHost().RunRoot();
  return c.Owner && root && c.Owner->Root == root;
}

// A page position from a value: finite, and not past the last page.
double PagePosition(const TObj& part, double value) {
  if (!std::isfinite(value)) return 0;
  return std::min(value, static_cast<double>(std::max(part.PageCount() - 1, 0)));
}

// Walks the net from start: every connector not yet visited gets the step,
// then its links are walked. A FixedOutput connector only hands on (it is
// entered in the visited list too, so that two of them linked to each other
// do not hand a value back and forth forever).
template <typename Step>
void WalkNet(TConnector* start, std::vector<const TConnector*>& visited, Step step) {
  std::vector<TPending> stack{{start, start->Owner}};
  while (!stack.empty()) {
    const TPending next = stack.back();
    stack.pop_back();
    TConnector* c = next.Connector;
    if (next.Owner.Get() == nullptr && c != start) continue;
    if (c != start && !StillHeld(next)) continue;
    if (InList(visited, c)) continue;
    if (c->Propagating || !InRunningBoard(*c)) continue;
    visited.push_back(c);
    if (c->Kind != kConnectorFixedOutput) {
      const TObjRef owner = c->Owner;
      step(*c);
      // What the step ran may have freed the connector with its part.
      if (!owner || !StillHeld({c, owner})) continue;
    }
    for (auto it = c->Links.rbegin(); it != c->Links.rend(); ++it)
      if (!InList(visited, *it)) stack.push_back({*it, (*it)->Owner});
  }
}

// The table or multi-page part under the connector, else its owner.
TObj* TargetOf(const TConnector& c) {
  TObj* target = c.FindTargetPart(c.Owner);
  return target ? target : c.Owner;
}

}  // namespace

void TConnector::PropagateValue(TValData* source, std::vector<const TConnector*>& visited) {
  const TObjRef sourceOwner = source ? source->Owner : nullptr;
  const bool sourceOwned = source && source->Owner;
  WalkNet(this, visited, [&](TConnector& c) {
    // The source goes with its part when a statement deletes that.
    TValData* from = sourceOwned && !sourceOwner ? nullptr : source;
    if (TValData* v = c.BoundVariable()) {
      if (v->Flags & kVarUnknown) return;
      if (!from) {
        v->SetAllOneOrZero(kCauseNetLostSource);
      } else if (v != from && HasLiveDependant(*v)) {
        v->AssignFrom(*from, kCauseNetValue);
      }
      return;
    }
    TObj* target = TargetOf(c);
    if (!target) return;
    if (target->Kind == kKindTable) {
      if (!from || !target->TypeData) return;
      std::vector<std::string> cells;
      const std::int32_t count = std::max(from->Count, 0);
      cells.reserve(static_cast<std::size_t>(std::min<std::int32_t>(count, 100000)));
      for (std::int32_t i = 0; i < count; ++i) cells.push_back(from->TextAt(i));
      target->TypeData->ReceiveConnectorCells(cells, c.Owner);
    } else if (target->PageCount() >= 2) {
      target->SetPagePositionFrom(nullptr, -1, PagePosition(*target, from ? from->AsDouble() : 0));
    }
  });
}

void TConnector::PassAttribute(TObj* part, int code, std::vector<const TConnector*>& visited) {
  if (!part) return;
  const TObjRef changed = part;
  WalkNet(this, visited, [&](TConnector& c) {
    if (!changed) return;
    if (TValData* v = c.BoundVariable(); v && !(v->Flags & kVarUnknown) && HasLiveDependant(*v)) {
      v->AssignFromAttribute(part, code, kCauseNetValue);
      return;
    }
    TObj* target = TargetOf(c);
    if (!target) return;
    std::vector<std::string>* sourceCells = part->TypeData ? part->TypeData->DataCells() : nullptr;
    if (target->Kind == kKindTable) {
      if (!target->TypeData || target == part) return;
      if (code == kSysPagePos) {
        target->TypeData->ReceiveConnectorCells({NumberText(part->PagePos)}, c.Owner);
      } else if (code == kSysData && sourceCells) {
        const std::vector<std::string> cells = *sourceCells;
        target->TypeData->ReceiveConnectorCells(cells, c.Owner);
      }
    } else if (target->PageCount() >= 2 && target != part) {
      double value = 0;
      if (code == kSysPagePos) {
        value = part->PagePos;
      } else if (code == kSysData) {
        value = sourceCells && !sourceCells->empty() ? ParseNumberText(sourceCells->front()) : 0;
      }
      target->SetPagePositionFrom(nullptr, -1, PagePosition(*target, value));
    }
  });
}
