/*
 * Gives model code access to the run engine through the global SimMainF. Each call forwards to the
 * engine or reads or writes its fields, and with no engine it does nothing and answers null or
 * false.
 */
#include "script/run/SimMainHost.h"

#include <algorithm>

#include "script/run/SimMain.h"

TObj* TSimMainHost::SelectedPart() const { return SimMainF ? SimMainF->SelectedPart : nullptr; }

void TSimMainHost::SelectPart(TObj* part) {
  if (SimMainF) SimMainF->SelectPart(part);
}

TObj* TSimMainHost::RunRoot() const { return SimMainF ? SimMainF->RunRoot : nullptr; }

// Only the field is set; the event lists and delayed registry built from RunRoot are not rebuilt
// here.
void TSimMainHost::SetRunRoot(TObj* root) {
  if (SimMainF) SimMainF->RunRoot = root;
}

void TSimMainHost::ForgetPartInEngine(TObj* part) {
  if (SimMainF) SimMainF->ForgetPartInEngine(part);
}

bool TSimMainHost::IsQueuedForDeletion(const TObj* part) const {
  return SimMainF && SimMainF->IsQueuedForDeletion(part);
}

bool TSimMainHost::DeferPartDelete(TObj* part, TObj* data) { return SimMainF && SimMainF->DeferPartDelete(part, data); }

void TSimMainHost::ChangePartPage(TObj* part, int oldPage) {
  if (SimMainF) SimMainF->ChangePartPage(part, oldPage);
}

void TSimMainHost::HidePart(TObj* part) {
  if (SimMainF) SimMainF->HidePart(part);
}

bool TSimMainHost::MovingSelected() const { return SimMainF && SimMainF->MovingSelected; }

void TSimMainHost::AddLooseConnectorPart(TObj* part) {
  if (!SimMainF) return;
  auto& loose = SimMainF->LooseConnectorParts;
  // A part is recorded once, however often it loses links before the next left release.
  if (std::find(loose.begin(), loose.end(), part) == loose.end()) loose.push_back(part);
}

bool TSimMainHost::GetExportView(double view[4]) const {
  // The four fractions are copied only while the export view is on; otherwise view is left
  // untouched.
  if (!SimMainF || !SimMainF->ExportViewOn) return false;
  std::copy_n(SimMainF->ExportView, 4, view);
  return true;
}

bool TSimMainHost::PointerCoordInPart(const TObj* part, double& x, double& y) const {
  // Answers false without a run in progress or a framed active pointer, leaving x and y untouched.
  if (!SimMainF || !part || !RunInProgress() || !SimMainF->ActivePointer()->FrameObject) return false;
  x = SimMainF->PointerCoordInPart(part, false);
  y = SimMainF->PointerCoordInPart(part, true);
  return true;
}

void TSimMainHost::QueueDelayedVariable(TValData* variable) {
  if (SimMainF) SimMainF->QueueDelayedVariable(variable);
}

void TSimMainHost::CancelDelayedVariable(TValData* variable) {
  if (SimMainF) SimMainF->CancelDelayedVariable(variable);
}

void TSimMainHost::StoreCardResults() {
  if (SimMainF) SimMainF->StoreCardResults();
}
