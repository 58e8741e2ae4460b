/*
 * Sends the shown board by mail when the dispatcher's mail command arrives. MailBoard first
 * composes the page image when a see-through run shows a page without backdrop pictures, then
 * hands the engine, board, document path, mail folder and stamp to SendBoard.
 */
#include "app/BoardSharing.h"

#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "ui/panels/SendBoard.h"

TBoardSharing::TBoardSharing(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::MailBoard, [this](TEventData&) { MailBoard(); });
}

TBoardSharing::~TBoardSharing() = default;

void TBoardSharing::EnsureSharingModule() {
  // The sharing module is created only when none exists yet, so repeated calls keep the first one.
  if (!NetF) NetForm = std::make_unique<TNetF>();
}

void TBoardSharing::MailBoard() {
  TPageBackdrop& backdrop = Main.Backdrop();
  if (Main.RunActive() && Main.SeeThrough().On() && !backdrop.PageHasBackdropPictures(-1, false))
    backdrop.ComposePageImage(-1, Main.BoardRoot());
  TObj* board = Main.ShownBoard() ? Main.ShownBoard()->Root : nullptr;
  // Without an engine or a shown board nothing is sent, though the page image may already have
  // been composed.
  if (!Main.Engine() || !board) return;
  TSendRequest request;
  request.Engine = Main.Engine();
  request.Board = board;
  request.DocumentPath = Main.DocumentPath();
  request.MailFolder = Main.DataFolder() + "/メール送信用";
  request.Stamp = LocalMailStamp();
  SendBoard(request);
}
