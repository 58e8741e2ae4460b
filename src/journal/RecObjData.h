#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Rect.h"
#include "journal/JournalWords.h"
#include "journal/RecArrayData.h"
#include "script/Lexer.h"
#include "model/ChangeHub.h"
#include "model/ObjRef.h"
#include "model/TypeData.h"

class TObj;
class TValData;
class TImg;
struct TObjPageState;

// Type data of record parts (kind 6), and the change journal: a flat list of
// (reference, code word, value word) entries with side tables for what does
// not fit into a word (doubles, texts, bulk data) and the references' names.
//
// The change hub's own record part "Undo" keeps the undo history in one.
class TRecObjData : public TTypeData {
 public:
  explicit TRecObjData(TObj* part) : Part(part) { Load(); }
  ~TRecObjData() override;
  // The click cycle (waiting, recording, recorded, playing, paused), run when
  // the record part turns page (RecLifeCycle.cpp).
  void Click(TObj* clicked);
  void OnPageChange(TObj* source) override { Click(source); }
  // Ends a recording, or a playback of a part that returns to its start.
  void Stop(bool) override;
  // Shown on a running board: a recorded part starts playing.
  void AutoPlay();
  void UpdatePlayback() override { AutoPlay(); }
  // Hidden, or the run ended.
  void StopIfNotKept(bool unmix) override { Stop(unmix); }
  // Resets the journal and waits for the first change (or, with a scope
  // root, records at once).
  void StartWaiting(TObj* scope);
  // Ends a recording: closing entries, the start state in front, the text.
  void StopRecording();
  // The sound parts the microphone made during the recording, each with
  // the milliseconds into the recording at which its sound began, in time
  // order: each turns to its playing page at that step and back within it
  // (RecSoundStarts.cpp).
  void InsertSoundStarts(const std::vector<std::pair<TObj*, std::int32_t>>& clips);
  // At the end of a recording: the microphone's sound parts are finished
  // and woven in (none kept for a record part of the shown board while
  // "音声も記録する" is off).
  void TakeRecordedSound();
  // Deletes the record part's sound parts, last child first.
  static void DeleteSoundChildren(TObj& record);
  // At the end of a recording that recorded the pointer: the hidden child
  // "$Pointer" whose pages are the pointer pictures playback draws
  // (RecPointerPart.cpp); one already there is kept.
  void MakePointerPart();
  // The drawing layer of the root's current page, as the reference that
  // recorded strokes are taken back to.
  void TakeDrawSnapshot(TObj* root);
  // Puts the snapshot's pixels back where the recording changed them, and
  // into the later snapshots of the page, then drops the snapshot
  // (RecSnapshot.cpp).
  void RestoreDrawSnapshot();
  // Resamples the snapshot to the layer's size when the board's size made
  // the layer another (bilinear in 1/16 steps; a pixel is marked when one of
  // the four it samples is); false without a snapshot.
  bool ResizeDrawSnapshot(std::int32_t width, std::int32_t height);
  // The snapshot's marks of the pixels the recording changed; none without
  // a snapshot.
  std::uint8_t* SnapshotMarks();
  // The board the snapshot's page belongs to, which played drawing goes to:
  // the one it was taken of, or for a snapshot read with the part, the
  // part's own board.
  TObj* SnapshotBoard() const;
  // The play length in ms: every wait by its size and every entry's delay,
  // 10 ms a step. An empty journal is first compiled from the text.
  int GetRecordLengthMs() override;

  // The streams are read and written whole by the part's path: no handle
  // is kept open that a new path would leave behind.
  void ReopenStreams() override {}
  void StoreContent(int, std::vector<std::string>&) override { Save(); }
  void BeforeStreamCopy() override { Save(); }
  // A board written to a file carries the journal as it is now.
  void StoreBeforeTreeWrite(bool) override { Save(); }
  void ReloadTypeData() override { Load(); }
  std::vector<std::pair<std::string, int>>* TextWarnings() override { return &Messages; }
  // The icon of the part's state (RecIcon.cpp), stretched to the part's box.
  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The 64 x 64 icon itself.
  void PaintIcon(TImg& icon) const;

