/*
 * Builds the expression language's fixed tables once and answers look-ups in them. The constructor
 * appends token entries, stable-sorts them by case-blind text, then records each class's first
 * index and, for each lowered first byte, the [from, to) span of entries that start with it. Find
 * binary-searches only that span, and Overloads widens a hit to its neighbours of equal text. The
 * system-variable and internal-attribute tables are name/id pairs sorted by SortNames and searched
 * by FindName. TProgF forwards its three name queries to the single shared instance.
 */
#include "script/Vocabulary.h"

#include <algorithm>
#include <cassert>

#include "script/Prog.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

using TNamedId = std::pair<std::string, int>;

// Sorted by name without regard to case; of equal names the higher id first,
// so that "@error" reads as 43.
void SortNames(std::vector<TNamedId>& table) {
  // FindName's lower_bound lands on the first of several equal names. With equal names in
  // descending id order, a duplicated name therefore always resolves to its higher id.
  std::stable_sort(table.begin(), table.end(), [](const TNamedId& a, const TNamedId& b) {
    const int order = CompareNoCase(a.first, b.first);
    return order != 0 ? order < 0 : a.second > b.second;
  });
}

// Binary search over a table already sorted by SortNames. It returns the id of the first
// case-blind match, or 0 when the name is absent, so callers read 0 as not found.
int FindName(const std::vector<TNamedId>& table, std::string_view name) {
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const TNamedId& row, std::string_view text) { return CompareNoCase(row.first, text) < 0; });
  return (it != table.end() && EqualNoCase(it->first, name)) ? it->second : 0;
}

}  // namespace

// Orders by the first differing lowered byte. When one text is a prefix of the other, the shorter
// comes first, so "Rand" sorts before "RandG" and "" sorts before any non-empty text. The result
// is -1, 0 or 1.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes are compared as unsigned, so bytes of 0x80 and above, such as those of multi-byte
    // UTF-8 characters, order after all ASCII.
    const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size test only short-cuts the loop; equal sizes with a CompareNoCase result of 0 mean the
// texts match byte for byte after ASCII lowering.
bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

// A function-local static: it is built on the first call, its initialisation is thread-safe by the
// language rules, and every later caller shares it for the life of the process.
const TVocabulary& TVocabulary::Get() {
  static const TVocabulary vocabulary;
  return vocabulary;
}

void TVocabulary::AddTokenEntry(std::string text, TTokenClass tokenClass, int precedence, int argCount, int opcode) {
  TTokenEntry entry;
  entry.Text = std::move(text);
  entry.Class = tokenClass;
  entry.Precedence = precedence;
  entry.ArgCount = argCount;
  entry.Opcode = opcode;
  TokenTable.push_back(std::move(entry));
}

