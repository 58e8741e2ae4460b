#include "net/NetShareHost.h"

#include "net/Net.h"

TObj* TNetShareHost::ShareSource() const { return NetF ? NetF->ShareSource : nullptr; }
int TNetShareHost::Participant() const { return NetF ? NetF->Participant : 0; }
bool TNetShareHost::IsClient() const { return NetF && NetF->IsClient(); }
bool TNetShareHost::Sharing() const {
  if (!NetF) return false;
  if (NetF->IsClient()) return true;
  // A serving board drops what it gathers while no board has joined: a
  // change is not copied (a whole part for a part added) for nobody.
  return NetF->IsServing() && NetF->HasJoinedBoards();
}
void TNetShareHost::AddChangedPart(TObj* part) {
  if (NetF) NetF->AddChangedPart(part);
}
bool TNetShareHost::SetTopBoxConnected() const { return NetF && NetF->SetTopBoxMark; }