  // ---- References (RecReferences.cpp) ----

  // An entry's reference indexes PartRefs, or VarRefs when its code word has
  // kVariableBit. Each keeps the name it was made with and the object it
  // found; a reference whose part is gone is looked up again by the name.
  struct TRecReference {
    std::string Name;
    TObjRef Part;  // the part, or the variable's owner
    std::string Variable;  // empty for a part reference
  };
  std::int32_t AddPartRef(TObj* part);
  std::int32_t AddVarRef(TObj* owner, const std::string& variable);
  TObj* ResolvePartRef(std::int32_t reference);
  // The variable and its owner; none when either is gone.
  TValData* ResolveVarRef(std::int32_t reference, TObj** owner);
  // The name a reference keeps: "+/" and the name for a child of the record
  // part, else the path from the scope.
  std::string ReferenceName(const TObj* part) const;
  // The part whose subtree the journal records: the record part's parent,
  // or the board a record-button take records while it records.
  TObj* ScopeRoot() const;
  // How a target part is named in the text: "+/" and its name for a child
  // of the record part, else the names from below the scope down to it
  // (from below the board root when the record part is not on the board the
  // run engine holds open), each followed by "/".
  std::string PathPrefix(const TObj* part) const;
  // After a record-button take: every reference whose part (or variable's
  // owner) carries a take link moves to the linked part.
  void RetargetReferences();
  // A declared variable of the part, its name compared without case.
  static TValData* FindOwnVariable(const TObj* part, const std::string& name);
  // The journal of a record part; none for any other part.
  static TRecObjData* Of(TObj* part);

  // ---- Text form (RecText.cpp, RecTextReader.cpp) ----

  // The text from the journal, with its three header lines; also sets
  // RecordSteps. An empty journal gives an empty text.
  void WriteText();
  // The journal from the text. Warnings go to Messages; TextErrors counts
  // them. An error-free compile leaves at least one triple; a compile with
  // errors puts the marker (0, 0, kErrorMarkerValue) in front, which every
  // reader skips.
  void CompileText();
  // Fewer than three ints, or the wait (-2, 0, n) alone.
  bool IsJournalEmpty() const;
  // Whether the triple at i is the marker of a compile with errors.
  bool IsErrorMarker(std::size_t i) const;
  // A warning at token `token` of the piece of the text being read (its
  // tokenCount tokens follow firstToken others; positions are the piece's).
  void ReportTextError(const std::string& text, const std::vector<int>& positions, std::size_t tokenCount,
                       std::size_t token, std::size_t firstToken, const std::string& message);
  // The text of entry i's target ("a/b/@x=", "+tm=", "v#="); none when its
  // part or variable is gone or the code has no name.
  std::optional<std::string> TargetText(std::size_t i);
  // The value word's text; none when it names nothing in the side tables.
  // inlineBulk: a datum of one string is written as the string itself.
  std::optional<std::string> ValueText(std::uint32_t word, int code, bool inlineBulk) const;

  // The rectangle all recorded pen drawing covers (page pixels, the origin
  // at the page's centre), into DiffBounds; (0, 0, 0, 0) when none.
  void ComputeDrawingBounds();

  // ---- Streams (RecStream.cpp) ----

  // Writes the record stream, compiling an empty journal from the text
  // first. The bulk stream is written only by WriteBulkStream.
  void Save();
  // Replaces the journal by the record stream (an empty one empties it).
  void Load();
  std::vector<std::uint8_t> RecordStreamBytes() const;
  // False for a stream cut short or lying about a count; what was read
  // before stays.
  bool ReadRecordStream(std::span<const std::uint8_t> bytes);
  // The bulk data are read from the bulk stream when first needed.
  void EnsureBulkLoaded(std::size_t index);
  void EnsureAllBulkLoaded();
  // Renumbers the data by first use, drops the unused ones and writes them.
  void WriteBulkStream();

