#pragma once

#include "model/PartTreeHosts.h"

// The part tree's view of the run engine (`SimMainF`); while no run engine
// exists it answers "nothing there".
class TSimMainHost final : public TRunEngineHost {
 public:
  TObj* SelectedPart() const override;
  void SelectPart(TObj* part) override;
  TObj* RunRoot() const override;
  void SetRunRoot(TObj* root) override;
  void ForgetPartInEngine(TObj* part) override;
  bool IsQueuedForDeletion(const TObj* part) const override;
  bool DeferPartDelete(TObj* part, TObj* data) override;
  void ChangePartPage(TObj* part, int oldPage) override;
  void HidePart(TObj* part) override;
  bool MovingSelected() const override;
  void AddLooseConnectorPart(TObj* part) override;
  bool GetExportView(double view[4]) const override;
  bool PointerCoordInPart(const TObj* part, double& x, double& y) const override;
  void QueueDelayedVariable(TValData* variable) override;
  void CancelDelayedVariable(TValData* variable) override;
  void StoreCardResults() override;
};
