#pragma once

#include <string>

#include "app/MainFeature.h"

class TObj;

// The queued work statements and panels ask for on single parts: renaming,
// taking a part off a page or a page off the selected part, selecting again
// with the quick buttons, compiling the statements around a part, a text
// child a statement names, and the message a statement sends.
class TPartCommands : private TMainFeature {
 public:
  // Registers renaming (17), deleting from a page (44), joining the
  // connectors of a copy carried off a part (45), deleting the shown
  // page (52), compiling around a part (57, 58), selecting again (67), the
  // named text part (82) and the part message (84).
  explicit TPartCommands(TMainForRunF& main);

  // Gives the part a text child named and showing name, unless the part has
  // left the board or already has a child of that name.
  void AddNamedTextPart(TObj* parent, const std::string& name);
  // Command 84: the message a statement sent to a part; a "Quit" closes the
  // window once however often it is sent.
  void RunPartMessage(TObj* part, const std::string& text);

 private:
  // The part, its parent with its children, and its own children compiled
  // again; the part information window shows what the build left.
  void RecompileAround(TObj* part);
  // Every connector of the part that is not of a joining kind is joined to
  // what lies under it.
  void JoinConnectors(TObj& part);

};