  // ---- Sharing command lines (ShareCommand.cpp) ----

  // Writes the command of the first entry into out: the datum's block first
  // for a kind-4 value, then the line's UTF-8 bytes. Answers the share word
  // (page id, kShareBlockBit when a block was written); 0 and nothing
  // written when the entry cannot be sent.
  std::uint32_t WriteShareCommand(std::vector<std::uint8_t>& out);
  // Rebuilds the journal from one received line (tokens of TProgF::Tokenize
  // with this record part as context). A datum that came with the line
  // carries the page id; a "D" value names it. Nothing is kept when the
  // line is dropped.
  void ParseShareCommand(const std::string& text, TTokenList& tokens, const std::vector<int>& positions,
                         TRecArrayData* datum);
  // Rebuilds the journal from the line as ParseShareCommand does and applies
  // it to the shown board with this record part as the source of every
  // change; the datum is the journal's own while it applies. False when the
  // line was dropped.
  bool ApplyShareCommand(const std::string& text, TTokenList& tokens, const std::vector<int>& positions,
                         std::unique_ptr<TRecArrayData> datum);
  // Empties the journal, its side tables and both reference lists.
  void ClearJournal();
  // The same when a whole board arrives: nothing of the old board's entries
  // or references may be applied to the new one.
  void ClearJournalOnBoardReceive();

  std::vector<TRecReference> PartRefs;
  std::vector<TRecReference> VarRefs;
  // The text form; lines end in CR LF.
  std::string Script;
  // Length of the journal in engine steps, as WriteText counted it.
  std::int32_t RecordSteps = 0;
  // Local date and time at which recording began.
  struct TRecordDate {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  } RecordDate;
  // Warnings of the last compile.
  int TextErrors = 0;
  // (text, value) pairs the record stream carries; none when absent.
  std::optional<std::vector<std::pair<std::string, std::int32_t>>> ExtraPairs;
  TRect DiffBounds{0, 0, 0, 0};
  // The record part's state, with its stored numbers.
  enum class TRecState : std::int8_t { Empty = 0, Waiting = 1, Recording = 2, Recorded = 3, Playing = 4, Paused = 5 };
  TRecState State = TRecState::Empty;
  // Playing state kept in the record stream.
  bool PlayRegistered = false;
  std::array<std::int32_t, 6> PlayCounters{};
  // A copy of one page's drawing layer: colour plane and changed plane of
  // Width x (Height + 2) bytes each, then 4 spare bytes.
  struct TSnapshot {
    std::int32_t Width = 0, Height = 0, Page = -1;
    std::vector<std::uint8_t> Block;
    // When it was taken, in milliseconds of the day.
    std::int32_t Ms = 0;
    // The board whose page it copies (SnapshotBoard). A page without drawing
    // that its board keeps in a stream has no block.
    TObjRef Board{};
  } Snapshot;
  std::array<double, 4> StartView{};
  bool ViewRecorded = false;
  std::int32_t PlayPage = -1;
  // Bulk data read from the bulk stream so far (all or none).
  std::size_t BulkLoaded = 0;
  // The page id of the line being read (kNoPageId when none came).
  std::int32_t LinePageId = kNoPageId;

  // ---- Values ----

  // Appends one double and answers its index. The buffer grows in steps of
  // 1024 whenever it is full before the write.
  std::int32_t PushValue(double value);
  // A number as a record or sharing journal stores it: a small integer in
  // the word itself, anything else as one double.
  std::uint32_t MakeNumberValue(double value);
  // A text: 0 for the empty text, else a string of the table.
  std::uint32_t MakeTextValue(const std::string& text);
  // Appends a bulk datum and answers its value word.
  std::uint32_t AddBulk(std::unique_ptr<TRecArrayData> datum);
  // What a value word holds: a number (kinds 0-2, and the first double of
  // kinds 5-8), a text (kind 3; a number gives its text) or a bulk datum
  // (none for another kind or an index outside the tables).
  std::optional<double> NumberOf(std::uint32_t word) const;
  std::optional<std::string> TextOf(std::uint32_t word) const;
  TRecArrayData* BulkOf(std::uint32_t word) const;
  // The value word of an old value the caller hands to undo: numbers always
  // one double, texts as for MakeTextValue, cells as a string datum; none
  // without a value.
  std::optional<std::uint32_t> MakeUndoValue(const TOldValue& oldValue);

