#include "platform/X11Property.h"

#include <cstring>

namespace {

// A frame wider than any screen is no frame the manager meant.
constexpr std::uint32_t kLargestBorder = 4096;

std::uint32_t ItemAt(const TX11Property& property, std::size_t index) {
  std::uint32_t item = 0;
  std::memcpy(&item, property.value.data() + index * 4, 4);
  return item;
}

}  // namespace

std::optional<TX11FrameExtents> FrameExtentsOf(const TX11Property& property, std::uint32_t cardinalType) {
  if (property.type != cardinalType || property.format != 32 || property.value.size() != 16) return std::nullopt;
  std::uint32_t values[4];
  for (std::size_t i = 0; i < 4; ++i) {
    values[i] = ItemAt(property, i);
    if (values[i] > kLargestBorder) return std::nullopt;
  }
  return TX11FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                          static_cast<int>(values[3])};
}

bool AtomListHolds(const TX11Property& property, std::uint32_t atomType, std::uint32_t atom) {
  if (property.type != atomType || property.format != 32) return false;
  const std::size_t count = property.value.size() / 4;
  for (std::size_t i = 0; i < count; ++i)
    if (ItemAt(property, i) == atom) return true;
  return false;
}
