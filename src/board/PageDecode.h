#pragma once

#include <cstdint>
#include <vector>

#include "model/ObjRef.h"

// One decoded stored page drawing: of which board and page, and its size.
struct TPageDecode {
  std::vector<std::uint8_t> Plane;
  TObjRef Board;
  std::int32_t Page = -1;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
