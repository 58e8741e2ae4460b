#include "model/PartTreeHosts.h"
#include "model/NoPartTreeHosts.h"

#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"

bool EditToolsOn = true;

// Registered hosts; none registered: the process has no such module. Plain
// pointers, so that a host registered while the program's statics are made
// finds them ready.
namespace {

TProgramHost* Program = nullptr;
TRunEngineHost* RunEngine = nullptr;
TBoardHost* Board = nullptr;
TShareHost* Share = nullptr;
TChangeHub* Hub = nullptr;

// The hosts of no module are never freed: parts that other statics free at
// exit still ask them.
template <class T, class TNone>
T& RegisteredOr(T* host) {
  static T* const none = new TNone;
  return host ? *host : *none;
}

}  // namespace

TProgramHost& ProgramHost() { return RegisteredOr<TProgramHost, TNoProgram>(Program); }
TRunEngineHost& RunEngineHost() { return RegisteredOr<TRunEngineHost, TNoRunEngine>(RunEngine); }
TBoardHost& BoardHost() { return RegisteredOr<TBoardHost, TNoBoard>(Board); }
TShareHost& ShareHost() { return RegisteredOr<TShareHost, TNoShare>(Share); }
TChangeHub& ChangeHub() { return RegisteredOr<TChangeHub, TNoHub>(Hub); }
// Every change reported to the hub, and every bracket around one, may have
// changed what a view of the tree shows.
TPartChangeReports& PartChangeReports() {
  NotePartTreeEdit();
  return ChangeHub();
}
TChangeBrackets& ChangeBrackets() {
  NotePartTreeEdit();
  return ChangeHub();
}
TJournalForgetting& JournalForgetting() { return ChangeHub(); }
TRecordPartControl& RecordPartControl() { return ChangeHub(); }
TRunStepReports& RunStepReports() { return ChangeHub(); }

void SetProgramHost(TProgramHost* host) { Program = host; }
void SetRunEngineHost(TRunEngineHost* host) { RunEngine = host; }
void SetBoardHost(TBoardHost* host) { Board = host; }
void SetShareHost(TShareHost* host) { Share = host; }
void SetChangeHub(TChangeHub* hub) { Hub = hub; }
