#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "model/ObjRef.h"
#include "script/Lexer.h"

class TObj;
class TExecDM;
class TValData;
struct TVariableEntry;

// What a reference binds: a user variable, or the part whose attribute is meant.
struct TBinding {
  TValData* Variable = nullptr;
  TObj* Part = nullptr;
  explicit operator bool() const { return Variable || Part; }
};

// The compiler of the expression language: turns a part's statement text into
// its compiled form and keeps the references between parts' statements. One
// instance for the whole process (`ProgF`, null while none exists).
//
// Implemented by area: Prog.cpp (construction, compile entry points),
// Lexer.cpp (Tokenize), CompileMessages.cpp (messages and token positions),
// ProgDeclarations.cpp (declarations and name resolution), Code.cpp (stored
// code), and the statement compiler's files.
class TProgF {
 public:
  TProgF();
  ~TProgF();
  TProgF(const TProgF&) = delete;
  TProgF& operator=(const TProgF&) = delete;

  void CompilePart(TObj* part, bool run);
  // The children depth first, then the part.
  void CompileTree(TObj* part, bool run);
  // Removes the part's lines (and its descendants') from the board's messages.
  void ClearPartMessages(TObj* part, bool withDescendants);
  // Removes the entries the part's statements registered in other parts' event
  // tables and in the dependants of variables.
  void UnregisterTriggers(TObj* part);
  // The same for one entry of the part's variable list: what the part's
  // statements registered where that entry is bound.
  void UnregisterEntry(TObj* part, const TVariableEntry& entry);
  // References of other parts to the part's attributes and variables that
  // now name something else (or nothing) are unbound and their parts
  // recompiled; the part's unused implicit variables around it go.
  void RebindReferrers(TObj* part);
  void RebindReferrersTree(TObj* part);
  // The part's own variables take over the references that resolved past
  // them to a variable of the same name further out; those readers recompile.
  void RecompileReferrers(TObj* part);
  void ClaimShadowedReferences(TObj* owner, const std::string& name, TValData* variable, std::vector<TObjRef>& list);
  // Other parts reading the part's attribute id let go of it and recompile:
  // a variable of the part that now has the attribute's name takes its place.
  void RemoveAttributeReaders(TObj* part, int id);
  // The variable at entry index (even) of its owner leaves: connectors and
  // the references of its readers let go of it (readers added to list).
  void DetachVariable(TObj* owner, int index, TValData* variable, std::vector<TObjRef>* list);
  // Implicit variables (of the list when given) that nothing reads any more
  // are removed.
  void DropUnusedImplicitVariables(TObj* part, const std::vector<TValData*>* variables);
  void DropUnusedImplicitVariablesAround(TObj* part, const std::vector<TValData*>* variables);
  // The copy's own variables take the values of the source's own variables of
  // the same name; then the attribute events its statements read fire, on the
  // parts they refer to first and on the copy last. Children of equal names
  // follow.
  void CopyVariableValues(TObj* copy, TObj* source);
  // Only the values: every own variable of the copy not named in skip takes
  // the source's own variable of that name. No events, no children.
  void CopyVariableValuesExcept(TObj* copy, TObj* source, const std::vector<std::string>& skip);
  // Every pair of the part's variable list that refers to another part's
  // variable or attribute is blanked, kept in place.
  void BlankForeignReferences(TObj* part);

  // ---- Value texts of the part information window (ProgValueTexts.cpp) ----
  // The line of one variable-list entry: its name, key word and binding (the
  // part of an attribute, or the variable).
  std::string GetValStr(const std::string& name, std::uint32_t key, TObj* boundPart, const TValData* boundVariable);
  // The name under which the parent, a sibling or a child reads the part's
  // attribute id; "" when none does.
  std::string ReferencedAttributeName(const TObj* part, int id) const;
  // Who reads the attribute id (0: the variable) of the part, and through
  // which connectors the variable is linked.
  std::string ReadersText(TObj* part, int id, const TValData* variable) const;
  bool Reads(const TObj* part, int id, const TValData* variable, const TObj* other) const;
  // 15 significant digits, with a point when the text has none.
  static std::string RealText(double value);

