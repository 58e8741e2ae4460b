#pragma once

#include <deque>
#include <functional>
#include <string>

#include "board/CommandValue.h"
#include "script/CommandCode.h"

class TCommandDispatcher;
class TObj;

// One deferred command: run by the idle pass of the main loop, never inside
// the handler that posted it.
struct TEventData {
  TCommandCode Code = TCommandCode::ShowCommandDialog;
  TCommandValue Data;
  TCommandValue Argument;
  std::string Text;
};

// The main window's deferred commands, oldest first, and the hold they put
// on pointer and key input while a blocking one waits.
class TCommandQueue {
 public:
  // The dispatcher runs what the passes take out; posted is called on every
  // post (the window's next tick must come).
  TCommandQueue(const TCommandDispatcher& dispatcher, std::function<void()> posted);

  // Appends a command; the first blocking command posted into an empty queue
  // holds pointer and key input until the pass that runs it.
  TEventData& PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code);
  TEventData& PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                              TCommandCode code);
  // Queued commands with this code, this Data and the part as Argument.
  int CountQueuedCommands(TCommandValue data, TObj* part, TCommandCode code) const;
  // Runs one command now through the dispatcher.
  void ExecuteCommand(TEventData& item) const;
  // Runs the commands queued when it starts; those posted meanwhile wait for
  // the next pass. An exception of a command ends the pass and goes on to
  // the caller, the commands after it still queued. Input is free again
  // after the pass either way.
  void RunPass();

  const std::deque<TEventData>& Queued() const { return Items; }
  bool Empty() const { return Items.empty(); }
  // Takes the oldest command out without running it.
  TEventData TakeFirst();
  // Drops every queued command unrun and frees input.
  void Clear();
  bool InputBlocked() const { return Blocked; }
  // A pass is running its commands.
  bool ExecutingCommands() const { return Executing; }
  // The print request is made by a running command, yet posts its work
  // for the next pass as one made outside it would.
  void EndExecuting() { Executing = false; }

 private:
  const TCommandDispatcher& Dispatcher;
  std::function<void()> Posted;
  std::deque<TEventData> Items;
  bool Blocked = false;
  bool Executing = false;
};
