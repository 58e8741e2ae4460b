// The text form of record journals: compiling texts, writing journals, and
// the round trip between the two.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"
#include "script/Prog.h"
#include "script/Vocabulary.h"

namespace {

// Looks up an attribute's id in the shared vocabulary so that expected code words are built the
// same way the compiler builds them; the pointer test below pins "@m" at 55.
int Id(const char* name) { return TVocabulary::Get().AttributeNameToId(name); }

// A small integer is stored offset by 65536 in a SmallInt value word, so Small(3) packs 65539 and
// Small(-5) packs 65531.
std::int32_t Small(int n) { return static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(n + 65536))); }

// Gives the part a real variable holding one 0.0, keyed as the part's own, so that statements
// naming it in the text can find it.
void AddOwnVariable(TObj* part, const std::string& name) {
  TVariableEntry entry;
  entry.Name = name;
  entry.Text = name;
  entry.Key = (static_cast<std::uint32_t>(kRelationOwn) << kKeyRelationShift) | kValueReal;
  entry.Value = std::make_unique<TValData>(part);
  entry.Value->Type = kValueReal;
  entry.Value->Values.Reals = {0.0};
  part->Variables.push_back(std::move(entry));
}

// A board: part "a" with child "b" (variable v), part "c" without children
// and the record part "rec" with a child "x"; the root has the variable w.
class RecText : public testing::Test {
 protected:
  // The tree the cases rely on: "c" has no child "b", so "c/b" fails; "x" sits under the record
  // part, where "+/x" finds it; b holds v and the root holds w. The tests name them "V" and "W" in
  // upper case.
  RecText() {
    a = new TObj(&root, "a", kKindControl, 0);
    b = new TObj(a, "b", kKindText, 0);
    rec = new TObj(&root, "rec", kKindRecord, 0);
    x = new TObj(rec, "x", kKindText, 0);
    new TObj(&root, "c", kKindControl, 0);
    AddOwnVariable(b, "v");
    AddOwnVariable(&root, "w");
    data = rec->GetTypeData<TRecObjData>();
  }

  // The returned journal is a copy; Messages, Values, Strings and the references stay on data for
  // the checks that follow.
  std::vector<std::int32_t> Compile(const std::string& text) {
    data->Script = text;
    data->CompileText();
    return data->Journal;
  }
  // Joins every message text, one per line, so an empty result means the compile raised no message
  // at all.
  std::string Warnings() const {
    std::string all;
    for (const auto& [line, value] : data->Messages) all += line + "\n";
    return all;
  }

  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* a;
  TObj* b;
  TObj* rec;
  TObj* x;
  TRecObjData* data;
};

// Journals are triples of reference, code and value; a warned compile puts its error-marker triple
// first.
struct TCompileCase {
  const char* Text;
  std::vector<std::int32_t> Journal;  // with the error marker when warned
  const char* Warning;  // "" for none
};

