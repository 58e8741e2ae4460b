#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "app/CommandQueue.h"
#include "script/CommandCode.h"
#include "script/CommandHandlers.h"

// Which handler runs a queued command. Each feature of the main window
// registers the codes it owns when it is made, so that adding a command
// adds a registration beside the work it does and nothing else; the queue
// only looks the code up. The menus below the window ask the same table
// whether a code runs (CommandHasHandler).
class TCommandDispatcher final : public TCommandTable {
 public:
  using THandler = std::function<void(TEventData&)>;

  // The handler of the code. A code has one owner: a second registration is
  // a mistake of the program and throws std::logic_error.
  void Register(TCommandCode code, THandler handler);
  bool Handles(TCommandCode code) const override;
  // Runs the item's handler; a code without one runs as nothing.
  void Run(TEventData& item) const;

 private:
  std::array<THandler, 256> Handlers;
};
