// Compiling the text form back into the journal.

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecTextReader.h"
#include "model/Obj.h"
#include "script/Prog.h"

namespace {

constexpr std::size_t kValueCapacity = 1024;
// Tokens read at a time from a long record text.
constexpr std::size_t kPieceTokens = 4096;

}  // namespace

void TRecObjData::ReportTextError(const std::string& text, const std::vector<int>& positions, std::size_t tokenCount,
                                  std::size_t token, std::size_t firstToken, const std::string& message) {
  ++TextErrors;
  const std::string& said = message.empty() ? std::string("文法エラーがあります。") : message;
  const int length = token + 1 < tokenCount && token + 1 < positions.size() ? positions[token + 1] - positions[token] : 0;
  if (ProgF) {
    ProgF->AddRecordPartWarning(Part, text, static_cast<int>(firstToken + token), said, length);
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
  TextErrors = 0;
  TObj* parent = Part ? Part->Parent : nullptr;
  if (!parent) {
    ReportTextError(Script, {}, 0, 0, 0, "記録対象となる親部品がないため記録や再生が出来ません。");
  } else {
    // A long record is read a piece at a time: its tokens are never all held
    // at once, and the lists of one piece serve the next.
    TLexerPieces pieces(Script);
    TRecTextReader reader(*this, Script, pieces.Tokens(), pieces.Positions(), TRecTextReader::TMode::Record, parent);
    while (pieces.Next(kPieceTokens)) {
      // What the lexer finds is said, but only what the reader finds counts
      // as an error of the text.
      if (ProgF)
        for (const TLexMessage& message : pieces.Messages())
          ProgF->AddRecordPartWarning(Part, Script, static_cast<int>(pieces.First()) + message.TokenIndex,
                                      message.Message, message.TokenLength);
      reader.ReadPiece(pieces.First());
    }
    reader.Finish();
  }
  if (ProgF) ProgF->ErrorFlag = TextErrors > 0;
  Values.resize(static_cast<std::size_t>(ValueCount));
  if (TextErrors > 0) {
    Journal.insert(Journal.begin(), {0, 0, kErrorMarkerValue});
  } else if (Journal.empty()) {
    Journal.insert(Journal.end(), {kWaitReference, 0, 0});
  }
}
