#pragma once

#include <cstdint>
#include <string>

#include "app/MainFeature.h"

class TObj;

// Linked editing: a part of this board is edited in a second instance of
// the program, which gives it back on every save; the part then takes the
// edited content where it stands.
class TLinkedEditing : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // Starts another instance of the program with the arguments; with a part,
  // the part is written to a file of its own that the instance edits and
  // gives back ("/EditLink*" arguments).
  void OpenInNewInstance(TObj* part, const std::string& arguments);
  // This instance was started to edit another's part: the command line's
  // "/EditLink*" argument names the part's key and the starting instance.
  // Without one the board is no linked one.
  void ReadArgument(const std::string& commandLine);
  // Linked-editing key of another instance's part; empty when none.
  const std::string& Key() const { return EditLinkKey; }
  // The save of a board opened for linked editing: written to its file and
  // handed back to the instance that started this one. False when nothing
  // was sent.
  bool SendEditLinkBack();
  // An edited part coming back ("EditLink*" key "*" file): it replaces the
  // part of that key. False when nothing was replaced.
  bool ReceiveEditLink(const std::string& text);

 private:
  std::string EditLinkKey;
  // The instance that started this one for linked editing; 0 when none.
  std::uint32_t EditLinkWindow = 0;
};