TEST_F(RecText, CompilesStatements) {
  // The wait just before a statement can ride in the code word above kDelayShift. In the cases,
  // "#5;@x=5;" folds the 5 into the statement, but "#300;" stays a wait entry of its own.
  const auto code = [](int id, int delay = 0) { return static_cast<std::int32_t>(id | delay << kDelayShift); };
  const std::int32_t x1 = Id("@x");
  // The cases show which waits merge: "#100;#50;" gives one wait of 150, while "#4;#-3;" keeps
  // two. An empty text still gives one zero wait.
  const std::vector<TCompileCase> cases = {
      {"", {kWaitReference, 0, 0}, ""},
      {"// only a comment\r\n", {kWaitReference, 0, 0}, ""},
      {"#100;#50;", {kWaitReference, 0, 150}, ""},
      {"#4;#-3;", {kWaitReference, 0, 4, kWaitReference, 0, -3}, ""},
      {"#5;@x=5;", {0, code(x1, 5), Small(5)}, ""},
      {"#300;@x=5;", {kWaitReference, 0, 300, 0, code(x1), Small(5)}, ""},
      {"@x=-5;#7;", {0, code(x1), Small(-5), kWaitReference, 0, 7}, ""},
      {"@x=0x1F;", {0, code(x1), Small(31)}, ""},
      // No child "x" of the record part is no message and no entry.
      {"+/nothing/@x=10;", {kWaitReference, 0, 0}, ""},
      {"c/b/@y=1;", {0, 0, kErrorMarkerValue}, "部品名 b が見つかりません。"},
      {"a/zz/@y=1;", {0, 0, kErrorMarkerValue}, "部品名 zz が見つかりません。"},
      {"#x;", {0, 0, kErrorMarkerValue}, "#の後に数値がありません。"},
      {"+foo=1;", {0, 0, kErrorMarkerValue}, "+の後の foo に一致する単語が見つかりません。"},
      {"+zoom 1;", {0, 0, kErrorMarkerValue}, "+zoomの後の=がありません。"},
      {"@x=-\"s\";", {0, 0, kErrorMarkerValue}, "文字列定数にマイナスは付けられません。"},
      {"@x=;", {0, 0, kErrorMarkerValue}, "設定する値が見つかりません。"},
      {"@nosuch=1;", {0, 0, kErrorMarkerValue}, "設定する変数が見つかりません。"},
      {"a/b/nosuch=1;", {0, 0, kErrorMarkerValue}, "設定する変数が見つかりません。"},
      {"@x=D9;", {0, 0, kErrorMarkerValue}, "ﾃﾞｰﾀ D9 が記録ﾃﾞｰﾀにありません。"},
      // A broken statement costs only itself.
      {"@x=;@x=2;", {0, 0, kErrorMarkerValue, 0, code(x1), Small(2)}, "設定する値が見つかりません。"},
  };
  for (const TCompileCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Compile(c.Text), c.Journal);
    // A non-empty warning only has to appear somewhere in the messages; an empty one demands no
    // messages.
    if (*c.Warning) {
      EXPECT_NE(Warnings().find(c.Warning), std::string::npos) << Warnings();
    } else {
      EXPECT_EQ(Warnings(), "");
    }
  }
}

