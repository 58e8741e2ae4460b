#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "model/ObjRef.h"
#include "script/Lexer.h"

class TObj;
class TRecObjData;

// Reads statements of the record text, or one sharing command line, into
// the journal of a record part. The tokens are the expression language's;
// every problem is a warning at a token and reading goes on with the next
// statement.
class TRecTextReader {
 public:
  enum class TMode {
    Record,  // waits, delays, "+" statements; paths from the record part's parent
    Share,  // one line: paths from the open board, exact names, no waits
  };
  TRecTextReader(TRecObjData& record, const std::string& text, const TTokenList& tokens,
                 const std::vector<int>& positions, TMode mode, TObj* pathStart, bool lineDatum = false);
  // Reads every statement. Answers false when a sharing line is to be
  // dropped whole.
  bool Read();
  // Reads the statements of the tokens as they are now, the piece of a
  // longer text that follows firstToken tokens; Finish ends the text.
  void ReadPiece(std::size_t firstToken);
  void Finish();

 private:
  struct TValue {
    std::uint32_t Word = 0;
  };
  const TToken& Token(std::size_t i) const { return i < Tokens.size() ? Tokens[i] : NoToken(); }
  // What a place past the last token holds.
  static const TToken& NoToken();
  bool Is(std::size_t i, const char* text) const;
  bool IsName(std::size_t i) const;
  bool IsNumber(std::size_t i) const;
  bool IsString(std::size_t i) const;
  bool IsEnd(std::size_t i) const { return i >= Tokens.size(); }
  void Report(std::size_t token, const std::string& message);
  void SkipStatement();

  void ReadWait();
  void ReadPlus();
  void ReadAssignment(bool ownName);
  // A bulk index written after "D" or "d", when it prints back as written;
  // none otherwise. Reports an index outside the bulk data.
  std::optional<std::uint32_t> ReadBulkName(std::size_t i, bool& reported);
  std::optional<TValue> ReadValue(int attributeId);
  double NumberAt(std::size_t i) const;
  // Appends an entry, first turning a pending delay over 127 into a wait.
  void Append(std::int32_t reference, std::uint32_t code, std::uint32_t value);
  void FlushWait();

  TRecObjData& Record;
  const std::string& Text;
  const TTokenList& Tokens;
  const std::vector<int>& Positions;
  TMode Mode;
  TObj* PathStart;
  // A sharing line came with a datum, which its "D" values name.
  bool LineDatum;
  std::size_t At = 0;
  // Tokens of the text before the piece read.
  std::size_t FirstToken = 0;
  // Steps waited since the last entry.
  std::int64_t Pending = 0;
  bool Skip = false;
  bool Drop = false;
  std::unordered_map<std::string, TObjRef> PathCache;
  // Kept from statement to statement for their memory.
  std::vector<std::pair<std::string_view, std::size_t>> Names;
  std::string PathText;
};
