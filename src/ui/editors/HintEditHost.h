#pragma once

#include <string>

#include "board/CommandValue.h"
#include "script/CommandCode.h"

// What the part information window asks of the main window beyond the
// engine's faces. The program's main window registers itself; while none is
// registered, the absent window answers and does nothing.
class THintEditHost {
 public:
  virtual ~THintEditHost() = default;
  // Queues a command that carries a text (a rename).
  virtual void PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                               TCommandCode code) = 0;
  // The title, which may show the part memo as hint, is made again.
  virtual void UpdateCaption() = 0;
};

void SetHintEditHost(THintEditHost* host);
THintEditHost& HintEditHost();
