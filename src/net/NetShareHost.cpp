#include "net/NetShareHost.h"

#include "net/Net.h"

TObj* TNetShareHost::ShareSource() const { return NetF ? NetF->ShareSource : nullptr; }
int TNetShareHost::Participant() const { return NetF ? NetF->Participant : 0; }
bool TNetShareHost::IsClient() const { return NetF && NetF->IsClient(); }
bool TNetShareHost::Sharing() const { return NetF && (NetF->State == TShareState::Serving || NetF->IsClient()); }
void TNetShareHost::AddChangedPart(TObj* part) {
  if (NetF) NetF->AddChangedPart(part);
}
bool TNetShareHost::SetTopBoxConnected() const { return NetF && NetF->SetTopBoxMark; }
