/*
 * Passes the part information window's command posts and caption refreshes on to the main form's
 * command queue and title, ignoring them when no main form exists.
 */
#include "app/MainFormHintEditHost.h"

#include "app/MainForRun.h"
#include "app/CommandQueue.h"
#include "app/WindowTitle.h"

void TMainFormHintEditHost::PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                                            TCommandCode code) {
  if (MainForRunF) MainForRunF->Commands().PostCommandText(std::move(data), std::move(argument), text, code);
}

void TMainFormHintEditHost::UpdateCaption() {
  if (MainForRunF) MainForRunF->Title().UpdateCaption();
}