// The order of the add calls matters. The stable sort at the end keeps entries of equal text in
// this order, so among overloads the first one added is the one Find returns: prefix "+" before
// infix "+", and one-argument Rand before zero-argument Rand.
TVocabulary::TVocabulary() {
  auto add = [this](std::string text, TTokenClass c, int precedence, int args, int opcode) {
    AddTokenEntry(std::move(text), c, precedence, args, opcode);
  };
  // Entries with empty text can never be found by text. They let Entry hand the compiler a class's
  // precedence, argument count and opcode. Because empty text sorts before everything, they end up
  // at the front of the table.
  add("", kClassNone0, 0, 0, 0);
  add("", kClassNone1, 0, 0, 0);
  add("", kClassName, 0, 0, 0);
  add("", kClassArrayName, 0, 0, 0);
  // An argument count of -1 marks a call that takes any number of arguments.
  add("", kClassCallName, 0, -1, 0);
  add("", kClassInteger, 0, 0, kOpInteger);
  add("", kClassReal, 0, 0, kOpReal);
  add("", kClassString, 0, 0, kOpString);
  add(";", kClassSemicolon, -3, 0, 0);
  add(",", kClassComma, 16, 2, kOpComma);
  add("(", kClassOpenParen, 100, 0, 0);
  add(")", kClassCloseParen, 100, 0, 0);
  add("[", kClassOpenBracket, 100, 0, 0);
  add("]", kClassCloseBracket, 100, 0, 0);
  add("{", kClassOpenBrace, 100, 0, 0);
  add("}", kClassCloseBrace, 100, 0, 0);
  add("if", kClassIf, -3, 1, 0);
  add("else", kClassElse, -3, 1, 0);
  add("int", kClassInt, 0, 0, 0);
  add("double", kClassDouble, 0, 0, 0);
  add("string", kClassStringType, 0, 0, 0);
  add("=", kClassAssign, 16, 0, kOpAssign);
  // "=" and "#=" share kClassAssign; only their argument count and opcode tell them apart.
  add("#=", kClassAssign, 16, 2, kOpDelayedAssign);
  const std::pair<const char*, int> compounds[] = {
      {"*=", kOpMultiply},       {"/=", kOpDivide},          {"%=", kOpRemainder},         {"+=", kOpAdd},
      {"-=", kOpSubtract},       {"&=", kOpBitAnd},          {"^=", kOpBitXor},            {"|=", kOpBitOr},
      {"<<=", kOpShiftLeft},     {">>=", kOpShiftRight},     {"=+=", kOpReversedAdd},      {"=-=", kOpReversedSubtract},
      {"=*=", kOpReversedMultiply}, {"=/=", kOpReversedDivide}, {"=%=", kOpReversedRemainder}, {"=&=", kOpReversedBitAnd},
      {"=|=", kOpReversedBitOr}, {"=^=", kOpReversedBitXor},
  };
  // Every compound assignment has precedence 16 and two operands. Its opcode is the plain binary
  // operation, or the reversed form for the "=op=" spellings.
  for (const auto& [text, opcode] : compounds) add(text, kClassCompound, 16, 2, opcode);
  add("+", kClassPrefixPlus, 2, 1, kOpUnaryPlus);
  add("-", kClassPrefixMinus, 2, 1, kOpNegate);
  add("!", kClassPrefixNot, 2, 1, kOpNot);
  add("~", kClassPrefixBitNot, 2, 1, kOpBitNot);
  add("??", kClassPrefixPrint, 2, 1, kOpPrint);
  add("#", kClassHash, 2, 1, 0);
  add("*", kClassMultiply, 4, 2, kOpMultiply);
  add("/", kClassDivide, 4, 2, kOpDivide);
  add("%", kClassRemainder, 4, 2, kOpRemainder);
  add("+", kClassPlus, 5, 2, kOpAdd);
  add("-", kClassMinus, 5, 2, kOpSubtract);
  add("!!", kClassConcat, 6, 2, kOpConcat);
  add("<<", kClassShiftLeft, 7, 2, kOpShiftLeft);
  add(">>", kClassShiftRight, 7, 2, kOpShiftRight);
  add(">", kClassGreater, 8, 2, kOpGreater);
  add("<", kClassLess, 8, 2, kOpLess);
  add(">=", kClassGreaterEqual, 8, 2, kOpGreaterEqual);
  add("<=", kClassLessEqual, 8, 2, kOpLessEqual);
  add("==", kClassEqual, 9, 2, kOpEqual);
  add("!=", kClassNotEqual, 9, 2, kOpNotEqual);
  add("&", kClassAnd, 10, 2, kOpBitAnd);
  // "^" is filed under kClassAnd like "&" and "&&", and "|" shares kClassOr with "||". Only
  // precedence and opcode separate them.
  add("^", kClassAnd, 11, 2, kOpBitXor);
  add("|", kClassOr, 12, 2, kOpBitOr);
  add("&&", kClassAnd, 13, 2, kOpLogicalAnd);
  add("||", kClassOr, 14, 2, kOpLogicalOr);
  add("?", kClassQuestion, 15, 2, 0);
  add(":", kClassColon, 18, 2, 0);
  // The range entry has empty text, so Entry(kClassRange) is the only way to reach it; it shares
  // precedence 18 with ":".
  add("", kClassRange, 18, 2, kOpRange);

  struct TFunction {
    const char* Text;
    TTokenClass Class;
    int Args;
    int Opcode;
  };
  const TFunction functions[] = {
      {"Abs", kClassBuiltin, 1, kOpAbs},
      {"ACos", kClassBuiltin, 1, kOpACos},
      {"ACosh", kClassBuiltin, 1, kOpACosh},
      {"ASin", kClassBuiltin, 1, kOpASin},
      {"ASinh", kClassBuiltin, 1, kOpASinh},
      {"ATan", kClassBuiltin, 1, kOpATan},
      {"ATan2", kClassBuiltin, 2, kOpATan2},
      {"ATanh", kClassBuiltin, 1, kOpATanh},
      {"Ceil", kClassBuiltin, 1, kOpCeil},
      {"Cos", kClassBuiltin, 1, kOpCos},
      {"Cosh", kClassBuiltin, 1, kOpCosh},
      {"CoTan", kClassBuiltin, 1, kOpCoTan},
      {"Exp", kClassBuiltin, 1, kOpExp},
      {"Fact", kClassBuiltin, 1, kOpFact},
      {"Floor", kClassBuiltin, 1, kOpFloor},
      {"Hypot", kClassBuiltin, 2, kOpHypot},
      {"Log", kClassBuiltin, 1, kOpLog},
      {"Log2", kClassBuiltin, 1, kOpLog2},
      {"Log10", kClassBuiltin, 1, kOpLog10},
      {"LogN", kClassBuiltin, 2, kOpLogN},
      {"Pow", kClassBuiltin, 2, kOpPow},
      {"RandG", kClassBuiltin, 2, kOpRandG},
      {"Rand", kClassBuiltin, 1, kOpRand1},
      {"Rand", kClassBuiltin, 0, kOpRand0},
      {"Sin", kClassBuiltin, 1, kOpSin},
      {"Sinh", kClassBuiltin, 1, kOpSinh},
      {"Sqrt", kClassBuiltin, 1, kOpSqrt},
      {"Tan", kClassBuiltin, 1, kOpTan},
      {"Tanh", kClassBuiltin, 1, kOpTanh},
      {"Str", kClassBuiltin, 1, kOpStr1},
      {"Str", kClassBuiltin, 2, kOpStr2},
      {"StrF", kClassBuiltin, 2, kOpStrF},
      {"StrH", kClassBuiltin, 1, kOpStrH1},
      {"StrH", kClassBuiltin, 2, kOpStrH2},
      {"StrPos", kClassBuiltin, 2, kOpStrPos2},
      {"StrPos", kClassBuiltin, 3, kOpStrPos3},
      {"$", kClassBuiltin, 1, kOpDollar},
      {"Num", kClassBuiltin, 1, kOpNum},
      {"CharCode", kClassBuiltin, 1, kOpCharCode},
      {"SubString", kClassBuiltin, 3, kOpSubString},
      {"@", kClassBuiltin, 0, kOpRepeatPick},
      {"SimStop", kClassBuiltin, 0, kOpSimStop},
      {"SimStart", kClassBuiltin, 0, kOpSimStart},
      {"SimEnd", kClassBuiltin, 0, kOpSimEnd},
      {"Load", kClassBuiltin, 2, kOpLoad},
      {"Line", kClassBuiltin, 2, kOpLine2},
      {"Line", kClassBuiltin, 4, kOpLine4},
      {"Line", kClassBuiltin, 5, kOpLine5},
      {"Line", kClassBuiltin, 6, kOpLine6},
      {"GetDays", kClassBuiltin, 1, kOpGetDays},
      {"GetDate", kClassBuiltin, 1, kOpGetDate},
      {"@GetImage", kClassPartFunction, 3, kOpGetImage},
      {"@GetBackImage", kClassPartFunction, 4, kOpGetBackImage},
      {"@GetViewImage", kClassPartFunction, 4, kOpGetViewImage},
      {"@Set", kClassPartFunction, 2, kOpSet2},
      {"@Set", kClassPartFunction, 3, kOpSet3},
      {"@Get", kClassPartFunction, 1, kOpGet1},
      {"@Get", kClassPartFunction, 2, kOpGet2},
      {"@SetPageTime", kClassPartFunction, 1, kOpSetPageTime1},
      {"@SetPageTime", kClassPartFunction, 2, kOpSetPageTime2},
      {"@Run", kClassPartFunction, 0, kOpRun0},
      {"@Run", kClassPartFunction, 1, kOpRun1},
      {"@Run", kClassPartFunction, 2, kOpRun2},
      {"@Stop", kClassPartFunction, 0, kOpStop},
      {"@Goto", kClassPartFunction, 1, kOpGoto1},
      {"@Goto", kClassPartFunction, 2, kOpGoto2},
      {"@Draw", kClassPartFunction, 2, kOpDraw2},
      {"@Draw", kClassPartFunction, 3, kOpDraw3},
  };
  // Functions get precedence -3, the same as ";", "if" and "else". Overloads by argument count are
  // separate entries with the same text.
  for (const TFunction& f : functions) add(f.Text, f.Class, -3, f.Args, f.Opcode);

  // The sort is case-blind and stable: entries whose texts are equal apart from case keep their
  // insertion order, which Find and Overloads depend on.
  std::stable_sort(TokenTable.begin(), TokenTable.end(),
                   [](const TTokenEntry& a, const TTokenEntry& b) { return CompareNoCase(a.Text, b.Text) < 0; });
  // After the fill, classes with no entry read -1, and Entry asserts on them.
  FirstOfClass.fill(-1);
  for (std::size_t i = 0; i < TokenTable.size(); ++i) {
    TokenTable[i].Index = static_cast<std::int32_t>(i);
    // Every class value is below 56, the size of FirstOfClass. The first sorted index of each
    // class wins.
    std::int16_t& first = FirstOfClass[TokenTable[i].Class];
    if (first < 0) first = static_cast<std::int16_t>(i);
    // Empty texts have no first byte, so they get no span.
    if (TokenTable[i].Text.empty()) continue;
    // Sorting by lowered bytes keeps all entries with the same lowered first byte next to each
    // other, so one span per byte is enough. from is set only while the span is still empty, and
    // to moves past each later hit; entries at 40, 41 and 42 starting with 'r' give {40, 43}.
    auto& [from, to] = ByFirstByte[static_cast<unsigned char>(LowerAscii(TokenTable[i].Text[0]))];
    if (from == to) from = static_cast<std::int32_t>(i);
    to = static_cast<std::int32_t>(i) + 1;
  }

  // Row order here does not affect look-ups, because SortNames reorders the rows.
  // AttributeIdToName scans the rows in their sorted order.
  SystemVariables = {
      {"@p", kSysPagePos},                         {"@x", kSysX},
      {"@y", kSysY},                               {"@r", kSysAlpha},
      {"@a", kSysAngle},                           {"@mx", kSysScaleX},
      {"@width", kSysWidth},                       {"@my", kSysScaleY},
      {"@height", kSysHeight},                     {"@t", kSysText},
      {"@pagecount", kSysPageCount},               {"@", kSysRepeat},
      {"@n", kSysNameNumber},                      {"@d", kSysData},
      {"@pagename", kSysPageName},                 {"@mousedown", kSysMouseDown},
      {"@mouseclick", kSysMouseClick},             {"@mouseselect", kSysMouseSelect},
      {"@mousedrag", kSysMouseDrag},               {"@keydown", kSysKeyDown},
      {"@keypress", kSysKeyPress},                 {"@keyup", kSysKeyUp},
      {"@mouseover", kSysMouseOver},               {"@mousex", kSysMouseX},
      {"@mousey", kSysMouseY},                     {"@simstart", kSysSimStart},
      {"@simtime", kSysSimTime},                   {"@nowtime", kSysNowTime},
      {"@nowdate", kSysNowDate},                   {"@getimage", kSysFunctionGetImage},
      {"@getbackimage", kSysFunctionGetBackImage}, {"@getviewimage", kSysFunctionGetViewImage},
      {"@set", kSysFunctionSet},                   {"@get", kSysFunctionGet},
      {"@setpagetime", kSysFunctionSetPageTime},   {"@error", kSysPageAnimation},
      {"@stop", kSysFunctionStop},                 {"@goto", kSysFunctionGoto},
      {"@draw", kSysFunctionDraw},                 {"@error", kSysError},
      {"@run", kSysFunctionRun},
  };
  SortNames(SystemVariables);
  using C = TChangeCode;
  // AttributeNameToId consults this table only after SystemVariables, so a name present in both
  // resolves to the system variable's id.
  InternalAttributes = {
      {"@CommToBZoomData", CodeNumber(C::CommToBZoomData)},
      {"@PosZToNet", CodeNumber(C::PosZToNet)},
      {"@RunOrStop", CodeNumber(C::RunOrStop)},
      {"@m", CodeNumber(C::Pointer)},
      {"@RecMoveChildObjToPage2", CodeNumber(C::RecMoveChildObjToPage2)},
      {"@SendApplyMag", CodeNumber(C::SendApplyMag)},
      {"@AutoSizeAddjust", CodeNumber(C::AutoSizeAddjust)},
      {"@SendResize", CodeNumber(C::SendResize)},
      {"@SendPageNoToBoard", CodeNumber(C::SendPageNoToBoard)},
      {"@RecChangeObj", CodeNumber(C::RecChangeObj)},
      {"@RecChangeObjImg", CodeNumber(C::RecChangeObjImg)},
      {"@RecChangeObjVFile", CodeNumber(C::RecChangeObjVFile)},
      {"@RecChangeObjInfo", CodeNumber(C::RecChangeObjInfo)},
      {"@RecChangeObjName", CodeNumber(C::RecChangeObjName)},
      {"@RecChangePageNoList", CodeNumber(C::RecChangePageNoList)},
      {"@MouseActionAndDrag", CodeNumber(C::MouseActionAndDrag)},
      {"@AnimEffectData", CodeNumber(C::AnimEffectData)},
      {"@AnimJumpPageNo", CodeNumber(C::AnimJumpPageNo)},
      {"@AnimFlages", CodeNumber(C::AnimFlages)},
      {"@RecChangePageName", CodeNumber(C::RecChangePageName)},
      {"@PageUID_", CodeNumber(C::PageUidFraction)},
      {"@Connector", CodeNumber(C::Connector)},
      {"@ParentChildData", CodeNumber(C::ParentChildData)},
      {"@p1_", CodeNumber(C::PagePosOnPage)},
      {"@x1", CodeNumber(C::XOnPage)},
      {"@y1", CodeNumber(C::YOnPage)},
      {"@r1", CodeNumber(C::AlphaOnPage)},
      {"@a1", CodeNumber(C::AngleOnPage)},
      {"@mx1", CodeNumber(C::ScaleXOnPage)},
      {"@w1", CodeNumber(C::WidthOnPage)},
      {"@my1", CodeNumber(C::ScaleYOnPage)},
      {"@h1", CodeNumber(C::HeightOnPage)},
      {"@p2_", CodeNumber(C::PagePosBetween)},
      {"@x2", CodeNumber(C::XBetween)},
      {"@y2", CodeNumber(C::YBetween)},
      {"@r2", CodeNumber(C::AlphaBetween)},
      {"@a2", CodeNumber(C::AngleBetween)},
      {"@mx2", CodeNumber(C::ScaleXBetween)},
      {"@w2", CodeNumber(C::WidthBetween)},
      {"@my2", CodeNumber(C::ScaleYBetween)},
      {"@h2", CodeNumber(C::HeightBetween)},
      {"@PageUID", CodeNumber(C::PageUid)},
      {"@p1", CodeNumber(C::PagePosTarget)},
      {"@p2", CodeNumber(C::PagePosTwoPages)},
      {"@simspeed", CodeNumber(C::SimSpeed)},
  };
  SortNames(InternalAttributes);
}

