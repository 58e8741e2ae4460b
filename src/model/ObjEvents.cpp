// Events of a part, their way through connectors, and counting in the tree.

#include <algorithm>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

bool HoldsConnector(const TObj* part, const TConnector* connector) {
  return std::any_of(part->Connectors.begin(), part->Connectors.end(),
                     [connector](const auto& c) { return c.get() == connector; });
}

}  // namespace

void TObj::FireEvent(int code) {
  TObjRef self = this;
  // The table is read afresh at every step: a handler may add or remove
  // entries, or delete the part itself.
  for (std::size_t i = 0; self && i < EventTable.size(); ++i) {
    const TEventEntry entry = EventTable[i];
    if (entry.Code != code || entry.Statement == -1) continue;
    TObj* handler = entry.Handler.Get();
    if (handler) ProgramHost().Run(handler, entry.Statement, this, code);
  }
  if (!self) return;
  // Data of tables and pages of multi-page parts also travel through connectors.
  if (Kind == kKindTable) {
    if (code == CodeNumber(TChangeCode::Data)) PropagateViaConnectors(this, TChangeCode::Data);
  } else if (PageCount() >= 2 && code == CodeNumber(TChangeCode::PagePos)) {
    PropagateViaConnectors(this, TChangeCode::PagePos);
  }
}

void TObj::PropagateViaConnectors(TObj* eventPart, TChangeCode code) {
  const TObjRef event = eventPart;
  TObjRef part = this;
  while (part && event) {
    TObj* p = part.Get();
    // Passing runs statements that may change the part's connectors or
    // delete parts; every step checks that what it holds still exists.
    for (std::size_t i = 0; part && i < p->Connectors.size(); ++i) {
      TConnector* c = p->Connectors[i].get();
      if (c->Kind == kConnectorFixedInput || c->IsBound() || c->Propagating) continue;
      c->Propagating = true;
      if (!c->Links.empty() && c->FindTargetPart(p) == eventPart) {
        const std::vector<TConnector*> links = c->Links;
        std::vector<const TConnector*> visited;
        for (TConnector* link : links) {
          if (!part || !event || !HoldsConnector(p, c)) break;
          if (c->IsLinkedTo(link)) link->PassAttribute(eventPart, CodeNumber(code), visited);
        }
      }
      if (part && HoldsConnector(p, c)) c->Propagating = false;
    }
    if (!part) return;
    part = p->Parent;
  }
}

int TObj::CountSubtree() const {
  int count = 1;
  for (const TObj* child : Children) count += child->CountSubtree();
  return count;
}

int TObj::GetTreeIndex() const {
  int index = 0;
  for (const TObj* node = this; node->Parent; node = node->Parent) {
    index += 1;
    for (const TObj* sibling : node->Parent->Children) {
      if (sibling == node) break;
      index += sibling->CountSubtree();
    }
  }
  return index;
}
