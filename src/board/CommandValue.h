#pragma once

#include <cstddef>
#include <cstdint>

#include "model/ObjRef.h"

class TObj;

// A value of a deferred command: a part (held as a reference, so that a part
// freed while the command waits reads as none) or a number.
struct TCommandValue {
  TCommandValue() = default;
  TCommandValue(std::nullptr_t) {}              // NOLINT: no value
  TCommandValue(TObj* part) : Part(part) {}     // NOLINT: a part converts to its value
  TCommandValue(std::int32_t number) : Number(number) {}  // NOLINT: so does a number

  TObjRef Part;
  std::int32_t Number = 0;
};
