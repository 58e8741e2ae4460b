// Sharing command lines: one journal entry as a line of the record text,
// after the block of its datum when it has one.

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecTextReader.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

void TRecObjData::ClearJournal() {
  Journal.clear();
  Strings.clear();
  ValueCount = 0;
  BulkData.clear();
  BulkLoaded = 0;
  PartRefs.clear();
  VarRefs.clear();
}

std::uint32_t TRecObjData::WriteShareCommand(std::vector<std::uint8_t>& out) {
  if (IsJournalEmpty() || Journal[0] == kWaitReference) return 0;
  const std::optional<std::string> target = TargetText(0);
  if (!target) return 0;
  const auto code = static_cast<std::uint32_t>(Journal[1]);
  const auto word = static_cast<std::uint32_t>(Journal[2]);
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