  // ---- Record capture (RecCapture.cpp) ----

  // The part's current value of the code as a journal stores it (codes 6
  // and 8 are given as 7 and 9); next: the part's state on its parent's next
  // page, for codes 121-133.
  std::uint32_t MakeAttributeValue(TObj* part, TChangeCode code, const TObjPageState* next);
  // Appends (part, code with delay, current value) while capturing; the first
  // entry of a waiting part starts the recording.
  void CaptureChange(TObj* part, TChangeCode code, TObj* source);
  // Appends (variable, code with delay, value) for the variable of the part
  // while capturing; a variable with nothing to record writes nothing and
  // starts no recording.
  void CaptureChange(TObj* part, TValData& variable, TVariableEntryCode code, TObj* source);
  // A pointer position (board units) or, with x = kCursorShapeX, a cursor
  // shape, while "ｶｰｿﾙも記録する" is on; never starts a recording.
  void CapturePointer(TObj* part, std::int32_t x, std::int32_t y);
  // The changed pixels of the page's layer in the rectangle (layer pixels),
  // while the recording's snapshot of that page exists.
  void CaptureDrawing(const TRect& layerRect, int page, TObj* source);
  // The view rectangle as four fractions of the board.
  void CaptureZoom(const std::array<double, 4>& view, TObj* source);
  // Appends a sharing entry with the page id: codes 1-9 become their
  // on-page (111-119) or between-pages (121-129) forms. page ≥ 0: the id of
  // that page of the part itself.
  void CaptureForShare(TObj* part, TChangeCode code, int page);
  // Appends a sharing entry of the variable (no page id).
  void CaptureForShare(TValData& variable, TVariableEntryCode code);
  // Appends a sharing entry of the changed pixels of the page's layer in the
  // rectangle (layer pixels) of the board, with the page's id.
  void CaptureDrawingForShare(TObj* board, const TRect& layerRect, int page);
  // Appends a sharing entry of the view as four fractions of the board.
  void CaptureZoomForShare(TObj* board, const std::array<double, 4>& view);
  // Appends a sharing entry of one whole stream of the part's content, named
  // by the part's path and the suffix.
  void SharePartStream(TObj* part, const std::string& suffix, TVFile& stream);
  // Sharing entries of structural changes (ShareParts.cpp), each datum
  // holding the state after the change: a part made (old none), deleted
  // (new none) or replaced, on page of its parent (-1: the shown one); a
  // part's picture of its page; its information, connectors and places on
  // its parent's pages; its page order after a page went (firstId), came
  // (secondId) or moved (both).
  void SharePartReplace(TObj* oldPart, TObj* newPart, int page);
  void SharePartImage(TObj* part, const TImg& image, int page);
  void SharePartInfo(TObj* part);
  void ShareConnectors(TObj* part);
  void ShareParentChild(TObj* part);
  void SharePageList(TObj* part, int firstId, int secondId);
  // Appends (part, code with the page id, datum).
  void AppendShareDatum(TObj* part, TChangeCode code, std::int32_t pageId, std::unique_ptr<TRecArrayData> datum);
  // A variable's value as its entry of the code holds it: the whole value
  // (a datum of every element for more than one, else the number or text),
  // or the elements its pending marks name with their pending values; none
  // when no element is marked or the type holds no values.
  std::optional<std::uint32_t> MakeVariableValue(const TValData& variable, TVariableEntryCode code);

