/*
 * Keeps one process-wide map from a panel class to the factory that makes its Qt view. Registering
 * replaces or erases the entry, and MakePanelView looks the panel up by typeid.
 */
#include "platform/qt/PanelViews.h"

#include <map>

namespace {

// A function-local static, so the map exists whenever the first registration runs at start-up,
// whatever the order of static initialisation.
std::map<std::type_index, TPanelViewFactory>& Factories() {
  static std::map<std::type_index, TPanelViewFactory> factories;
  return factories;
}

}  // namespace

void RegisterPanelView(std::type_index panelClass, TPanelViewFactory factory) {
  if (factory) Factories()[panelClass] = std::move(factory);
  else Factories().erase(panelClass);
}

std::unique_ptr<QDialog> MakePanelView(TPanel& panel, QWidget* owner) {
  // Only an exact class match finds a factory; base classes are never searched.
  const auto found = Factories().find(typeid(panel));
  return found == Factories().end() ? nullptr : found->second(panel, owner);
}
