#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/ChangeHub.h"
#include "model/ObjRef.h"
#include "journal/JournalWords.h"
#include "journal/RecTakeHost.h"
#include "script/ValueChangeHost.h"

class TImg;
class TObj;

// The change hub: every editing operation reports here, and the hub hands the
// change on to the undo journal, the recording record parts and live sharing.
// The part tree's reports are those of TChangeHub; the engine adds its own.
//
// One instance for the whole process (`CommToBLinkF`, null while none exists),
// registered with the part tree at start-up.
class TCommToBLinkF : public TChangeHub, public TValueChangeHost {
 public:
  TCommToBLinkF();
  ~TCommToBLinkF() override;

  // The drawing layer of a page changed in rect (view pixels; none: the
  // whole page).
  virtual void NotifyDrawingChange(int page, const TRect* rect, TObj* source, bool erase);
  // The view rectangle or the board size changed.
  virtual void NotifyZoomChange(const TRect& view, int boardWidth, int boardHeight, TObj* source,
                                const TRect& oldView);
  // Empties the undo history: no step is left to undo or redo.
  virtual void ClearUndoHistory();
  // A part's picture of a page changed: undo keeps the old one, sharing gets
  // the new one.
  virtual void NotifyPartImageChange(TObj* part, const TImg* newImage, int page, TObj* source, const TImg* oldImage);

