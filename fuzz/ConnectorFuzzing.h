#pragma once

// What the connector fuzz targets check: every link is mutual, once.
#include <algorithm>
#include <cstdlib>

#include "model/Connector.h"
#include "model/Obj.h"

inline void CheckMutual(const TObj& root) {
  for (const TObj* part : root.Children)
    for (const auto& c : part->Connectors)
      for (const TConnector* l : c->Links)
        if (std::count(l->Links.begin(), l->Links.end(), c.get()) != 1) std::abort();
}
