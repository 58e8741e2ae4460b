#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/ChangeCode.h"

class TObj;
class TVFile;

// The value a part had before a reported change: none, an integer (opacity,
// words), a double (positions, scales, angle), the page position with the
// target page it moved toward, a text, or a table's cells.
using TOldValue =
    std::variant<std::monostate, std::int32_t, double, std::array<double, 2>, std::string, std::vector<std::string>>;

// What the part tree, the run engine and the editors report to the change
// hub, which hands each change on to the undo journal, the recording record
// parts and live sharing; one small face per kind of report. The source is
// the part or journal on whose behalf a change is made, none for the local
// user; the hub never sends a replayed change back where it came from. Every
// operation is pure, so that a hub that forgets one does not compile; tests
// watch the reports through doubles of their own.

// A part's values, texts, streams and place changed.
class TPartChangeReports {
 public:
  virtual ~TPartChangeReports() = default;
  // page -1: the change belongs to no page.
  virtual void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) = 0;
  virtual void NotifyTextChange(TObj* part, TChangeCode code, const std::string& newText, TObj* source, int page,
                                const std::string& oldText) = 0;
  virtual void NotifyChangeToRecorders(TObj* part, TChangeCode code, TObj* source) = 0;
  // A named stream of the part (its path + suffix) changed its content.
  virtual void NotifyPartStreamChange(TObj* part, const std::string& suffix, TVFile& stream, TObj* source) = 0;
  // A part got a new name; oldName is the one it had. Undo gives the old
  // name back.
  virtual void NotifyPartRename(const std::string& oldName, TObj* part, TObj* source) = 0;
  // A part was created (old none), deleted (new none) or replaced (both);
  // page -1 when the change concerns the whole part.
  virtual void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) = 0;
};

// The brackets around a change of a part's structure: before it undo keeps
// what was, after it sharing and the windows are told.
class TChangeBrackets {
 public:
  virtual ~TChangeBrackets() = default;
  // Around every change of a part's connector list or of a connector's links.
  virtual void BeforeConnectorChange(TObj* part, TObj* source) = 0;
  virtual void AfterConnectorChange(TObj* part, TObj* source) = 0;
  // Around a page delete (the deleted page's id, 0xFFFFF) and a page move (the
  // moved page's id, the id of the page at the target index).
  virtual void BeforePageOrderChange(TObj* part, int firstId, int secondId, TObj* source) = 0;
  virtual void AfterPageOrderChange(TObj* part, int firstId, int secondId, TObj* source) = 0;
  // Around a change of a part's page states in its parent.
  virtual void BeforeParentChildChange(TObj* part, TObj* source) = 0;
  virtual void AfterParentChildChange(TObj* part, TObj* source) = 0;
  // Around changes of a part's information (its children's controls, modes).
  virtual void BeforePartInfoChange(TObj* part, TObj* source) = 0;
  virtual void AfterPartInfoChange(TObj* part, TObj* source) = 0;
};

// A part leaves: the journals let go of it.
class TJournalForgetting {
 public:
  virtual ~TJournalForgetting() = default;
  // Drops every reference to the part before it is freed.
  virtual void ForgetPart(TObj* part) = 0;
  // Drops the part and its children from the undo journal's references.
  virtual void ForgetPartInUndo(TObj* part) = 0;
};

// The record parts and the record button's takes.
class TRecordPartControl {
 public:
  virtual ~TRecordPartControl() = default;
  // Before a structural change: the record button's current take ends, and a
  // new one is pending (resume) or taking is suspended.
  virtual void SplitRecordTake(TObj* part, bool resume) = 0;
  // Stops every recording and playing record part.
  virtual void StopAllRecordParts() = 0;
  // Stops the record parts that are playing, last to first; false when none was.
  virtual bool StopAllPlaying() = 0;
  // Stops the record parts recording inside the part, except those on the
  // page of the record button's current take (path: the file being written).
  virtual void StopRecordingUnder(TObj* part, const std::string& path) = 0;
  // The record parts playing inside the part stop (its animation stopped).
  virtual void StopPlayingUnder(TObj* part) = 0;
};

// What the run engine tells the hub as it steps.
class TRunStepReports {
 public:
  virtual ~TRunStepReports() = default;
  // Once per engine step: playing record parts, the pending take of the
  // record button and the recorded pointer advance.
  virtual void Tick() = 0;
  // Whether Tick has anything to do now: something plays, records or takes.
  // While nothing does, the engine may count a stretch of steps at once.
  virtual bool TickHasWork() const = 0;
  // Closes the current undo step: what comes next is undone on its own.
  virtual void MarkUndoStep() = 0;
  // The running board turned to another page, away from page left.
  virtual void NotifyPageSwitch(TObj* root, int left) = 0;
  // Offline stepping for an export starts (true) or ends.
  virtual void ExecForAVIStartStop(bool start) = 0;
};

// The hub: every face at once, and the state the part tree reads of it.
class TChangeHub : public TPartChangeReports,
                   public TChangeBrackets,
                   public TJournalForgetting,
                   public TRecordPartControl,
                   public TRunStepReports {
 public:
  TChangeHub() = default;
  TChangeHub(const TChangeHub&) = delete;
  TChangeHub& operator=(const TChangeHub&) = delete;

  // A change made on the source's behalf is the local user's: none, or an
  // undo or redo replay.
  bool IsLocalChange(const TObj* source) const { return !source || source == UndoPart; }

  // The current take of the record button records.
  bool TakeRecording = false;
  // The record part "Undo" holding the undo journal: a change made on its
  // behalf is an undo or redo replay, which counts as the local user's.
  TObj* UndoPart = nullptr;
  // The board that collects the takes of the record button; copies made into
  // it remember their source's copy link.
  TObj* BoardRecord = nullptr;
};