  // The part tree's reports: each change the local user makes counts as an
  // edit (below).
  void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) override;
  void NotifyTextChange(TObj* part, TChangeCode code, const std::string& newText, TObj* source, int page,
                        const std::string& oldText) override;
  void NotifyPartStreamChange(TObj* part, const std::string& suffix, TVFile& stream, TObj* source) override;
  void BeforeConnectorChange(TObj* part, TObj* source) override;
  void AfterConnectorChange(TObj* part, TObj* source) override;
  void AfterPageOrderChange(TObj* part, int firstId, int secondId, TObj* source) override;
  void BeforeParentChildChange(TObj* part, TObj* source) override;
  void AfterParentChildChange(TObj* part, TObj* source) override;
  void BeforePartInfoChange(TObj* part, TObj* source) override;
  void AfterPartInfoChange(TObj* part, TObj* source) override;
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) override;
  void BeforePageOrderChange(TObj* part, int firstId, int secondId, TObj* source) override;
  void ForgetPart(TObj* part) override;
  void ForgetPartInUndo(TObj* part) override;
  void NotifyPartRename(const std::string& oldName, TObj* part, TObj* source) override;

  // The statement runner's reports: a variable changed by an immediate store
  // (its whole value) or by a delayed store (the elements it marked).
  void NotifyValueChange(TValData* variable, TObj* source) override;
  void NotifyArrayValueChange(TValData* variable, TObj* source) override;

  // Changes of the board's content that the local user made (not statements,
  // not a shared board's host): the main window compares the count with its
  // value at the last open or save to know whether closing has anything to
  // save. Turning pages, the view, the speed and the pointer are no edits.
  std::uint64_t LocalEdits = 0;

  // The hidden record part whose journal gathers the local changes of the
  // shown board for live sharing; none while nothing is shared.
  TObjRef ShareJournal;

  // Closes the current undo step: what comes next is undone on its own.
  void MarkUndoStep() override;
  // Asks for one undo or one redo, replayed by the main loop's next tick.
  virtual void RequestUndo();
  virtual void RequestRedo();

  // Undo (above 0) or redo (below 0) steps asked for and not yet replayed.
  int PendingUndoSteps = 0;

  // ---- Record parts that record or play (CommToBLinkRecorders.cpp) ----

  // A listed part is listed once; a removed part leaves an empty slot, so
  // that a walk over the list may remove parts as it goes.
  void AddRecordingPart(TObj* part);
  void RemoveRecordingPart(TObj* part);
  void AddPlayingPart(TObj* part);
  void RemovePlayingPart(TObj* part);
  // Every slot of RecordingParts, then of PlayingParts, empty ones included.
  std::vector<TObjRef> GetRecordParts() const;
  void NotifyChangeToRecorders(TObj* part, TChangeCode code, TObj* source) override;
  void Tick() override;
  bool TickHasWork() const override;
  void ExecForAVIStartStop(bool start) override;
  void NotifyPageSwitch(TObj* root, int left) override;
  void StopPlayingUnder(TObj* part) override;
  void StopRecordingUnder(TObj* part, const std::string& path) override;
  void StopAllRecordParts() override;
  bool StopAllPlaying() override;
  // A change of a part to every recording record part.
  void CaptureForRecorders(TObj* part, TChangeCode code, TObj* source);
  // A change of a variable to every recording record part.
  void CaptureVariableForRecorders(TValData& variable, TVariableEntryCode code, TObj* source);
  // Once per engine step while "ｶｰｿﾙも記録する" is on: a new cursor kind, and
  // the pointer once it moved by more than 2 board units, to every
  // recording record part.
  void TickPointer();
  // Every playing part's recorded pointer, into the board image.
  void DrawPlaybackPointers(TImg& image, const TRect& clip);
  // Every playing part's recorded pointer, into one exported frame.
  void DrawPlaybackPointersForExport(TImg& image);

  std::vector<TObjRef> RecordingParts;
  std::vector<TObjRef> PlayingParts;
  // The lists set aside while an export steps a board offline.
  std::vector<TObjRef> SavedPlayingParts;
  std::vector<TObjRef> SavedTakes;
  bool ExportListsSaved = false;
  // The pointer as last handed to the recording parts (board units).
  std::int32_t LastPointerX = kPointerOutside;
  std::int32_t LastPointerY = kPointerOutside;

  // ---- The record button's takes (RecTake.cpp, RecTakeFinish.cpp) ----

  // The board record: a part of its own whose page i holds take i.
  void StartRecordSession();
  // Ends the last take and saves, places or discards the board record.
  void FinishRecordSession();
  // Opens the next take on a new page of the board record.
  void StartRecordTake();
  // Closes the current take; page: the board page whose picture ends it.
  void EndRecordTake(TObj* board, int page);
  // The waiting first take begins recording now.
  void BeginRecordingNow();
  bool IsRecordButtonWaiting() const { return TakePart && !TakeRecording; }
  void SplitRecordTake(TObj* part, bool resume) override;
  // A changed part's top-level ancestor is copied afresh by the next take.
  void ClearRecordButtonLink(TObj* part);
  // The steps of a report: a local change begins the waiting first take;
  // a structural change ends the take and the next tick opens another.
  void TakeStartOnChange(TObj* source);
  bool TakeSplitOnChange(TObj* source);
  // A part created on the board joins the copy of its parent in the take.
  void CopyIntoLinkedParent(TObj* part);
  // Once per engine step: the record clock, a pending take, long takes.
  void TickTakes();
  // The finish's choices 4 to 9: each take as a record part on the board
  // page it began on.
  void PlaceTakes(TObj& board, int choice, const TTakeFinishChecks& checks);
  // Choices 0 to 3 and the finish without panel: a record file.
  void SaveBoardRecord(int choice, bool panelShown);

  std::unique_ptr<TObj> OwnedBoardRecord;
  // A free-standing copy of the first take, made when it ends.
  std::unique_ptr<TObj> FirstTakeCopy;
  TObj* TakePart = nullptr;
  std::int32_t TakeStartClock = 0;
  std::int32_t TakePage = 0;
  // Local date and time at which the board record began.
  std::tm BoardRecordStart{};
  // The view at the start, as fractions of the board (left, top, right, bottom).
  std::array<double, 4> BoardRecordView{0, 0, 1, 1};
  bool TakePending = false;
  bool ExportUseBoardRecordView = false;
  bool TakingSuspended = false;
  std::vector<TObjRef> Takes;
  std::vector<std::int32_t> TakePageIds;
  std::int32_t LastCursorKind = -1;

 private:
  void CountEdit(TObj* source) {
    if (IsLocalChange(source)) ++LocalEdits;
  }
};

extern TCommToBLinkF* CommToBLinkF;
