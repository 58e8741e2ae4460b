// The part messages a statement sends with "message" of @Set.
#include <algorithm>

#include "app/MainForRun.h"
#include "net/Net.h"
#include "script/run/SimMain.h"

// Nothing happens without the simulation main. Quit posts CloseWindow only when none is queued
// yet, so repeated quit messages close the window once. Send goes to the network only when it
// exists.
void TMainForRunF::RunPartMessage(TObj* part, const std::string& text) {
  if (!SimMainF) return;
  switch (SimMainF->PartMessage(part, text)) {
    case TSimMainF::TPartMessageAction::Quit:
      if (std::none_of(CommandQueue.begin(), CommandQueue.end(),
                       [](const TEventData& item) { return item.Code == TCommandCode::CloseWindow; }))
        PostCommand(nullptr, nullptr, TCommandCode::CloseWindow);
      break;
    case TSimMainF::TPartMessageAction::Send:
      if (NetF) NetF->SendFromButton(part, text);
      break;
    case TSimMainF::TPartMessageAction::None:
      break;
  }
}
