// Sharing command lines: the sender writes one journal entry as a line, the
// receiver reads it into its receive journal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"
#include "platform/LittleEndian.h"
#include "script/Prog.h"
#include "script/Vocabulary.h"

namespace {

// Builds the journal value word for a small integer: the number is offset by 65536 before it is
// packed with the SmallInt kind, so Small(5) packs 65541 and Small(-4) packs 65532.
std::int32_t Small(int n) { return static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(n + 65536))); }

// Gives the part an own real variable: the key joins the own relation, shifted into its field,
// with the real type, and the value holder belongs to the part.
void AddOwnVariable(TObj* part, const std::string& name) {
  TVariableEntry entry;
  entry.Name = name;
  entry.Key = (static_cast<std::uint32_t>(kRelationOwn) << kKeyRelationShift) | kValueReal;
  entry.Value = std::make_unique<TValData>(part);
  entry.Value->Type = kValueReal;
  part->Variables.push_back(std::move(entry));
}

// Two boards: the sender's with its send record part, the receiver's (shown
// in the main window) with its receive record part. On both, part "a" holds
// "b"; the receiver's "a" has the page of id 12 at index 3.
class ShareCommand : public testing::Test {
 protected:
  // Both boards get the same path a/b with a variable "x" on each b, so a line written from the
  // sender's journal names parts that the receiver can find.
  ShareCommand() {
    TObj* a = new TObj(&sender, "a", kKindControl, 0);
    b = new TObj(a, "b", kKindText, 0);
    AddOwnVariable(b, "x");
    send = (new TObj(&sender, "send", kKindRecord, 0))->GetTypeData<TRecObjData>();

    ra = new TObj(&receiver, "a", kKindControl, 0);
    while (ra->PageCount() < 3) ra->InsertPage(ra->PageCount(), "", 20 + ra->PageCount());
    ra->InsertPage(3, "", 12);
    rb = new TObj(ra, "b", kKindText, 0);
    AddOwnVariable(rb, "x");
    receive = (new TObj(&receiver, "receive", kKindRecord, 0))->GetTypeData<TRecObjData>();
    shown.Shown = &receiver;
  }

  // Returns the written bytes as text; the returned word, stored in the argument, carries the
  // entry's page id, plus the block bit when a datum is sent ahead of the line.
  std::string Write(std::uint32_t& word) {
    std::vector<std::uint8_t> out;
    word = send->WriteShareCommand(out);
    return std::string(out.begin(), out.end());
  }
  // The line is tokenized against the receive part first; the parser gets both the tokens and
  // their positions in the line, and the optional carrier supplies the page id and any datum sent
  // with the line.
  void Parse(const std::string& line, TRecArrayData* datum = nullptr) {
    TTokenList tokens;
    std::vector<int> positions;
    compiler.Tokenize(receive->Part, tokens, &positions, line);
    receive->ParseShareCommand(line, tokens, positions, datum);
  }
  // Joins the receive part's messages one per line, so a failing check can print them.
  std::string Warnings() const {
    std::string all;
    for (const auto& [line, value] : receive->Messages) all += line + "\n";
    return all;
  }

  TProgF compiler;
  TRecordingBoardHost shown;
  TObj sender{nullptr, "sender", kKindControl, 0};
  TObj receiver{nullptr, "receiver", kKindControl, 0};
  TObj* b;
  TObj* ra;
  TObj* rb;
  TRecObjData* send;
  TRecObjData* receive;
};

TEST_F(ShareCommand, AttributeLineCarriesThePageId) {
  ASSERT_EQ(ra->FindPageById(12), 3);
  // One attribute entry: code 112 on the page of id 12, value 5.
  send->Journal = {send->AddPartRef(b), static_cast<std::int32_t>(CodeWord(112, 12)), Small(5)};
  std::uint32_t word = 0;
  const std::string line = Write(word);
  EXPECT_EQ(line, "a/b/@x1=5;");
  EXPECT_EQ(word, 12u);

  TRecArrayData carrier;
  carrier.PageId = 12;
  Parse(line, &carrier);
  ASSERT_EQ(receive->Journal.size(), 3u) << Warnings();
  EXPECT_EQ(receive->ResolvePartRef(receive->Journal[0]), rb);
  // 0x0370 is code 112 with the receiver's page index 3 in the second byte: the page id 12 from
  // the carrier is turned into that board's index.
  EXPECT_EQ(receive->Journal[1], 0x0370);
  EXPECT_EQ(receive->Journal[2], Small(5));
}