  // ---- Applying (RecApply.cpp) ----

  // Applies the group of entries at ReadIndex and moves ReadIndex to the
  // next group. usePageIds: the entries' page ids name the parent's page
  // (sharing); else the parent's current page counts. A nested call, for any
  // journal, does nothing.
  void ApplyStep(bool usePageIds);
  // Stores codes 2-9 into the part without any event.
  void PresetAttribute(TObj* part, int code, std::uint32_t value);
  // One part entry with all its consequences; page -1: none.
  void ApplyAttribute(TObj* part, int code, std::uint32_t value, int page);
  // Writes a code into the part's state on a page of its parent.
  void SetPageStateAttribute(TObj* part, int page, int code, std::uint32_t value);
  // Takes a code from the part's state on the parent's current page.
  void ApplyPageStateAttribute(TObj* part, int code);
  void ApplyVariableValue(TValData& variable, std::uint32_t value);
  // A received drawing diff into a page of the shown board.
  void ApplyDrawingDiff(int page, TRecArrayData& diff);
  // A drawing diff into a page of the board (none: the shown one); its
  // pixels count as the playback's in the snapshot, which the stop puts back.
  void DrawDiffOn(TObj* board, int page, TRecArrayData& diff);
  // "#=": the values become the variable's pending values.
  void ApplyVariableDelayed(TValData& variable, std::uint32_t value);
  // A variable entry by its code word: the whole value, or the changed
  // elements as pending values.
  void ApplyVariableEntry(TValData& variable, std::uint32_t word, std::uint32_t value);

  // ---- Playback (RecPlayback.cpp) ----

  void StartPlayback();
  void StopPlayback();
  // One engine step of a playing part.
  void PlaybackTick();
  // Puts back the state the first group holds.
  void RestoreStartState();
  // The first group takes the current values of its targets.
  void RefreshFirstGroup();
  std::uint32_t RewriteAttributeValue(TObj* part, int code, std::uint32_t value);
  // The variable's current value into the word (and its side-table slot or
  // datum), keeping the slot where it can.
  std::uint32_t RewriteVariableValue(const TValData& variable, std::uint32_t value);
  // The recorded pointer position (code 55).
  void ApplyPointer(std::uint32_t value);
  // Draws the recorded pointer into the board image (view pixels).
  void DrawPointer(TImg& image, const TRect& clip);
  // Draws the recorded pointer into an exported frame (frame pixels, the
  // frame centred on the board's origin).
  void DrawPointerForExport(TImg& image);
  // Names of the six playing counters.
  enum TPlayCounter : std::size_t { kTickCarry, kPlayStep, kNextStep, kReadIndex, kTotalSteps, kProgress };
  std::int32_t& Counter(TPlayCounter c) { return PlayCounters[c]; }
  // The end of the first group (index in integers).
  std::size_t FirstGroupEnd() const;

  // ---- Trimming ----

  // start ≤ 0: empties the journal and its side tables. tail: removes the
  // entries from start to the end. Otherwise the oldest entries go so that
  // start integers remain, and UndoPos moves back with them. With a count
  // above 0 (and no tail), the count integers from start on go: a range in
  // the middle. Side-table slots of removed entries are dropped and the
  // remaining value words renumbered.
  void TrimJournal(std::int32_t start, bool tail, std::int32_t count = -1);
  // Keeps the undo journal below 300,000 integers and drops its redo part.
  void LimitUndoJournal();

  // ---- Undo capture ----

