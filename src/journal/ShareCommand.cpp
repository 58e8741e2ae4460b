// Sharing command lines: one journal entry as a line of the record text,
// after the block of its datum when it has one.

#include "journal/DrawingDiff.h"
#include "journal/JournalHost.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecTextReader.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

// Empties the journal together with every side table its entries index (strings, value count, bulk
// data, part and variable references), so no later entry can name a slot left from before; the
// read counter is left as it is.
void TRecObjData::ClearJournal() {
  Journal.clear();
  Strings.clear();
  ValueCount = 0;
  BulkData.clear();
  BulkLoaded = 0;
  PartRefs.clear();
  VarRefs.clear();
}

// Also sets the read counter back to 0, so the next walk starts at the first entry.
void TRecObjData::ClearJournalOnBoardReceive() {
  ClearJournal();
  Counter(kReadIndex) = 0;
}

void TRecObjData::CaptureDrawingForShare(TObj* board, const TRect& layerRect, int page) {
  TDrawLayerView layer;
  // No entry is made for a missing board, a page outside 0 to PageCount()-1, or a page the host
  // gives no drawing layer for.
  if (!board || page < 0 || page >= board->PageCount() || !JournalHost().PageLayer(page, layer)) return;
  auto diff = std::make_unique<TRecArrayData>();
  if (!BuildDrawingDiff(*diff, layer, layer.Colour, layerRect)) return;
  AppendShareDatum(board, TChangeCode::DrawingDiff, board->GetPageId(page), std::move(diff));
}

void TRecObjData::CaptureZoomForShare(TObj* board, const std::array<double, 4>& view) {
  if (!board) return;
  // The four view numbers take consecutive value slots; the value word names only the first, and
  // its FourDoubles kind tells the reader to take four.
  const std::int32_t first = PushValue(view[0]);
  for (int i = 1; i < 4; ++i) PushValue(view[static_cast<std::size_t>(i)]);
  const std::int32_t entry[3] = {
      AddPartRef(board), static_cast<std::int32_t>(CodeWord(CodeNumber(TChangeCode::CommToBZoomData), kNoPageId)),
      static_cast<std::int32_t>(ValueWord(TValueKind::FourDoubles, static_cast<std::uint32_t>(first)))};
  Journal.insert(Journal.end(), entry, entry + 3);
}

void TRecObjData::SharePartStream(TObj* part, const std::string& suffix, TVFile& stream) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildPartStream(*part, suffix, stream)) return;
  const std::uint32_t word = AddBulk(std::move(datum));
  // The page the parent shows, as for every part entry: a peer applies the
  // line when it has that page.
  TObj* parent = part->Parent;
  const int pageId = parent ? parent->GetPageId(parent->CurPage) : kNoPageId;
  const std::int32_t entry[3] = {
      AddPartRef(part), static_cast<std::int32_t>(CodeWord(CodeNumber(TChangeCode::RecChangeObjVFile), pageId)),
      static_cast<std::int32_t>(word)};
  Journal.insert(Journal.end(), entry, entry + 3);
}

// Writes the journal's first entry as "target value;" into out, after the datum's block when the
// value is bulk. Answers 0 when nothing is written: an empty journal, a wait first, or no text for
// the target or value. Otherwise it answers the share word: the code word's page id (kNoPageId for
// a variable entry), with kShareBlockBit set when a block came first.
std::uint32_t TRecObjData::WriteShareCommand(std::vector<std::uint8_t>& out) {
  if (IsJournalEmpty() || Journal[0] == kWaitReference) return 0;
  const std::optional<std::string> target = TargetText(0);
  if (!target) return 0;
  const auto code = static_cast<std::uint32_t>(Journal[1]);
  const auto word = static_cast<std::uint32_t>(Journal[2]);
  // The datum is loaded before its value text is made and its block written; only words below
  // kPackedPointWord are read for a bulk kind.
  if (word < kPackedPointWord && KindOfWord(word) == TValueKind::Bulk) EnsureBulkLoaded(IndexOfWord(word));
  const std::optional<std::string> value = ValueText(word, CodeOfWord(code), false);
  if (!value) return 0;
  std::uint32_t shareWord = code & kVariableBit ? static_cast<std::uint32_t>(kNoPageId)
                                                 : static_cast<std::uint32_t>(PageIdOfWord(code));
  if (word < kPackedPointWord && KindOfWord(word) == TValueKind::Bulk) {
    BulkOf(word)->WriteBlock(out);
    shareWord |= kShareBlockBit;
  }
  const std::string line = *target + *value + ";";
  out.insert(out.end(), line.begin(), line.end());
  return shareWord;
}

// Reads one received line into a fresh journal in Share mode, with paths from the shown board. The
// journal stays empty when no board is shown or the reader drops the line. Values gets 1024 zeroed
// slots the first time.
void TRecObjData::ParseShareCommand(const std::string& text, TTokenList& tokens, const std::vector<int>& positions,
                                    TRecArrayData* datum) {
  ClearJournal();
  if (Values.empty()) Values.resize(1024, 0.0);
  LinePageId = datum ? datum->PageId : kNoPageId;
  TextErrors = 0;
  TObj* root = BoardHost().ShownBoard();
  if (!root) return;
  TRecTextReader reader(*this, text, tokens, positions, TRecTextReader::TMode::Share, root, datum != nullptr);
  if (!reader.Read()) Journal.clear();
}

bool TRecObjData::ApplyShareCommand(const std::string& text, TTokenList& tokens, const std::vector<int>& positions,
                                    std::unique_ptr<TRecArrayData> datum) {
  // When parsing gives no entry, the datum is released with its pointer and false is answered.
  ParseShareCommand(text, tokens, positions, datum.get());
  if (Journal.empty()) return false;
  // The line's values name the datum that came with it as datum 0.
  if (datum) BulkData.insert(BulkData.begin(), std::move(datum));
  // The walk starts from the line's first entry.
  Counter(kReadIndex) = 0;
  ApplyStep(true);
  // Nothing of the line, datum included, stays in the journal after it is applied.
  ClearJournal();
  return true;
}