TEST_F(ShareCommand, MissingChildWarnsAndDropsTheLine) {
  delete rb;
  TRecArrayData carrier;
  carrier.PageId = 12;
  // Neither statement adds an entry, and the missing child b is named in the warning.
  Parse("a/@x=1;a/b/@x1=5;", &carrier);
  EXPECT_TRUE(receive->Journal.empty());
  EXPECT_NE(Warnings().find("部品名 b が見つかりません。"), std::string::npos) << Warnings();
}

TEST_F(ShareCommand, PageIdsDecideWhatApplies) {
  struct TCase {
    const char* Line;
    std::int32_t PageId;
    std::vector<std::int32_t> Codes;  // the codes of the entries made
  };
  // An attribute line with no page id, or with an id the receiver lacks, makes no entry;
  // SendResize and the root's own variable still apply, with kNoPageIndex in place of a page
  // index.
  const std::vector<TCase> cases = {
      {"a/b/@x1=5;", kNoPageId, {}},
      {"a/b/@x1=5;", 99, {}},
      {"a/b/@SendResize=1,2,3,4;", kNoPageId, {63 | kNoPageIndex << 8}},
      {"a/@AnimEffectData=7;", 12, {97 | 3 << 8}},
      {"@x=7;", kNoPageId, {2 | kNoPageIndex << 8}},  // the board root has no parent
      {"a/b/nosuch=7;", 12, {}},
      {"a/b/@x1=5", 12, {112 | 3 << 8}},  // no ";" at the end of the line
      {"a/b/@x1 5;", 12, {}},  // no "=": dropped
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TRecArrayData carrier;
    carrier.PageId = c.PageId;
    Parse(c.Line, &carrier);
    std::vector<std::int32_t> codes;
    // Every entry takes three words, and its code is the second of them.
    for (std::size_t i = 1; i < receive->Journal.size(); i += 3) codes.push_back(receive->Journal[i]);
    EXPECT_EQ(codes, c.Codes);
  }
}

TEST_F(ShareCommand, VariableValues) {
  // Three numbers make one ThreeDoubles word whose index points into the receive part's Values
  // array.
  Parse("a/b/x=1,-2,3;");
  ASSERT_EQ(receive->Journal.size(), 3u) << Warnings();
  EXPECT_EQ(static_cast<std::uint32_t>(receive->Journal[1]), kVariableBit);
  const auto word = static_cast<std::uint32_t>(receive->Journal[2]);
  ASSERT_EQ(KindOfWord(word), TValueKind::ThreeDoubles);
  EXPECT_EQ(std::vector<double>(receive->Values.begin() + IndexOfWord(word), receive->Values.begin() + IndexOfWord(word) + 3),
            (std::vector<double>{1, -2, 3}));
  // "#=" marks the delayed store with bit 1 of the code, and the text value goes into the Strings
  // table.
  Parse("a/b/x#=\"t\";");
  ASSERT_EQ(receive->Journal.size(), 3u);
  EXPECT_EQ(static_cast<std::uint32_t>(receive->Journal[1]), kVariableBit | 1);
  EXPECT_EQ(receive->Strings, std::vector<std::string>{"t"});
  // A point is two doubles in a line, never packed.
  Parse("@m=3,4;");
  EXPECT_EQ(KindOfWord(static_cast<std::uint32_t>(receive->Journal.at(2))), TValueKind::TwoDoubles);
}

TEST_F(ShareCommand, VariableLineHasNoPageId) {
  // Code bit 1 makes the writer use "#=", and a variable entry reports kNoPageId rather than a
  // page.
  send->Journal = {send->AddVarRef(b, "x"), static_cast<std::int32_t>(kVariableBit | 1), Small(-4)};
  std::uint32_t word = 0;
  EXPECT_EQ(Write(word), "a/b/x#=-4;");
  EXPECT_EQ(word, static_cast<std::uint32_t>(kNoPageId));
}