  // Inserts (part, page id << 8 | code, old value) at UndoPos. Codes 6 and 8
  // are stored as the pixel sizes 7 and 9. Nothing without an old value or
  // for a code undo cannot put back.
  void CaptureForUndo(TObj* part, TChangeCode code, const TOldValue& oldValue, std::int64_t step);
  // The old pixels of the page's flagged pixels in region (layer pixels).
  void UndoDrawing(int page, std::int32_t pageId, const TRect& region, std::int64_t step);
  // A part created (old none), deleted (new none) or replaced: the entry
  // holds what undo brings back.
  void UndoPartReplace(TObj* oldPart, TObj* newPart, int page, std::int64_t step);
  // A rename: the entry names the part by its new path and keeps the name
  // it had (UndoContent.cpp).
  void UndoRename(const std::string& otherName, TObj* part, std::int64_t step);
  // A box changed (the size dialog, a shape drawn at a new size): the entry
  // keeps the box as text (UndoContent.cpp).
  void UndoPartBox(TObj* part, const std::string& oldBox, std::int64_t step);
  // The view before and after a zoom, as fractions of the board; the entry
  // keeps both and shows the one it does not show now (UndoContent.cpp).
  void UndoZoom(const std::array<double, 4>& before, const std::array<double, 4>& after, std::int64_t step);
  // A part's picture of its page, its connectors, its states on its
  // parent's pages, its information (UndoBulkParts.cpp): the entry holds the
  // state from before the change. Nothing for a picture undo cannot put
  // back (parts that show no stored picture).
  void UndoPartImage(TObj* part, const TImg& oldImage, int page, std::int64_t step);
  void UndoConnectors(TObj* part, std::int64_t step);
  void UndoParentChild(TObj* part, std::int64_t step, bool shownLive = false);
  void UndoPartInfo(TObj* part, std::int64_t step);
  // Beside a part's making or going: its states on its parent's pages and
  // its connectors' links, which a part made again from a copy lacks.
  void KeepPlaceAndLinks(TObj* part, std::int64_t step);
  // Before a page of the part is inserted (firstId kNoPageId), deleted
  // (secondId kNoPageId) or moved: the order to go back to.
  void UndoPageList(TObj* part, int firstId, int secondId, std::int64_t step);
  // Whether undo can put a change of this code back.
  static bool IsUndoableCode(TChangeCode code);

  // ---- Undo and redo walks ----

  // Bit 30 on the entry before UndoPos: the current user step ends.
  void MarkStep();
  // Units of the step that ends at UndoPos, negative, at least 1 in size.
  std::int32_t CountUndoUnits() const;
  // Units up to the next step end, at least 1.
  std::int32_t CountRedoUnits() const;
  // Units between UndoPos and the position n units away from mark.
  std::int32_t CountJumpUnits(std::int32_t mark, std::int32_t n) const;
  // Moves n units back (negative) or forward, exchanging each entry's value
  // with the part's. A part that cannot be found stops the walk; the walked
  // entries then leave the history.
  void RunUndo(std::int32_t n);
  bool SwapUndoEntry(std::size_t i);
  void FinishUndoEntry(std::size_t i);
  // Drops the cached part of every undo path that holds the part or one of
  // its descendants.
  void ForgetUndoPart(TObj* part);
  // The number of entries before UndoPos and after it are shown on the
  // undo and redo buttons.
  void ShowUndoState() const;

  // ---- Recording and playing state ----

  // Record capture is on from StartWaiting to StopRecording.
  bool Capturing = false;
  // Engine steps at the start of the recording and of the latest entry.
  std::int64_t StartStep = 0;
  std::int64_t LastStep = 0;
  // The scope root's page when waiting began.
  std::int32_t StartPage = 0;
  // The board a take records, from StartWaiting to the end of StopRecording.
  TObjRef RecordScope;
  // The scope as it was when waiting began: the start values of the
  // recorded parts.
  std::unique_ptr<TObj> StartCopy;
  // The owner's page when its page was last seen by Click.
  std::int32_t LastOwnerPage = 0;
  // Value capacity and string count at playback start: a difference at the
  // stop writes the record stream again.
  std::int32_t PlayValueCapacity = 0;
  std::int32_t PlayStringCount = 0;
  // The copy of the pointer child that shows the recorded pointer (looked
  // for once per playback; none when no child can serve), where it stands
  // (board units) and which of its pages it shows; the rectangle it was last
  // drawn in (view pixels).
  std::unique_ptr<TObj> PointerCopy;
  bool PointerLooked = false;
  std::int32_t PointerX = 0;
  std::int32_t PointerY = 0;
  std::int32_t PointerShape = 0;
  TRect PointerRect{0, 0, 0, 0};

