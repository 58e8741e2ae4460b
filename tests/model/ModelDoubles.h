#pragma once

// Stand-ins for the modules above the part tree, as the part tree sees them
// through its host interfaces. Each double registers itself for its lifetime
// and puts back the host registered before it, so that a test of any layer
// can watch what the part tree asks of and tells the modules above it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/TypeData.h"
#include "support/NeutralChangeHub.h"
#include "support/NeutralPartTreeHosts.h"

// Hands every request it does not take itself to the host registered before
// it: a test may stack doubles, or put one over the compiler of its layer.
class TProgramDouble : public TNeutralProgramHost {
 public:
  TProgramDouble() : Previous(ProgramHost()) { SetProgramHost(this); }
  ~TProgramDouble() override { SetProgramHost(&Previous); }
  TProgramDouble(const TProgramDouble&) = delete;
  TProgramDouble& operator=(const TProgramDouble&) = delete;

  void CompilePart(TObj* part, bool run) override { Previous.CompilePart(part, run); }
  void CompileTree(TObj* part, bool run) override { Previous.CompileTree(part, run); }
  void ClearPartMessages(TObj* part, bool withDescendants) override {
    Previous.ClearPartMessages(part, withDescendants);
  }
  void UnregisterTriggers(TObj* part) override { Previous.UnregisterTriggers(part); }
  void RebindReferrers(TObj* part) override { Previous.RebindReferrers(part); }
  void RebindReferrersTree(TObj* part) override { Previous.RebindReferrersTree(part); }
  void RecompileReferrers(TObj* part) override { Previous.RecompileReferrers(part); }
  void CopyVariableValues(TObj* copy, TObj* source) override { Previous.CopyVariableValues(copy, source); }
  void BlankForeignReferences(TObj* part) override { Previous.BlankForeignReferences(part); }
  bool IsSystemVariableName(const std::string& name) const override { return Previous.IsSystemVariableName(name); }
  bool AdoptStoredCode(TObj* part) override { return Previous.AdoptStoredCode(part); }
  void UpgradeSystemVariableNames(TObj* part) override { Previous.UpgradeSystemVariableNames(part); }
  void UpgradeGetAndDelayedAssignment(TObj* part) override { Previous.UpgradeGetAndDelayedAssignment(part); }
  int UpgradeStringPlus(TObj* part, bool ask) override { return Previous.UpgradeStringPlus(part, ask); }
  void Run(TObj* handler, int statement, TObj* eventPart, int cause) override {
    Previous.Run(handler, statement, eventPart, cause);
  }
  void RunFor(TObj* part, int statement, TValData* variable, int cause) override {
    Previous.RunFor(part, statement, variable, cause);
  }
  TExecDM* RunningMachine() const override { return Previous.RunningMachine(); }
  void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) override {
    Previous.ReportMemoryError(part, context, count);
  }

 private:
  TProgramHost& Previous;
};

// Records every statement that an event starts, as "part:cause", and runs an
// optional action inside the run (statements may change or delete parts).
class TRecordingExec : public TProgramDouble {
 public:
  void Run(TObj*, int, TObj* eventPart, int cause) override {
    Runs.push_back(eventPart->Name + ":" + std::to_string(cause));
    if (Action) Action(eventPart, cause);
  }
  std::vector<std::string> Runs;
  std::function<void(TObj*, int)> Action;
};

// Compiles a part by taking the bytes of its statement text as its code: a
// part the part tree had compiled has code exactly when it has a text, and
// equal texts give equal code.
class TRecordingCompiler : public TProgramDouble {
 public:
  void CompilePart(TObj* part, bool) override { part->Code.assign(part->Source.begin(), part->Source.end()); }
  // The children depth first, then the part.
  void CompileTree(TObj* part, bool run) override {
    for (TObj* child : part->Children) CompileTree(child, run);
    CompilePart(part, run);
  }
};

// Watches the change hub's reports; a test's own hub derives from it.
class THubDouble : public TNeutralChangeHub {
 public:
  THubDouble() : Previous(ChangeHub()) { SetChangeHub(this); }
  ~THubDouble() override { SetChangeHub(&Previous); }
  void NotifyPartRename(const std::string& oldName, TObj* part, TObj*) override {
    Renames.push_back(oldName + ">" + part->Name);
  }
  std::vector<std::string> Renames;

 private:
  TChangeHub& Previous;
};

// Records the change hub's reports as "part:code".
class TRecordingHub : public THubDouble {
 public:
  void NotifyChange(TObj* part, TChangeCode code, TObj*, const TOldValue& oldValue, int) override {
    Changes.push_back(part->Name + ":" + std::to_string(CodeNumber(code)));
    LastOld = oldValue;
    if (Action) Action(part, CodeNumber(code));
  }
  void NotifyTextChange(TObj* part, TChangeCode code, const std::string& text, TObj*, int page,
                        const std::string&) override {
    Changes.push_back(part->Name + ":" + std::to_string(CodeNumber(code)) + ":" + text + "@" + std::to_string(page));
    if (Action) Action(part, CodeNumber(code));
  }
  void NotifyChangeToRecorders(TObj* part, TChangeCode code, TObj*) override {
    Recorded.push_back(part->Name + ":" + std::to_string(CodeNumber(code)));
  }
  std::vector<std::string> Changes;
  std::vector<std::string> Recorded;
  TOldValue LastOld;
  std::function<void(TObj*, int)> Action;
};

