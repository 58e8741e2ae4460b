// The record button's first press starts the board record, the press that
// ends it saves, places or discards the takes.

#include "app/RecordButton.h"

#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "board/RecordingToImage.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

TRecordButton::TRecordButton(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(TCommandCode::ExeToImage, [this](TEventData& item) {
    if (Main.InShownBoard(item.Argument.Part.Get())) TurnRecordingIntoImagePart(item.Argument.Part.Get());
  });
  commands.Register(TCommandCode::StopRecording, [this](TEventData&) {
    SelectPart(nullptr);
    StopRecording();
  });
}

void TRecordButton::StartRecording() {
  Clock = 0;
  // The first take copies the drawing layers from the board's streams.
  if (TTmExeDM* engine = Main.Engine()) engine->SaveAllDrawData();
  if (CommToBLinkF) CommToBLinkF->StartRecordSession();
  if (TTmExeDM* engine = Main.Engine()) engine->UpdateRecordButton(-2, true);
}

void TRecordButton::StopRecording() {
  if (CommToBLinkF) CommToBLinkF->FinishRecordSession();
  Clock = -1;
  if (TTmExeDM* engine = Main.Engine()) engine->UpdateRecordButton(-1, true);
}
