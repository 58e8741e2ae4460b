/*
 * Turns the X server's answers for window properties into values, checking type, format and size
 * before any byte is read. ItemAt pulls one 32-bit item out of the byte span, and each caller
 * first makes sure the item lies within it. TitleOf decodes UTF-8 or Latin-1 bytes and re-encodes
 * them as UTF-8.
 */
#include "platform/X11Property.h"

#include <cstring>
#include <string_view>

#include "platform/Utf8.h"

namespace {

// A frame wider than any screen is no frame the manager meant.
constexpr std::uint32_t kLargestBorder = 4096;

std::uint32_t ItemAt(const TX11Property& property, std::size_t index) {
  std::uint32_t item = 0;
  // memcpy takes the four bytes without needing the span to be aligned for a uint32_t. The caller
  // must keep index * 4 + 4 within the size.
  std::memcpy(&item, property.value.data() + index * 4, 4);
  return item;
}

}  // namespace

std::optional<TX11FrameExtents> FrameExtentsOf(const TX11Property& property, std::uint32_t cardinalType) {
  if (property.type != cardinalType || property.format != 32 || property.value.size() != 16) return std::nullopt;
  std::uint32_t values[4];
  for (std::size_t i = 0; i < 4; ++i) {
    values[i] = ItemAt(property, i);
    // The bound also keeps each value within int for the casts below.
    if (values[i] > kLargestBorder) return std::nullopt;
  }
  return TX11FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                          static_cast<int>(values[3])};
}

bool AtomListHolds(const TX11Property& property, std::uint32_t atomType, std::uint32_t atom) {
  for (const std::uint32_t item : ItemsOf(property, atomType))
    if (item == atom) return true;
  return false;
}

std::vector<std::uint32_t> ItemsOf(const TX11Property& property, std::uint32_t type) {
  if (property.type != type || property.format != 32) return {};
  // A 10-byte value gives 2 items; the last 2 bytes are ignored.
  std::vector<std::uint32_t> items(property.value.size() / 4);
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = ItemAt(property, i);
  return items;
}

std::optional<std::uint32_t> CardinalOf(const TX11Property& property, std::uint32_t cardinalType) {
  if (property.type != cardinalType || property.format != 32 || property.value.size() != 4) return std::nullopt;
  return ItemAt(property, 0);
}

std::string TitleOf(const TX11Property& property, std::uint32_t utf8Type, std::uint32_t latin1Type) {
  if (property.format != 8 || (property.type != utf8Type && property.type != latin1Type)) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(property.value.data()), property.value.size());
  std::string title;
  std::size_t at = 0;
  // count counts code points, not bytes, so the title can take up to four bytes per character.
  for (std::size_t count = 0; at < bytes.size() && count < kX11TitleLength; ++count) {
    const char32_t code = property.type == utf8Type ? NextCodePoint(bytes, at)
                                                    : static_cast<unsigned char>(bytes[at++]);
    if (code == 0) break;
    AppendUtf8(title, code);
  }
  return title;
}