  // ---- Trace texts (ProgTraceTexts.cpp) ----
  // "(line) " of the statement whose word 0 is at the position, with the
  // prefix and the statement's first source line when withText; "" for a
  // position that starts no statement.
  std::string StatementText(TObj* part, int statement, bool withText, const std::string& prefix);
  // Why a statement runs: " << 変数 v による実行" and the like; the source is
  // the changed variable, or the part whose attribute changed.
  std::string CauseText(const TObj* part, const TObj* sourcePart, const TValData* sourceVariable, int cause) const;
  // One level of a run-error trace (level 0 the outermost); levels beyond
  // the 101st show as one "..." line. The suffix goes on the innermost level.
  struct TTraceLevel {
    TObj* Part = nullptr;
    int Statement = 0;
    const TObj* SourcePart = nullptr;
    const TValData* SourceVariable = nullptr;
    int Cause = 0;
  };
  std::vector<std::string> RunErrorTrace(const std::vector<TTraceLevel>& levels, const std::string& suffix);

  // ---- The text file of all statements (ProgStatementsFile.cpp) ----
  // Asks for a file and writes the statements of the part's board into it.
  void SaveAllExpressions(TObj* part);
  // Asks for a file and reads its blocks into the parts of the board.
  void LoadAllExpressions(TObj* part);
  // The file's text for the board of root, written at the given local time.
  std::string FormatAllExpressions(const TObj* root, const struct tm& when) const;
  // The file's bytes as they are stored: in the system code page when every
  // character has a form there, else UTF-8 with a byte-order mark.
  static std::string EncodeStatementsFile(const std::string& text);
  // The bytes of a file decoded by its byte-order mark, else as the system
  // code page.
  static std::string DecodeStatementsFile(const std::string& bytes);
  // Puts the blocks of the (decoded) text into the parts they name, compiling
  // the parts whose statements changed.
  void ApplyAllExpressions(TObj* part, const std::string& text);
  // The variable index of the name entry a reference text ("B@speed",
  // "@B@speed", "@@speed", "speed") names, -1 when none.
  int FindVariableByReference(const TObj* part, const std::string& text) const;

  // ---- Vocabulary and lexer ----
  int SystemVariableId(std::string_view nameWithoutAt, bool allowFunctions) const;
  int AttributeNameToId(std::string_view name) const;
  std::string AttributeIdToName(int id) const;
  // The token's text as " \"text\" ", or "" outside the list.
  static std::string QuotedToken(const TTokenList& tokens, int index);
  // Tokenizes `text`, or the part's statement source when `text` is empty
  // (its messages then go to the board's compile messages, else to the
  // record part's own list). Returns 0 for an empty text, else its length + 3.
  int Tokenize(TObj* part, TTokenList& tokens, std::vector<int>* positions, std::string_view text);

  // ---- Compile and run-time messages ----
  void AddCompileError(TObj* part, int tokenIndex, const std::string& message);
  void AddRecordPartWarning(TObj* recordPart, const std::string& text, int tokenIndex, const std::string& message,
                            int value);
  void ReportRunTimeError(TExecDM* context, TObj* part, int code, const std::string& message);
  int TokenLengthAt(TObj* part, int position);
  int FindNameOccurrence(TObj* part, const std::string& name, int caret, int& length);
  int FindIfHead(TObj* part, int n, int& length);
  static void MarkIndexedNames(TTokenList& tokens);

  // Set by every compile error, record-part warning and reported run-time
  // error; cleared when a compile begins.
  bool ErrorFlag = false;
  // Compiles since the compiler was made: how far a change of one part
  // cascades into compiles of others.
  std::uint64_t Compiles = 0;
  // Source-token index of each row of the postfix list being converted;
  // compile errors name a row as 1000000 + row.
  std::vector<int> PostfixTokenIndexes;
  // The part whose run-time error is being offered to its "@error"
  // statements, and the value of "@error" meanwhile ("code:message").
  TObjRef ErrorPart;
  std::string ErrorText;
  // The board settings that silence run-time reports.
  bool HideZeroDivisionErrors = false;
  bool HideRunTimeErrors = false;
  // The last text tokenized for the position services, with its tokens.
  struct TTokenCache {
    std::string Text;
    TTokenList Tokens;
    std::vector<int> Positions;
  } TokenCache;

