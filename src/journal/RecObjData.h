#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal/JournalWords.h"
#include "journal/RecArrayData.h"
#include "model/ChangeHub.h"
#include "model/ObjRef.h"
#include "model/TypeData.h"

class TObj;
struct TRect;

// Type data of record parts (kind 6), and the change journal: a flat list of
// (reference, code word, value word) entries with side tables for what does
// not fit into a word (doubles, texts, bulk data) and the references' names.
//
// The change hub's own record part "Undo" keeps the undo history in one.
class TRecObjData : public TTypeData {
 public:
  explicit TRecObjData(TObj* part) : Part(part) {}
  // The click cycle (waiting, recording, recorded, playing, paused), run when
  // the record part turns page. Recording comes with the record parts'
  // life cycle; until then a click changes nothing.
  void Click(TObj*) {}
  void OnPageChange(TObj* source) override { Click(source); }
  // Stops recording or playing; nothing records or plays yet.
  void Stop(bool) override {}
  // The journal's length in ms (its waits × 10).
  int GetRecordLengthMs() const override;

  // Closes the stream handles and opens them again by the part's current
  // path. The record streams come with the record parts' life cycle; no
  // handle is kept yet.
  void ReopenStreams() override {}
  std::vector<std::pair<std::string, int>>* TextWarnings() override { return &Messages; }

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

 private:
  std::int32_t UndoReference(TObj* part);
  TObj* UndoEntryPart(std::int32_t reference);
  void InsertUndoEntry(std::int32_t reference, std::uint32_t codeWord, std::uint32_t value, std::int64_t step);
  bool SwapAttributeValue(TObj* part, int code, std::uint32_t value);
  bool ApplyUndoAttribute(TObj* part, int code, std::size_t i);
  bool SwapEntryDrawing(std::size_t i);
  bool SwapPartReplace(std::size_t i);
  void RemoveEntries(std::size_t from, std::size_t to);
};
