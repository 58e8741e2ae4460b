/*
 * Keeps one handler per command code in a fixed table indexed by the code's number. Registration
 * rejects a second handler for the same code, and running a code with no handler does nothing.
 */
#include "app/CommandDispatcher.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

std::size_t Slot(TCommandCode code) { return static_cast<std::size_t>(CodeNumber(code)); }

}  // namespace

void TCommandDispatcher::Register(TCommandCode code, THandler handler) {
  THandler& slot = Handlers[Slot(code)];
  if (slot) throw std::logic_error("command " + std::to_string(CodeNumber(code)) + " has a handler already");
  slot = std::move(handler);
}

bool TCommandDispatcher::Handles(TCommandCode code) const { return static_cast<bool>(Handlers[Slot(code)]); }

void TCommandDispatcher::Run(TEventData& item) const {
  if (const THandler& handler = Handlers[Slot(item.Code)]) handler(item);
}
