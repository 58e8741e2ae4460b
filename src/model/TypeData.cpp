// The factories of the kinds' type data, indexed by kind code. The model
// names no kind's class: each layer that owns kinds registers them.

#include "model/TypeData.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {

// A part's kind is one signed byte; the negative codes have no type data.
constexpr int kKindCodes = 128;

// Zero before any constructor runs, so a registration from a static
// initializer finds it ready.
constinit std::array<TTypeDataFactory, kKindCodes> Factories{};

}  // namespace

TTypeDataFactory RegisterTypeDataFactory(int kind, TTypeDataFactory factory) {
  if (kind < 0 || kind >= kKindCodes) throw std::out_of_range("type data kind " + std::to_string(kind));
  TTypeDataFactory& entry = Factories[static_cast<std::size_t>(kind)];
  const TTypeDataFactory previous = entry;
  entry = factory;
  return previous;
}

std::unique_ptr<TTypeData> MakeTypeData(int kind, TObj* part) {
  if (kind < 0 || kind >= kKindCodes) return nullptr;
  const TTypeDataFactory factory = Factories[static_cast<std::size_t>(kind)];
  return factory ? factory(part) : nullptr;
}