// Find("RAND") lowers 'R' to 'r', searches only the entries starting with r or R, and stops at the
// first entry equal to "rand" regardless of case, which is one-argument Rand. A byte with no
// entries keeps the span {0, 0}, an empty range, so the result is null.
const TTokenEntry* TVocabulary::Find(std::string_view text) const {
  if (text.empty()) return nullptr;
  const auto [from, to] = ByFirstByte[static_cast<unsigned char>(LowerAscii(text[0]))];
  const auto begin = TokenTable.begin() + from, end = TokenTable.begin() + to;
  auto it = std::lower_bound(begin, end, text,
                             [](const TTokenEntry& e, std::string_view t) { return CompareNoCase(e.Text, t) < 0; });
  return (it != end && EqualNoCase(it->Text, text)) ? &*it : nullptr;
}

// entry must refer into TokenTable, which is asserted. Equal texts are adjacent after the sort, so
// walking outwards finds every overload. For either Rand entry the result is [one-argument Rand,
// one past zero-argument Rand).
std::pair<const TTokenEntry*, const TTokenEntry*> TVocabulary::Overloads(const TTokenEntry& entry) const {
  const TTokenEntry* first = &entry;
  const TTokenEntry* begin = TokenTable.data();
  const TTokenEntry* end = begin + TokenTable.size();
  assert(first >= begin && first < end);
  while (first > begin && EqualNoCase(first[-1].Text, entry.Text)) --first;
  const TTokenEntry* last = &entry + 1;
  while (last < end && EqualNoCase(last->Text, entry.Text)) ++last;
  return {first, last};
}

