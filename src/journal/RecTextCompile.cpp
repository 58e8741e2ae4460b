// Compiling the text form back into the journal.

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecTextReader.h"
#include "model/Obj.h"
#include "script/Prog.h"

namespace {

constexpr std::size_t kValueCapacity = 1024;

}  // namespace

void TRecObjData::ReportTextError(const std::string& text, const std::vector<int>& positions, std::size_t tokenCount,
                                  int token, const std::string& message) {
  ++TextErrors;
  const std::string& said = message.empty() ? std::string("文法エラーがあります。") : message;
  const auto at = static_cast<std::size_t>(token);
  const int length = at + 1 < tokenCount && at + 1 < positions.size() ? positions[at + 1] - positions[at] : 0;
  if (ProgF) {
    ProgF->AddRecordPartWarning(Part, text, token, said, length);
  } else {
    Messages.push_back({said, length});
  }
}

void TRecObjData::CompileText() {
  Journal.clear();
  PartRefs.clear();
  VarRefs.clear();
  ValueCount = 0;
  Values.assign(kValueCapacity, 0.0);
  Strings.clear();
  Messages.clear();
  TTokenList tokens;
  std::vector<int> positions;
  if (!Script.empty()) {
    if (ProgF) {
      ProgF->Tokenize(Part, tokens, &positions, Script);
    } else {
      TLexer::Split(Script, tokens, &positions);
    }
  }
  if (ProgF) ProgF->ErrorFlag = false;
  TextErrors = 0;
  TObj* parent = Part ? Part->Parent : nullptr;
  if (!parent) {
    ReportTextError(Script, positions, tokens.size(), 0, "記録対象となる親部品がないため記録や再生が出来ません。");
  } else {
    TRecTextReader(*this, Script, tokens, positions, TRecTextReader::TMode::Record, parent).Read();
  }
  Values.resize(static_cast<std::size_t>(ValueCount));
  if (TextErrors > 0) {
    Journal.insert(Journal.begin(), {0, 0, kErrorMarkerValue});
  } else if (Journal.empty()) {
    Journal.insert(Journal.end(), {kWaitReference, 0, 0});
  }
}
