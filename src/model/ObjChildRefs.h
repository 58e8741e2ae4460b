#pragma once

#include <vector>

#include "model/ObjPageState.h"
#include "model/ObjRef.h"

// References to the children a state list places, for a walk through calls
// that may delete parts.
inline std::vector<TObjRef> ChildRefs(const TStateList& states) {
  std::vector<TObjRef> children;
  children.reserve(states.size());
  for (const auto& state : states) children.emplace_back(state->Child);
  return children;
}