  // ---- Declarations and name resolution ----
  void CheckTokenSequence(TObj* part, const TTokenList& tokens, bool report);
  void CollectIfConditionNames(TObj* part, const TTokenList& tokens, std::vector<std::string>& names);
  // Variables of other parts that the text no longer reads are added to
  // released, when given.
  void DeclareVariables(TObj* part, TTokenList& tokens, const std::vector<std::string>& ifConditionNames,
                        std::vector<TValData*>* released = nullptr);
  // Dimensions n (1 to 4), -n with an empty last one, -1 after an error.
  int CountArrayDimensions(TObj* part, const TTokenList& tokens, int firstBracket);
  TBinding FindReferencedTarget(int relation, TObj* part, const std::string& partName, const std::string& variableName,
                                int& attributeId);
  // Index of the name entry (even) that matches the reference, or -1.
  int FindVariable(const TObj* part, std::string_view reference) const;
  // The message tail naming a missing part of the last FindReferencedTarget.
  std::string Where;

  // ---- Stored code ----
  // Compiled code read from a board: kept when it validates, else compiled
  // again from the source. Returns whether the stored code was kept.
  bool AdoptStoredCode(TObj* part);

  // ---- Statements, equations, code generation, compile driver ----
  // (ProgStatements.cpp, ProgEquations.cpp, ProgCodeGen.cpp, ProgCompile.cpp)

  // Walks the token list, keeping blocks and if/else branches, and appends one
  // compiled statement per source statement to the part's code.
  void CompileStatements(TObj* part, TTokenList& tokens);
  // Appends the statement that starts at token `first`, with the condition
  // prefix (43 k words...) when given; fills `reads`. Returns the tokens used.
  int CompileStatement(TObj* part, TTokenList& tokens, std::vector<int>& reads, int first,
                       const std::vector<std::int32_t>* prefix);
  static bool IsEquationStatement(const TTokenList& tokens, int index);
  int CompileEquation(TObj* part, TTokenList& tokens, std::vector<int>& reads, int first,
                      const std::vector<std::int32_t>* prefix, bool makeRecord);
  // Postfix order of the statement at `first` (PostfixTokenIndexes follows
  // it); returns the tokens used, the ending ";" included.
  int ToPostfix(TObj* part, const TTokenList& tokens, TTokenList& postfix, int first);
  // Code words of a postfix list; the number of values it leaves, 0 after an
  // error.
  int GenerateCode(const TTokenList& postfix, TObj* part, std::vector<std::int32_t>& code, std::vector<int>& reads);
  // Registers a statement (position -1: none) where the variables it reads change.
  void RegisterTriggers(const std::vector<int>& reads, TObj* part, int position);
  // Runs every statement of the part once (cause 200), the descendants' first
  // when asked; stops at the first error.
  void RunPartCode(TObj* part, bool withDescendants);
  // Time of day of the last compile's start, "%2d:%02d:%02d".
  std::string CompileTime;

  // ---- Upgrade of old statement text (ProgUpgrade.cpp) ----
  // Rewrites of the statement texts of older boards, over the part and its
  // descendants, before the opened board is compiled: the long system-variable
  // names of the oldest language; "GET" and ":="; "+" next to a string
  // constant, after asking once along each path from the part (-1: the user
  // refused, and the rest of the tree is left as it was; else 1).
  void UpgradeSystemVariableNames(TObj* part);
  void UpgradeGetAndDelayedAssignment(TObj* part);
  int UpgradeStringPlus(TObj* part, bool ask);

 private:
  // The token cache filled with the part's statement source.
  const TTokenCache& CachedTokens(TObj* part);

  int CompileErrorDepth = 0;
  int WarningDepth = 0;
};

extern TProgF* ProgF;