TEST_F(RecText, NumbersTakeTheirKinds) {
  struct TCase {
    const char* Text;
    TValueKind Kind;
    std::vector<double> Values;
  };
  // Whole numbers that fit are SmallInt, but 70000 becomes a Double. Two to five comma values take
  // the matching many-doubles kind, and six fall back to one Double holding only the first.
  const std::vector<TCase> cases = {
      {"@x=5;", TValueKind::SmallInt, {}},
      {"@x=70000;", TValueKind::Double, {70000}},
      {"@x=2.5;", TValueKind::Double, {2.5}},
      {"@x=1,2;", TValueKind::TwoDoubles, {1, 2}},
      {"@x=1,-2,3;", TValueKind::ThreeDoubles, {1, -2, 3}},
      {"@x=1,2,3,4;", TValueKind::FourDoubles, {1, 2, 3, 4}},
      {"@x=1,2,3,4,5;", TValueKind::FiveDoubles, {1, 2, 3, 4, 5}},
      {"@x=1.5,2,3,4,5,6;", TValueKind::Double, {1.5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto journal = Compile(c.Text);
    ASSERT_EQ(journal.size(), 3u);
    const auto word = static_cast<std::uint32_t>(journal[2]);
    EXPECT_EQ(KindOfWord(word), c.Kind);
    // The doubles of one value sit side by side in Values, starting at the word's index.
    for (std::size_t k = 0; k < c.Values.size(); ++k) EXPECT_EQ(data->Values.at(IndexOfWord(word) + k), c.Values[k]);
  }
}

TEST_F(RecText, TargetsPartsAndVariables) {
  // Four statements make 12 words. "a/B" finds b despite the case. The code words of the two
  // variable statements carry kVariableBit, with low bits 1 and 0.
  Compile("a/b/@x=1;+/x/@y=2;a/B/V#=3;W=4;");
  ASSERT_EQ(data->Journal.size(), 12u) << Warnings();
  EXPECT_EQ(data->ResolvePartRef(data->Journal[0]), b);
  EXPECT_EQ(data->ResolvePartRef(data->Journal[3]), x);
  EXPECT_EQ(static_cast<std::uint32_t>(data->Journal[7]), kVariableBit | 1u);
  TObj* owner = nullptr;
  // Resolving a variable reference also reports the part that owns the variable: b here, and the
  // root for W.
  EXPECT_NE(data->ResolveVarRef(data->Journal[6], &owner), nullptr);
  EXPECT_EQ(owner, b);
  EXPECT_EQ(static_cast<std::uint32_t>(data->Journal[10]), kVariableBit);
  data->ResolveVarRef(data->Journal[9], &owner);
  EXPECT_EQ(owner, &root);
}

TEST_F(RecText, PointerIsPackedAndWrittenBack) {
  // Two whole numbers for "@m" are packed into the value word itself, at or above
  // kPackedPointWord, instead of indexing Values.
  Compile("@m=12,-7;");
  ASSERT_EQ(Id("@m"), 55);
  ASSERT_EQ(data->Journal.size(), 3u);
  const auto word = static_cast<std::uint32_t>(data->Journal[2]);
  EXPECT_GE(word, kPackedPointWord);
  EXPECT_EQ(PointA(word), 12);
  EXPECT_EQ(PointB(word), -7);
  data->WriteText();
  EXPECT_NE(data->Script.find("@m=12,-7;\r\n"), std::string::npos) << data->Script;
  // Coordinates beyond 15 bits are held at the edge, not spilled into the
  // other coordinate.
  Compile("@m=99999,-99999;");
  // Each coordinate is clamped to the signed 15-bit range -16384..16383.
  EXPECT_EQ(PointA(static_cast<std::uint32_t>(data->Journal[2])), 16383);
  EXPECT_EQ(PointB(static_cast<std::uint32_t>(data->Journal[2])), -16384);
}

TEST_F(RecText, ZoomAndDrawingOfTheBoard) {
  // Only two zoom values is warned about, yet the statement is still kept: the marker triple, then
  // the root with code 52 and four values, the missing two filled with 1.
  Compile("+zoom=0.25,0.25;");
  EXPECT_NE(Warnings().find("Zoomﾃﾞｰﾀが４つありません。"), std::string::npos);
  ASSERT_EQ(data->Journal.size(), 6u);
  EXPECT_EQ(data->ResolvePartRef(data->Journal[3]), &root);
  EXPECT_EQ(data->Journal[4], 52);
  const std::uint32_t first = IndexOfWord(static_cast<std::uint32_t>(data->Journal[5]));
  EXPECT_EQ(std::vector<double>(data->Values.begin() + first, data->Values.begin() + first + 4),
            (std::vector<double>{0.25, 0.25, 1, 1}));

  // Four empty bulk entries make D3 the last valid index. "D4" is then one past the end, and "D03"
  // with a leading zero is refused.
  for (int k = 0; k < 4; ++k) data->BulkData.push_back(std::make_unique<TRecArrayData>());
  Compile("+TM=D3;");
  EXPECT_EQ(Warnings(), "");
  EXPECT_EQ(data->Journal, (std::vector<std::int32_t>{0, 50, static_cast<std::int32_t>(ValueWord(TValueKind::Bulk, 3))}));
  Compile("+tm=D03;");
  EXPECT_NE(Warnings().find("+tmに設定する値が見つかりません。"), std::string::npos) << Warnings();
  Compile("+tm=D4;");
  EXPECT_NE(Warnings().find("ﾃﾞｰﾀ D4 が記録ﾃﾞｰﾀにありません。"), std::string::npos) << Warnings();
}

// A long record is read a piece at a time: statements, waits that run on
// across pieces and the place of a warning far into the text come out as
// they do from a short one.
TEST_F(RecText, ALongRecordReadsLikeAShortOneAndPlacesItsWarnings) {
  // Each "#1;" folds into the next statement as its delay. The failing last statement leaves its
  // wait trailing, and the marker triple goes in front: 20002 triples in all.
  const int statements = 20000;
  std::string text;
  for (int i = 0; i < statements; ++i) text += "a/b/@x=" + std::to_string(i % 1000) + ";#1;\r\n";
  text += "a/zz/@y=1;\r\n";
  const std::vector<std::int32_t> journal = Compile(text);
  ASSERT_EQ(journal.size(), 3u * (statements + 2)) << Warnings();
  EXPECT_EQ(std::vector<std::int32_t>(journal.begin(), journal.begin() + 3), (std::vector<std::int32_t>{0, 0, kErrorMarkerValue}));
  // Each statement after the first carries the wait before it as its delay.
  const std::int32_t x1 = Id("@x");
  // Statement 777 sits after the marker's three words; it carries the delay 1 and the value 777 %
  // 1000.
  EXPECT_EQ(journal[3 + 3 * 777 + 1], static_cast<std::int32_t>(x1 | 1 << kDelayShift));
  EXPECT_EQ(journal[3 + 3 * 777 + 2], Small(777));
  EXPECT_EQ(journal.back(), 1);  // the last wait
  EXPECT_NE(Warnings().find("(" + std::to_string(statements + 1) + ",3)"), std::string::npos) << Warnings();
  EXPECT_NE(Warnings().find("部品名 zz が見つかりません。"), std::string::npos) << Warnings();
}

// With no parent, any text gives only the marker triple and exactly one message.
TEST_F(RecText, NoParentNoJournal) {
  TObj loose(nullptr, "loose", kKindRecord, 0);
  auto* lone = loose.GetTypeData<TRecObjData>();
  lone->Script = "@x=1;";
  lone->CompileText();
  EXPECT_EQ(lone->Journal, (std::vector<std::int32_t>{0, 0, kErrorMarkerValue}));
  ASSERT_EQ(lone->Messages.size(), 1u);
  EXPECT_NE(lone->Messages[0].first.find("記録対象となる親部品がないため記録や再生が出来ません。"), std::string::npos);
}

TEST_F(RecText, HeaderAndLength) {
  // The PartRefs entry is added by hand so that reference 0 writes as "a".
  data->Journal = {kWaitReference, 0, 1200, 0, static_cast<std::int32_t>(Id("@x") | 40 << kDelayShift), Small(3)};
  data->PartRefs.push_back({"a", a->Ref(), {}});
  data->RecordDate = {2024, 3, 5, 9, 7, 31};
  data->WriteText();
  // The header states the length as (1200 + 40) steps of 10 ms, 12.40 s. The delay is written back
  // as its own "#40;" line before the statement.
  EXPECT_EQ(data->Script,
            "// \r\n// 記録作成 2024/03/05 09:07:31(12.40sec)\r\n// \r\n#1200;\r\n#40;\r\na/@x=3;\r\n");
  EXPECT_EQ(data->RecordSteps, 1240);
  EXPECT_EQ(data->GetRecordLengthMs(), 12400);
}

// A journal holding only a zero wait counts as empty, and writing it replaces the old text with
// "".
TEST_F(RecText, EmptyJournalWritesNothing) {
  data->Script = "old";
  data->Journal = {kWaitReference, 0, 0};
  data->WriteText();
  EXPECT_EQ(data->Script, "");
}

TEST_F(RecText, EntriesOfVanishedPartsAreLeftOut) {
  // Once b is deleted its reference no longer resolves; the writer drops that statement but keeps
  // the wait and a's statement after it.
  Compile("a/b/@x=1;#2;a/@x=2;");
  delete b;
  data->WriteText();
  EXPECT_EQ(data->Script.find("b/"), std::string::npos);
  EXPECT_NE(data->Script.find("#2;\r\na/@x=2;"), std::string::npos) << data->Script;
}

// A compile with errors leaves its marker in front: the length and the
// writer skip it instead of reading it as a change of the first part.
TEST_F(RecText, ErrorMarkerIsSkipped) {
  // The marker triple adds no time, so the length is the 30-step wait alone: 300 ms.
  Compile("a/@x=1;#30;@nosuch=2;");
  ASSERT_TRUE(data->IsErrorMarker(0));
  EXPECT_EQ(data->GetRecordLengthMs(), 300);
  data->WriteText();
  EXPECT_NE(data->Script.find("a/@x=1;\r\n#30;\r\n"), std::string::npos) << data->Script;
  EXPECT_NE(data->Script.find("(0.30sec)"), std::string::npos);
}

TEST_F(RecText, HugeWaitsDoNotOverflow) {
  // Waits beyond the 32-bit range are clamped to 2147483647 and -2147483647. Adding the two
  // positive waits would overflow, so the length stops at the int maximum.
  Compile("#0x1FFFFFFFFFFFFFFFFFFF;#2147483647;#-0x1FFFFFFFFFFFFFFFFFFF;");
  EXPECT_EQ(data->Journal, (std::vector<std::int32_t>{kWaitReference, 0, 2147483647, kWaitReference, 0, 2147483647,
                                                      kWaitReference, 0, -2147483647}));
  EXPECT_EQ(data->GetRecordLengthMs(), std::numeric_limits<int>::max());
}

// Strings and every double come back unchanged after writing and compiling.
TEST_F(RecText, WriteThenCompileGivesTheJournalBack) {
  // Doubles chosen to test the text form: a repeating fraction, the largest, smallest and
  // subnormal magnitudes, more digits than a double holds, and infinity.
  const std::vector<double> doubles = {0.1, 1.0 / 3, -2.5e200, DBL_MAX, -DBL_MIN, std::numeric_limits<double>::denorm_min(),
                                       70000, 123456789.123456789, std::numeric_limits<double>::infinity()};
  std::string text = "@t=\"line\\r\\nbreak \\\"quoted\\\" back\\\\slash\\ttab\";";
  // Each statement gets a placeholder 0, or -0 for a negative double, which the loop below
  // replaces.
  for (double d : doubles) text += "a/b/@x=" + std::string(d < 0 ? "-" : "") + std::to_string(0) + ";";
  data->Script = text;
  data->CompileText();
  // Put the exact doubles in place of the zeros the text gave.
  std::size_t k = 0;
  // Starts at 3 to skip the string statement. Each placeholder gets a Double word pointing at a
  // freshly pushed value, in order.
  for (std::size_t i = 3; i + 2 < data->Journal.size() && k < doubles.size(); i += 3, ++k)
    data->Journal[i + 2] = static_cast<std::int32_t>(ValueWord(TValueKind::Double, static_cast<std::uint32_t>(data->PushValue(doubles[k]))));
  // A positive and a negative wait, which must come back as two separate entries.
  data->Journal.insert(data->Journal.end(), {kWaitReference, 0, 9, kWaitReference, 0, -4});
  // A packed point at both clamp edges, with a delay of 3.
  data->Journal.insert(data->Journal.end(), {0, static_cast<std::int32_t>(Id("@m") | 3 << kDelayShift),
                                             static_cast<std::int32_t>(PackPoint(-16384, 16383))});
  const std::int32_t v = data->AddVarRef(b, "v");
  // A variable statement with a delay of 5, holding the lowest small integer the tests use.
  data->Journal.insert(data->Journal.end(), {v, static_cast<std::int32_t>(kVariableBit | 1 | 5u << kDelayShift), Small(-65535)});
  // Two values pushed one after the other make a single TwoDoubles value.
  const std::int32_t first = data->PushValue(-0.5);
  data->PushValue(1e-300);
  data->Journal.insert(data->Journal.end(), {0, static_cast<std::int32_t>(Id("@x")), static_cast<std::int32_t>(ValueWord(TValueKind::TwoDoubles, static_cast<std::uint32_t>(first)))});

  const std::vector<std::int32_t> journal = data->Journal;
  std::vector<double> values;
  // Records the doubles in journal order. Waits and packed points are skipped, since their value
  // is in the word itself.
  for (std::size_t i = 0; i + 2 < journal.size(); i += 3) {
    const auto word = static_cast<std::uint32_t>(journal[i + 2]);
    if (journal[i] == kWaitReference || word >= kPackedPointWord) continue;
    for (int d = 0; d < DoublesOfKind(KindOfWord(word)); ++d) values.push_back(data->Values[IndexOfWord(word) + d]);
  }
  const std::vector<std::string> strings = data->Strings;
  data->WriteText();
  const std::string written = data->Script;
  data->CompileText();
  EXPECT_EQ(Warnings(), "") << written;
  ASSERT_EQ(data->Journal.size(), journal.size()) << written;
  std::vector<double> again;
  // Code words must match exactly. Value words are compared by kind and by the doubles they read,
  // because the recompile may store values at other indexes.
  for (std::size_t i = 0; i + 2 < journal.size(); i += 3) {
    EXPECT_EQ(data->Journal[i + 1], journal[i + 1]) << i;
    const auto word = static_cast<std::uint32_t>(data->Journal[i + 2]);
    if (data->Journal[i] == kWaitReference || word >= kPackedPointWord) {
      EXPECT_EQ(data->Journal[i + 2], journal[i + 2]);
      continue;
    }
    EXPECT_EQ(KindOfWord(word), KindOfWord(static_cast<std::uint32_t>(journal[i + 2]))) << written;
    for (int d = 0; d < DoublesOfKind(KindOfWord(word)); ++d) again.push_back(data->Values[IndexOfWord(word) + d]);
  }
  EXPECT_EQ(again, values) << written;
  EXPECT_EQ(data->Strings, strings);
  // The escapes of the source text are decoded in the stored string.
  EXPECT_EQ(strings.at(0), "line\r\nbreak \"quoted\" back\\slash\ttab");
}

// Texts the fuzzer found whose second writing differed from the first.
TEST_F(RecText, WritingTwiceGivesTheSameText) {
  // Negative zeros, alone and in lists, must write the same text the second time as the first.
  for (const char* text : {"@x=-0e0,2;", "@x=-0.0;", "@x=1,-0,3;"}) {
    data->Script = text;
    data->CompileText();
    ASSERT_EQ(Warnings(), "") << text;
    data->WriteText();
    const std::string written = data->Script;
    data->CompileText();
    data->WriteText();
    EXPECT_EQ(data->Script, written) << text;
  }
}

// A datum of one string is written inline; quotes, backslashes and line
// breaks in it are escaped so that it compiles back (as a string value).
TEST_F(RecText, SingleStringDatumIsWrittenInline) {
  struct TCase {
    std::string Datum;
    int Code;
    const char* Line;
    // An empty Back means the written text compiles to a number: "42" is written without quotes
    // and comes back as a SmallInt. The "@d" datum gains a leading space inside its quotes.
    std::string Back;  // the string it compiles back to; "" for a number
  };
  const std::vector<TCase> cases = {
      {"say \"hi\"\r\nnext\\", Id("@t"), "a/@t=\"say \\\"hi\\\"\\r\\nnext\\\\\";", "say \"hi\"\r\nnext\\"},
      {"42", Id("@t"), "a/@t=42;", ""},
      {"title", Id("@d"), "a/@d=\" title\";", " title"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Datum);
    data->ClearJournal();
    auto datum = std::make_unique<TRecArrayData>();
    datum->SetStrings(std::vector<std::string>{c.Datum});
    const std::uint32_t word = data->AddBulk(std::move(datum));
    data->Journal = {data->AddPartRef(a), c.Code, static_cast<std::int32_t>(word)};
    data->WriteText();
    ASSERT_NE(data->Script.find(c.Line), std::string::npos) << data->Script;
    // The bulk entries are dropped before compiling, so the value must come from the inline text.
    data->BulkData.clear();
    data->CompileText();
    ASSERT_EQ(data->Journal.size(), 3u) << Warnings();
    if (c.Back.empty()) {
      EXPECT_EQ(KindOfWord(static_cast<std::uint32_t>(data->Journal[2])), TValueKind::SmallInt);
    } else {
      ASSERT_EQ(data->Strings.size(), 1u);
      EXPECT_EQ(data->Strings[0], c.Back);
    }
  }
}

// A take's copies stand in for the parts a journal recorded: references
// through a take link move to the copy, the others stay.
TEST_F(RecText, ReferencesFollowTakeLinks) {
  Compile("a/b/@x=1;a/@x=2;a/b/v=3;");
  ASSERT_EQ(data->Journal.size(), 9u) << Warnings();
  // The copy, also named "b", sits under the record part, with its variable spelled "V". b's
  // CopyLink points at it.
  TObj* copy = new TObj(rec, "b", kKindText, 0);
  AddOwnVariable(copy, "V");
  b->CopyLink = copy->Ref();
  // References to b, both as a part and through its variable, move to the copy. a has no link and
  // keeps its reference.
  data->RetargetReferences();
  EXPECT_EQ(data->ResolvePartRef(data->Journal[0]), copy);
  EXPECT_EQ(data->ResolvePartRef(data->Journal[3]), a);
  TObj* owner = nullptr;
  EXPECT_NE(data->ResolveVarRef(data->Journal[6], &owner), nullptr);
  EXPECT_EQ(owner, copy);
  data->WriteText();
  // The copy is written as "+/b", the path under the record part, and its variable keeps the
  // copy's spelling "V".
  EXPECT_NE(data->Script.find("+/b/@x=1;\r\na/@x=2;\r\n+/b/V=3;"), std::string::npos) << data->Script;
}

}  // namespace
