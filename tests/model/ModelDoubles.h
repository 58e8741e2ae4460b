#pragma once

#include <functional>
#include <string>
#include <vector>

#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/ExecDM.h"

// Records every statement that an event starts, as "part:cause", and runs an
// optional action inside the run (statements may change or delete parts).
class TRecordingExec : public TExecDM {
 public:
  void Run(TObj* part, int, TObj* sourceObject, int cause) override {
    Runs.push_back(sourceObject->Name + ":" + std::to_string(cause));
    (void)part;
    if (Action) Action(sourceObject, cause);
  }
  std::vector<std::string> Runs;
  std::function<void(TObj*, int)> Action;
};

// Records the change hub's reports as "part:code".
class TRecordingHub : public TCommToBLinkF {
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
