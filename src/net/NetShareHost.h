#pragma once

#include "model/PartTreeHosts.h"

// The part tree's view of live sharing (`NetF`); while no sharing module
// exists it answers "not sharing".
class TNetShareHost final : public TShareHost {
 public:
  TObj* ShareSource() const override;
  int Participant() const override;
  bool IsClient() const override;
  bool Sharing() const override;
  void AddChangedPart(TObj* part) override;
  bool SetTopBoxConnected() const override;
};
