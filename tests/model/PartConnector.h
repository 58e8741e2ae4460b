#pragma once

#include <cstdint>
#include <memory>

#include "model/Connector.h"
#include "model/Obj.h"

// A connector of the kind and radius at x, y on the part, its place on the
// board worked out, as the editor adds one.
inline TConnector* AddConnector(TObj* part, double x, double y, int kind = kConnectorJoinFixed, int radius = 10) {
  auto c = std::make_unique<TConnector>();
  c->Owner = part;
  c->X = x;
  c->Y = y;
  c->Kind = static_cast<std::int8_t>(kind);
  c->Radius = radius;
  c->UpdateWorldPosition();
  part->Connectors.push_back(std::move(c));
  return part->Connectors.back().get();
}
