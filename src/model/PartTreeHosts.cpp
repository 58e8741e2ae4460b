#include "model/PartTreeHosts.h"

#include "model/EquationData.h"
#include "model/Obj.h"

bool RunInProgress = false;
bool RunLive = false;
bool EditToolsOn = true;

bool TProgramHost::AdoptStoredCode(TObj* part) {
  part->Code.clear();
  part->Constants.clear();
  part->StringPool.clear();
  part->Equations.clear();
  part->EventTable.clear();
  return false;
}

// Registered hosts; none registered: the neutral one. Plain pointers, so that
// a host registered while the program's statics are made finds them ready.
namespace {

TProgramHost* Program = nullptr;
TRunEngineHost* RunEngine = nullptr;
TBoardHost* Board = nullptr;
TShareHost* Share = nullptr;
TChangeHub* Hub = nullptr;

// The neutral hosts are never freed: parts that other statics free at exit
// still ask them.
template <class T>
T& RegisteredOr(T* host) {
  static T* const neutral = new T;
  return host ? *host : *neutral;
}

}  // namespace

TProgramHost& ProgramHost() { return RegisteredOr(Program); }
TRunEngineHost& RunEngineHost() { return RegisteredOr(RunEngine); }
TBoardHost& BoardHost() { return RegisteredOr(Board); }
TShareHost& ShareHost() { return RegisteredOr(Share); }

namespace {

// The hub of a part tree that no program registered one for: nothing is
// journalled.
class TNoChangeHub final : public TChangeHub {
 public:
  void NotifyPartRename(const std::string&, TObj*, TObj*) override {}
};

}  // namespace

TChangeHub& ChangeHub() {
  static TChangeHub* const neutral = new TNoChangeHub;
  return Hub ? *Hub : *neutral;
}

void SetProgramHost(TProgramHost* host) { Program = host; }
void SetRunEngineHost(TRunEngineHost* host) { RunEngine = host; }
void SetBoardHost(TBoardHost* host) { Board = host; }
void SetShareHost(TShareHost* host) { Share = host; }
void SetChangeHub(TChangeHub* hub) { Hub = hub; }