TEST_F(ShareCommand, CapturedVariableChangeSetsThePeersVariable) {
  TValData& x = *TRecObjData::FindOwnVariable(b, "x");
  TValData& peerX = *TRecObjData::FindOwnVariable(rb, "x");
  struct TCase {
    const char* Name;
    std::vector<double> Values;
    const char* Line;  // after the datum's block, when there is one
  };
  const std::vector<TCase> cases = {
      {"one number", {7}, "a/b/x=7;"},
      {"a fraction", {-2.5}, "a/b/x=-2.5;"},
      {"an array", {1, 2.5, 3}, "a/b/x=D0;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both sides get the same one-dimensional shape, so the applied values fit the peer's array.
    for (TValData* v : {&x, &peerX}) {
      v->Count = static_cast<std::int32_t>(c.Values.size());
      v->DimCount = 1;
      v->Dims = {v->Count, 0, 0, 0};
      v->Values.Reals.assign(c.Values.size(), 0.0);
    }
    x.Values.Reals = c.Values;
    send->ClearJournal();
    send->CaptureForShare(x, TVariableEntryCode::Whole);
    std::vector<std::uint8_t> out;
    const std::uint32_t word = send->WriteShareCommand(out);
    TRecArrayData carrier;
    std::size_t at = 0;
    // With the block bit set, the first four bytes, read little-endian, give the offset where the
    // line starts; the datum's block lies between byte 4 and that offset.
    if (word & kShareBlockBit) {
      ASSERT_GE(out.size(), 4u);
      at = GetLe32(out.data());
      ASSERT_LE(at, out.size());
      ASSERT_TRUE(carrier.LoadFromBlock({out.data() + 4, at - 4}));
    }
    EXPECT_EQ(word & ~kShareBlockBit, static_cast<std::uint32_t>(kNoPageId));
    const std::string line(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
    EXPECT_EQ(line, c.Line);

    Parse(line, word & kShareBlockBit ? &carrier : nullptr);
    ASSERT_EQ(receive->Journal.size(), 3u) << Warnings();
    // The datum that came with the line is the journal's datum 0 while it applies.
    if (word & kShareBlockBit) receive->BulkData.push_back(std::make_unique<TRecArrayData>(carrier));
    // Moving the read index back to 0 makes ApplyStep apply the single parsed entry to the peer's
    // x.
    receive->Counter(TRecObjData::kReadIndex) = 0;
    receive->ApplyStep(true);
    EXPECT_EQ(peerX.Values.Reals, c.Values);
  }
}

TEST_F(ShareCommand, DatumTravelsInTheBlock) {
  auto datum = std::make_unique<TRecArrayData>();
  datum->SetStrings(std::vector<std::string>{"one"});
  std::vector<std::uint8_t> block;
  datum->WriteBlock(block);
  // An empty datum first, so the string datum gets index 1 and the line names it D1.
  send->AddBulk(std::make_unique<TRecArrayData>());
  const std::uint32_t value = send->AddBulk(std::move(datum));
  send->Journal = {send->AddPartRef(b), static_cast<std::int32_t>(CodeWord(14, 12)), static_cast<std::int32_t>(value)};
  std::vector<std::uint8_t> out;
  const std::uint32_t word = send->WriteShareCommand(out);
  EXPECT_EQ(word, kShareBlockBit | 12);
  ASSERT_GT(out.size(), block.size());
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(block.size())), block);
  EXPECT_EQ(std::string(out.begin() + static_cast<std::ptrdiff_t>(block.size()), out.end()), "a/b/@d=D1;");

  // Any "D" index names the datum that came with the line.
  TRecArrayData carrier;
  carrier.PageId = 12;
  Parse("a/b/@d=D1;", &carrier);
  ASSERT_EQ(receive->Journal.size(), 3u) << Warnings();
  // On the receiving side the word refers to bulk datum 0, the one carried with the line, not to
  // index 1.
  EXPECT_EQ(static_cast<std::uint32_t>(receive->Journal[2]), ValueWord(TValueKind::Bulk, 0));
  // Without a carrier, D0 refers to nothing, so the line is dropped with a warning.
  Parse("a/b/@d=D0;");
  EXPECT_TRUE(receive->Journal.empty());
  EXPECT_NE(Warnings().find("ﾃﾞｰﾀ D0 が記録ﾃﾞｰﾀにありません。"), std::string::npos) << Warnings();
}

TEST_F(ShareCommand, NothingToWrite) {
  // Each case expects empty output and a word reset to 0: an empty journal, a journal that begins
  // with a wait entry, and an entry whose part has been deleted.
  std::uint32_t word = 1;
  EXPECT_EQ(Write(word), "");
  EXPECT_EQ(word, 0u);
  send->Journal = {kWaitReference, 0, 5, send->AddPartRef(b), 2, Small(1)};
  EXPECT_EQ(Write(word), "");
  EXPECT_EQ(word, 0u);
  send->Journal = {send->AddPartRef(b), 2, Small(1)};
  delete b;
  EXPECT_EQ(Write(word), "");
  EXPECT_EQ(word, 0u);
}

}  // namespace
