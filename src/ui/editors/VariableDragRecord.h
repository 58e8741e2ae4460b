#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/ObjRef.h"

class TValData;

// The variable being dragged out of the part information window's list, as
// the board's drop reads it.
struct TVariableDragRecord {
  // The type of a variable no statement declared, and of a table's data.
  static constexpr std::int32_t kUndeclared = 9;
  static constexpr std::int32_t kTableData = 2;
  // The attribute id a line of an attribute others read carries.
  static constexpr std::int32_t kSystemAttribute = 14;

  // The part the line is about: the shown part, the owner of a plain
  // variable, the part an attribute entry refers to.
  TObjRef Part;
  // The dragged plain variable, else none; only compared, never read.
  const TValData* Variable = nullptr;
  std::int32_t AttributeId = -1;
  std::int32_t Type = kUndeclared;
  std::int32_t DimCount = 0;
  std::array<std::int32_t, 4> Dims{};
  // "@x" for an attribute, the name for a plain variable; empty when the
  // line is no variable (nothing to drop).
  std::string ReferenceText;
};

// The drag's data type on the desktop: the record itself stays in the window.
inline constexpr const char* kVariableDragMimeType = "application/x-tarmola-variable";