// The run engine's state the part tree reads and changes: the selection, the
// run's root, the parts with loose connectors and the export view.
class TRecordingRunEngine : public TNeutralRunEngineHost {
 public:
  TRecordingRunEngine() : Previous(RunEngineHost()) { SetRunEngineHost(this); }
  ~TRecordingRunEngine() override { SetRunEngineHost(&Previous); }
  TRecordingRunEngine(const TRecordingRunEngine&) = delete;
  TRecordingRunEngine& operator=(const TRecordingRunEngine&) = delete;

  TObj* SelectedPart() const override { return Selected; }
  void SelectPart(TObj* part) override { Selected = part; }
  TObj* RunRoot() const override { return Root; }
  void SetRunRoot(TObj* root) override { Root = root; }
  void ForgetPartInEngine(TObj* part) override {
    if (Selected == part) Selected = nullptr;
    if (Root == part) Root = nullptr;
    std::erase(LooseConnectorParts, TObjRef(part));
  }
  void AddLooseConnectorPart(TObj* part) override {
    if (std::find(LooseConnectorParts.begin(), LooseConnectorParts.end(), TObjRef(part)) == LooseConnectorParts.end())
      LooseConnectorParts.emplace_back(part);
  }
  bool GetExportView(double view[4]) const override {
    if (!ExportView) return false;
    std::copy(ExportView->begin(), ExportView->end(), view);
    return true;
  }

  TObj* Selected = nullptr;
  TObj* Root = nullptr;
  std::vector<TObjRef> LooseConnectorParts;
  // x0, y0, x1, y1 in fractions of the board; none: exports show the whole board.
  std::optional<std::array<double, 4>> ExportView;

 private:
  TRunEngineHost& Previous;
};

// The main window and the engine as the part tree sees them: the board
// shown, the pending work, the editing mode, the part the pointer carries and
// the tool chosen.
class TRecordingBoardHost : public TNeutralBoardHost {
 public:
  TRecordingBoardHost() : Previous(BoardHost()) { SetBoardHost(this); }
  ~TRecordingBoardHost() override { SetBoardHost(&Previous); }
  TRecordingBoardHost(const TRecordingBoardHost&) = delete;
  TRecordingBoardHost& operator=(const TRecordingBoardHost&) = delete;

  TObj* ShownBoard() const override { return Shown; }
  void SetPending() override { Pending = true; }
  bool WorkPending() const override { return Pending; }
  void SetWorkPending(bool pending) override { Pending = pending; }
  bool EditorMode() const override { return Editor; }
  TObjRef CarriedPart() const override { return Carried; }
  void SetCarriedPart(TObjRef part) override { Carried = part; }
  bool LocalPartsShown() const override { return ShowsLocalParts; }
  bool PenOrEraserChosen() const override { return PenOrEraser; }
  std::string DataFolder() const override { return Data; }

  TObj* Shown = nullptr;
  bool Pending = false;
  // The board is being edited (not played), as the main window starts.
  bool Editor = true;
  TObjRef Carried;
  // The scissors are chosen or connectors snap to the grid (local parts show).
  bool ShowsLocalParts = false;
  // The eraser or a pen slot is chosen.
  bool PenOrEraser = false;
  std::string Data;

 private:
  TBoardHost& Previous;
};

// Live sharing as the part tree sees it: this board's number among the
// shared boards, the source of received changes, the set-top box and the
// parts reported for sending.
class TRecordingShareHost : public TNeutralShareHost {
 public:
  TRecordingShareHost() : Previous(ShareHost()) { SetShareHost(this); }
  ~TRecordingShareHost() override { SetShareHost(&Previous); }
  TRecordingShareHost(const TRecordingShareHost&) = delete;
  TRecordingShareHost& operator=(const TRecordingShareHost&) = delete;

  int Participant() const override { return Number; }
  TObj* ShareSource() const override { return Source; }
  void AddChangedPart(TObj* part) override { Changed.push_back(part); }
  bool SetTopBoxConnected() const override { return SetTopBox; }
  bool Sharing() const override { return SharingOn; }

  int Number = 0;
  bool SharingOn = false;
  TObj* Source = nullptr;
  bool SetTopBox = false;
  std::vector<TObj*> Changed;

 private:
  TShareHost& Previous;
};

// Parts of the kind get type data that keeps no content, as a kind of the
// layers above gives them theirs; for the life of the object.
class TKindWithTypeData {
 public:
  explicit TKindWithTypeData(int kind)
      : Kind(kind), Previous(RegisterTypeDataFactory(kind, [](TObj*) { return std::make_unique<TTypeData>(); })) {}
  ~TKindWithTypeData() { RegisterTypeDataFactory(Kind, Previous); }
  TKindWithTypeData(const TKindWithTypeData&) = delete;
  TKindWithTypeData& operator=(const TKindWithTypeData&) = delete;

 private:
  int Kind;
  TTypeDataFactory Previous;
};

// Makes the part listen to its own events: every fired code starts a statement.
inline void ListenToAll(TObj* part) {
  for (int code : {1, 2, 3, 4, 5, 6, 8, 10, 11, 13, 15}) part->EventTable.push_back({code, part, 0});
}

// Adds a page to a part (the page operations of a part build on this list).
inline void AddPage(TObj* part) { part->Pages.push_back(TPageEntry{}); }

// Puts a child on another page of its parent with the given x.
inline TObjPageState* PlaceOn(TObj* child, int page, double x) {
  auto& list = child->Parent->Pages[page].States;
  if (!list) list = std::make_unique<TStateList>();
  auto state = std::make_unique<TObjPageState>();
  state->Child = child;
  state->X = x;
  list->push_back(std::move(state));
  return list->back().get();
}
