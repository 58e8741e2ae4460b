// The part data of journal entries (connectors, page states, information)
// come from record-part streams and from sharing peers. Input: the first
// byte picks the kind, the rest is the payload for part "a" of a board with
// two pages, whose siblings hold connectors. Applying with the undo swap must
// leave links mutual, and the datum it took must apply again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ConnectorFuzzing.h"
#include "journal/RecArrayData.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "storage/FileM.h"

namespace {

void AddConnector(TObj* part, double x, int kind) {
  auto c = std::make_unique<TConnector>();
  c->Owner = part;
  c->X = x;
  c->Kind = static_cast<std::int8_t>(kind);
  part->Connectors.push_back(std::move(c));
}

bool Apply(TRecArrayData& datum, TObj* root) {
  switch (datum.Kind) {
    case TRecArrayKind::Connectors: return datum.ApplyConnectors(root, nullptr, true);
    case TRecArrayKind::ParentChild: return datum.ApplyParentChild(root, nullptr, true);
    default: return datum.ApplyPartInfo(root, nullptr, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  if (size < 1) return 0;
  constexpr TRecArrayKind kKinds[] = {TRecArrayKind::Connectors, TRecArrayKind::ParentChild,
                                      TRecArrayKind::PartInfo};
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  root->InsertPage(1, "", 2);
  TObj* a = new TObj(root.get(), "a", kKindControl, 0);
  TObj* b = new TObj(root.get(), "b", kKindControl, 0);
  StateOnParentPage(a, 1);
  AddConnector(a, 1, kConnectorFixedInput);
  AddConnector(b, 2, kConnectorFixedOutput);
  AddConnector(b, 3, kConnectorJoinAuto);
  a->Connectors[0]->LinkQuiet(b->Connectors[0].get());

  TRecArrayData datum;
  datum.SetPayload(kKinds[data[0] % 3], std::vector<std::uint8_t>(data + 1, data + size), "a/");
  if (Apply(datum, root.get())) {
    CheckMutual(*root);
    // The swap left the state from before: it is a datum that applies.
    if (!Apply(datum, root.get())) std::abort();
    CheckMutual(*root);
  }
  return 0;
}
