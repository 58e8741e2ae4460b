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

namespace {

TProgramHost NeutralProgram;
TRunEngineHost NeutralRunEngine;
TBoardHost NeutralBoard;
TShareHost NeutralShare;
TChangeHub NeutralChangeHub;

TProgramHost* Program = &NeutralProgram;
TRunEngineHost* RunEngine = &NeutralRunEngine;
TBoardHost* Board = &NeutralBoard;
TShareHost* Share = &NeutralShare;
TChangeHub* Hub = &NeutralChangeHub;

}  // namespace

TProgramHost& ProgramHost() { return *Program; }
TRunEngineHost& RunEngineHost() { return *RunEngine; }
TBoardHost& BoardHost() { return *Board; }
TShareHost& ShareHost() { return *Share; }
TChangeHub& ChangeHub() { return *Hub; }

void SetProgramHost(TProgramHost* host) { Program = host ? host : &NeutralProgram; }
void SetRunEngineHost(TRunEngineHost* host) { RunEngine = host ? host : &NeutralRunEngine; }
void SetBoardHost(TBoardHost* host) { Board = host ? host : &NeutralBoard; }
void SetShareHost(TShareHost* host) { Share = host ? host : &NeutralShare; }
void SetChangeHub(TChangeHub* hub) { Hub = hub ? hub : &NeutralChangeHub; }
