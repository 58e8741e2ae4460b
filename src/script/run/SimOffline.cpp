// Offline stepping: the export writers run a board's animation frame by
// frame at exact times, with the running board set aside and put back after.

#include <algorithm>

#include "model/Obj.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMain.h"

void TSimMainF::BeginOffline(TObj* part, double startPosition) {
  if (!part || OfflineStepping) return;
  TObj* root = part->Root;
  CountIdleSteps();
  OfflineStepping = true;
  OfflineRoot = root;
  ExportViewOn = false;
  std::fill(ExportView, ExportView + 4, 0.0);
  ExportView[2] = ExportView[3] = 1;
  if (ZoomRect.left < ZoomRect.right && root->Width > 0 && root->Height > 0) {
    ExportView[0] = static_cast<double>(ZoomRect.left) / root->Width;
    ExportView[1] = static_cast<double>(ZoomRect.top) / root->Height;
    ExportView[2] = static_cast<double>(ZoomRect.right) / root->Width;
    ExportView[3] = static_cast<double>(ZoomRect.bottom) / root->Height;
  }
  SavedRun.InProgress = RunInProgress;
  SavedRun.Paused = RunPaused;
  SavedRun.Speed = RunSpeed;
  SavedRun.Root = RunRoot;
  SavedRun.Moving = std::move(MovingParts);
  SavedRun.Steps = StepCount;
  RunStepReports().ExecForAVIStartStop(true);

  StepCount = 0;
  RunSpeed = 100;
  RunPaused = false;
  MovingParts = {};
  RunRoot = root;
  // The steps run statements, which do their work only while a run is in
  // progress.
  RunInProgress = true;
  root->DispAnim = 0;
  root->LoopAnim = 0;
  root->StepAnim = 1;
  root->MoveTargetPos = -1;
  root->SetPagePosition(startPosition);
  root->MoveStartPos = root->PagePos;
  root->TargetPage = -1;
  HidePart(root);
  ResetPartTree(root);
  ShowPart(root);
  StartPartAnimation(root, 1, -1, root);
  RebuildDelayedRegistry();
  // The clock lists index the event table of the board that runs: the
  // exported board's own while it steps.
  RebuildClockEventLists();
}

void TSimMainF::AdvanceOffline(std::int32_t milliseconds) {
  if (!OfflineStepping || milliseconds < 0) return;
  const std::uint32_t target = static_cast<std::uint32_t>(milliseconds / 10);
  while (target > StepCount && OfflineStepping) {
    ++StepCount;
    RunOneStep(false);
    ReleasePressedButtons();
  }
}

void TSimMainF::EndOffline() {
  if (!OfflineStepping) return;
  OfflineStepping = false;
  OfflineRoot = nullptr;
  ExportViewOn = false;
  RunPaused = SavedRun.Paused;
  RunSpeed = SavedRun.Speed;
  StepCount = SavedRun.Steps;
  MovingParts = std::move(SavedRun.Moving);
  SavedRun.Moving = {};
  RunStepReports().ExecForAVIStartStop(false);
  RunRoot = SavedRun.Root;
  RunInProgress = SavedRun.InProgress;
  if (RunInProgress) {
    RunStarted = true;
    RunLive = true;
  }
  RebuildDelayedRegistry();
  RebuildClockEventLists();
  // The steps drew into the stored page drawing; the page on screen shows it.
  RunPageLayer().RedrawPageDrawing();
  RunPagePresenter().SetPageNumberHighlight(RunRoot && RunRoot->AnimRunning);
}