// An out-of-range or absent class asserts in debug builds. Without assertions it falls back to
// entry 0, the first entry of the sorted table.
const TTokenEntry& TVocabulary::Entry(TTokenClass tokenClass) const {
  const std::int16_t index = tokenClass < FirstOfClass.size() ? FirstOfClass[tokenClass] : -1;
  assert(index >= 0 && "no entry of this class");
  return TokenTable[index < 0 ? 0 : index];
}

// The "@" is prepended because the table's names carry it. Without allowFunctions, any id at or
// above kSysFunctionGetImage yields 0, except kSysPageAnimation and kSysError, which stay readable
// as variables.
int TVocabulary::SystemVariableId(std::string_view nameWithoutAt, bool allowFunctions) const {
  std::string name = "@";
  name.append(nameWithoutAt);
  const int id = FindName(SystemVariables, name);
  if (!allowFunctions && id >= kSysFunctionGetImage && id != kSysPageAnimation && id != kSysError) return 0;
  return id;
}

// This relies on 0 never being a found id: a miss in SystemVariables falls through to
// InternalAttributes, and a miss there returns 0.
int TVocabulary::AttributeNameToId(std::string_view name) const {
  const int id = FindName(SystemVariables, name);
  return id ? id : FindName(InternalAttributes, name);
}

// A linear scan of both sorted tables. An id with several names yields the name that sorts first,
// and system-variable names come before internal ones.
std::string TVocabulary::AttributeIdToName(int id) const {
  for (const auto& row : SystemVariables)
    if (row.second == id) return row.first;
  for (const auto& row : InternalAttributes)
    if (row.second == id) return row.first;
  return {};
}

// The compiler form answers for the tables it uses.

int TProgF::SystemVariableId(std::string_view nameWithoutAt, bool allowFunctions) const {
  // Each call goes through Get, so the first compiler query builds the tables if nothing has built
  // them yet.
  return TVocabulary::Get().SystemVariableId(nameWithoutAt, allowFunctions);
}

int TProgF::AttributeNameToId(std::string_view name) const { return TVocabulary::Get().AttributeNameToId(name); }

std::string TProgF::AttributeIdToName(int id) const { return TVocabulary::Get().AttributeIdToName(id); }
