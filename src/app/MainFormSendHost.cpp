/*
 * Passes board-sending events on to the main form. Appended pages and a reply button mark the form
 * pending. A received board goes through the command queue instead.
 */
#include "app/MainFormSendHost.h"

#include "app/MainForRun.h"
#include "app/CommandQueue.h"
#include "app/PartPlacement.h"
#include "board/ReplyButton.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "ui/share/SendPanel.h"

void TMainFormSendHost::AppendBoardPages(TObj& received) {
  // With no shown board the received pages are dropped.
  if (!Main.ShownBoard()) return;
  Main.Placement().AppendBoardPages(Main.ShownBoard(), &received);
  Main.SetPending();
}

void TMainFormSendHost::ReplaceBoard(std::unique_ptr<TObj> received) {
  if (!received) return;
  // The command's handler takes the loose board over.
  Main.Commands().PostCommand(kBoardFromPeer, received.release(), TCommandCode::ReplaceBoard);
}

void TMainFormSendHost::OpenSendPanel() { ShowSendDialog(); }

void TMainFormSendHost::AddReplyButton(const std::string& text) {
  // With no engine, or when the button is refused, the form is not marked pending.
  if (!Main.Engine() || !::AddReplyButton(*Main.Engine(), text)) return;
  Main.SetPending();
}

void TMainFormSendHost::ShowReplyProgress() { ShowReplyProgressDialog(); }