  TObj* Part;
  // Warnings about the part's text: each line with the value its reporter
  // gave (the byte length of the offending token, or 0).
  std::vector<std::pair<std::string, int>> Messages;

  std::vector<std::int32_t> Journal;
  // The value buffer: its size is the capacity, ValueCount the slots in use.
  std::vector<double> Values;
  std::int32_t ValueCount = 0;
  std::vector<std::string> Strings;
  std::vector<std::unique_ptr<TRecArrayData>> BulkData;

  // Undo journal: the insertion position in integers (a multiple of 3), the
  // engine step of the latest entry, and the parts named by their paths from
  // the board root.
  std::int32_t UndoPos = 0;
  std::int64_t UndoStep = -1;
  struct TUndoPath {
    std::string Path;
    TObjRef Part;
  };
  std::vector<TUndoPath> UndoPaths;
  std::int32_t UndoPathHint = 0;
  // The parts reported deleted or replaced in the open step.
  std::vector<TObjRef> UndoGoneParts;

 private:
  std::int32_t UndoReference(TObj* part);
  TObj* UndoEntryPart(std::int32_t reference);
  void InsertUndoEntry(std::int32_t reference, std::uint32_t codeWord, std::uint32_t value, std::int64_t step);
  bool SwapAttributeValue(TObj* part, int code, std::uint32_t value);
  bool ApplyUndoAttribute(TObj* part, int code, std::size_t i);
  // The undo of a table's cells, a page position and a rename
  // (UndoContent.cpp): capture, false for another code; and the appliers,
  // which exchange the entry's value with the part's present one.
  bool CaptureContentForUndo(TObj* part, TChangeCode code, const TOldValue& oldValue, std::int64_t step);
  void InsertPartUndo(TObj* part, TChangeCode code, std::uint32_t value, std::int64_t step);
  bool SwapUndoCells(TObj* part, std::size_t i);
  bool SwapUndoPage(TObj* part, TChangeCode code, std::size_t i);
  bool SwapUndoRename(TObj* root, std::size_t i);
  bool SwapUndoBox(TObj* part, std::size_t i);
  bool SwapUndoZoom(std::size_t i);
  bool SwapEntryDrawing(std::size_t i);
  bool SwapPartReplace(std::size_t i);
  // Entries of codes 91, 93, 104 and 105: their datum and the part's state
  // change places.
  bool SwapPartDatum(std::size_t i, TChangeCode code);
  void InsertBulkEntry(TObj* part, TChangeCode code, std::int32_t pageId, std::unique_ptr<TRecArrayData> datum,
                       std::int64_t step);
  void RemoveEntries(std::size_t from, std::size_t to);
  // The side tables shrunk to what the entries use, their words renumbered.
  void CompactSideTables();
  // A part reported as made (folder: its folder path from the root): what
  // the open step recorded of it or of its children before the report goes
  // (UndoPartLife.cpp). Undoing the making takes the part away whole and
  // redoing brings it back as it was, so those entries have nothing left to
  // do, and the part they name is gone when the undo walk reaches them.
  void DropEntriesOfMadePart(const std::string& folder);
  // The folder path of the part entry i changes; "" for the root, none for
  // an entry of no part.
  std::optional<std::string> UndoEntryFolder(std::size_t i) const;
  // Whether the part, or one of its ancestors, was reported deleted or
  // replaced in the open step: nothing more of it is captured.
  bool IsGoneInStep(const TObj* part) const;
  void NoteGoneInStep(TObj* part, bool gone);
  // The pixels a restore put back, into the snapshots of the same page that
  // other record parts took later.
  void PassRestoredPixelsOn(const TRect& box);
};
