#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjectTable.h"
#include "model/PartConnector.h"
#include "model/SameParts.h"
#include "model/EquationData.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "support/RecordingDesktop.h"
#include "support/ScratchStreams.h"

namespace {

TValData* AddOwnVariable(TObj* part, const std::string& name, double value) {
  TVariableEntry entry;
  entry.Name = name;
  entry.Text = name;
  entry.Key = (1u << 20) | kValueReal;
  entry.Value = std::make_unique<TValData>(part);
  entry.Value->Type = kValueReal;
  entry.Value->Values.Reals = {value};
  entry.Value->PendingValues.Reals = {0.0};
  part->Variables.push_back(std::move(entry));
  return part->Variables.back().Value.get();
}

// A board of three pages: parts with states on two pages, connectors linked
// across parts, own variables and references to another part's variable and
// to a part, an equation, compiled statements, an event table whose handler
// comes later in the stream, page times and effects, and compile messages.
struct TBoard {
  TProgF prog;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a;
  TObj* b;
  TObj* c;

  // The tree in a new stream after an object count of 10, read from its start.
  TVFile& Written(TScratchStreams& streams) const {
    TVFile& out = streams.New();
    out.WriteInt(10);
    root->WriteTree(out);
    out.Seek(0);
    return out;
  }

  TBoard() {
    root->InsertPage(1, "second", -1);
    root->InsertPage(2, "third", -1);
    a = new TObj(root.get(), "a", kKindControl, 0);
    b = new TObj(root.get(), "b", kKindControl, 0);
    c = new TObj(a, "c", kKindControl, 0);
    a->InsertPage(1, "a2", -1);
    a->X = 12.5;
    a->Y = -3.25;
    a->Angle = 0.5;
    a->ScaleX = -2;
    a->Alpha = 128;
    a->Lock = 1;
    a->Clip = 1;
    a->Tag16 = 0xBEEF;
    a->KindOption = 0x1234;
    a->Memo = "メモ";
    a->Text = "テキスト";
    a->DataLines = {"1,2", "3,4"};
    a->DispAnim = 1;
    a->AnimMinWait = 300;
    a->JumpPage = -2;
    a->MoveTargetPos = 1.5;
    a->PagePos = 0.25;
    // a on page 1 of the root, b not.
    auto state = std::make_unique<TObjPageState>();
    state->Child = a;
    state->X = 40;
    state->Alpha = 77;
    state->TargetPage = 1;
    state->PagePos = 1;
    root->Pages[1].States = std::make_unique<TStateList>();
    root->Pages[1].States->push_back(std::move(state));

    TConnector* ca = AddConnector(a, 1, 2, kConnectorJoinFixed, 7);
    AddConnector(a, 3, 4, kConnectorDeform, 7);
    TConnector* cb = AddConnector(b, 5, 6, kConnectorJoinAuto, 7);
    ca->LinkQuiet(cb);

    TValData* v = AddOwnVariable(a, "v", 2.5);
    AddOwnVariable(b, "w", -1);
    TVariableEntry foreign;
    foreign.Name = "a@v";
    foreign.Text = "a@v";
    foreign.Key = (5u << 20) | kValueReal;
    foreign.ForeignValue = v;
    foreign.Referenced = a;  // the part that owns the variable, as the compiler binds it
    b->Variables.push_back(std::move(foreign));
    TVariableEntry partRef;
    partRef.Name = "c@x";
    partRef.Text = "c@x";
    partRef.Key = (3u << 20) | (2u << 8);
    partRef.Referenced = c;
    b->Variables.push_back(std::move(partRef));

    auto equation = std::make_unique<TEquationData>(a);
    equation->Terms = {0, kTermSum};
    equation->Coefficients = {1.0, 2.0, 3.0};
    a->Equations.push_back(std::move(equation));

    c->Source = "n = 3;";
    prog.CompilePart(c, false);
    // The root's table is written before any child record.
    root->EventTable.push_back(TEventEntry{CodeNumber(TChangeCode::X), TObjRef(c), 0});

    root->PageTimes = std::vector<std::int32_t>{500, 700};
    a->PageEffects = std::vector<std::uint32_t>{0x1000005, 7};
    root->CompileErrors.push_back(TCompileMessage{"b: 行 1", TObjRef(b)});
    // Entries carry their page ids as a read leaves them.
    for (TObj* part : {root.get(), a, b, c}) part->RebuildPageIds();
  }
};

std::vector<std::uint8_t> WriteBoard(TObj& root) {
  TScratchStreams streams;
  TVFile& out = streams.New();
  out.WriteInt(root.NumberObjects(0));
  root.WriteTree(out);
  return TScratchStreams::Bytes(out);
}

const TObj* Named(const TObj& root, const std::string& path) { return root.FindDescendant(path); }

// The record reader alone, without the validation of stored code that
// follows a whole read.
std::unique_ptr<TObj> ReadRecords(TVFile& in) {
  std::int32_t count = 0;
  in.ReadInt(count);
  std::unique_ptr<TObj> read = TObj::CreateBlank();
  TObjectTable table(read.get(), count, in.Size());
  EXPECT_TRUE(read->ReadTree(in, table));
  return read;
}

TEST(ObjTree, WrittenBoardReadsBackEqualAndToItsLastByte) {
  TBoard board;
  const std::vector<std::uint8_t> bytes = WriteBoard(*board.root);
  EXPECT_EQ(board.root->ObjectNumber, 0);

  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  TRecordingDesktop desktop;
  std::unique_ptr<TObj> read = ReadRecords(in);
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(in.Position, in.Size());

  ExpectSamePart(*board.root, *read);
  // Page times come back padded to the page count.
  EXPECT_EQ(read->PageTimes, (std::vector<std::int32_t>{500, 700, 1000}));
  EXPECT_FALSE(Named(*read, "b")->PageTimes.has_value());
  ASSERT_EQ(read->CompileErrors.size(), 1u);
  EXPECT_EQ(read->CompileErrors[0].Line, "b: 行 1");
  EXPECT_EQ(read->CompileErrors[0].Part.Get(), Named(*read, "b"));
  // The reference to a's variable is a's own variable object.
  EXPECT_EQ(Named(*read, "b")->Variables[1].ForeignValue, Named(*read, "a")->Variables[0].Value.get());

  // Everything the record holds comes back: writing again gives the same bytes.
  EXPECT_EQ(WriteBoard(*read), bytes);
}

TEST(ObjTree, WholeStreamReadsToItsLastByteAndResolvesALaterHandler) {
  TBoard board;
  const std::vector<std::uint8_t> bytes = WriteBoard(*board.root);
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  std::unique_ptr<TObj> read = TObj::CreateBlank();
  TRecordingDesktop desktop;
  ASSERT_TRUE(read->ReadWholeTree(in));
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(in.Position, in.Size());
  // The handler's record came after the table that names it; its stored
  // statement validates and is kept.
  ASSERT_EQ(read->EventTable.size(), 1u);
  EXPECT_EQ(read->EventTable[0].Handler.Get(), Named(*read, "a/c"));
  EXPECT_EQ(Named(*read, "a/c")->Code, board.c->Code);
}

// A reference to a variable whose record never comes is cleared, not left
// pointing at a variable freed with the table.
TEST(ObjTree, ReferenceToAVariableNeverReadIsCleared) {
  TBoard board;
  board.root->NumberObjects(0);
  board.a->Variables[0].Value->Number = 200;  // b's reference names 200 too
  board.a->Variables[0].Key = (1u << 20) | (3u << 8);  // now a part reference
  board.a->Variables[0].Referenced = board.b;
  TScratchStreams streams;
  TVFile& out = board.Written(streams);
  std::unique_ptr<TObj> read = TObj::CreateBlank();
  {
    std::int32_t count = 0;
    out.ReadInt(count);
    TObjectTable table(read.get(), count, out.Size());
    ASSERT_TRUE(read->ReadTree(out, table));
    EXPECT_NE(Named(*read, "b")->Variables[1].ForeignValue, nullptr);
  }
  EXPECT_EQ(Named(*read, "b")->Variables[1].ForeignValue, nullptr);
}

TEST(ObjTree, NumbersPartThenConnectorsThenOwnVariablesThenChildren) {
  TBoard board;
  const int n = board.root->NumberObjects(0);
  // root 0; a 1, its connectors 2 and 3, its variable 4; c 5 with its
  // compiled variable 6; b 7, its connector 8, its variable 9.
  EXPECT_EQ(board.a->ObjectNumber, 1);
  EXPECT_EQ(board.a->Connectors[1]->Number, 3);
  EXPECT_EQ(board.a->Variables[0].Value->Number, 4);
  EXPECT_EQ(board.c->ObjectNumber, 5);
  EXPECT_EQ(board.b->ObjectNumber, 7);
  EXPECT_EQ(board.b->Variables[0].Value->Number, 9);
  EXPECT_EQ(n, 10);
}

TEST(ObjTree, WritingZeroesNaNPositionsAndMarksTheSettingsBlock) {
  TBoard board;
  board.a->PagePos = std::nan("");
  (*board.root->Pages[1].States)[0]->PagePos = std::nan("");
  board.b->MouseFlags = 4;
  WriteBoard(*board.root);
  EXPECT_EQ(board.a->PagePos, 0);
  EXPECT_EQ((*board.root->Pages[1].States)[0]->PagePos, 0);
  EXPECT_EQ(board.b->MouseFlags, 0xC4);
}

// Every prefix of a small board's stream is damaged: none may crash or leak,
// and each must name the file in the error box.
TEST(ObjTree, EveryCutOfTheStreamFailsWithTheMessage) {
  TBoard board;
  const std::vector<std::uint8_t> bytes = WriteBoard(*board.root);
  // Cut right before the compile messages, the stream is that of a tree
  // written from a part below the root, which has none.
  const std::size_t listStart = bytes.size() - (4 + 4 + std::string("b: 行 1").size() + 4);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    TScratchStreams streams;
    TVFile& in = streams.New(std::span(bytes.data(), cut));
    std::unique_ptr<TObj> read = TObj::CreateBlank();
    TRecordingDesktop desktop;
    if (cut == listStart) {
      EXPECT_TRUE(read->ReadWholeTree(in));
      EXPECT_TRUE(read->CompileErrors.empty());
      EXPECT_TRUE(desktop.boxes().empty());
      continue;
    }
    EXPECT_FALSE(read->ReadWholeTree(in));
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text.rfind("部品が正しく読み込めません。", 0), 0u);
  }
}

// Any byte of the stream changed: the read succeeds or fails with one box,
// never more, and never touches memory it should not.
TEST(ObjTree, ChangedBytesNeverCrash) {
  TBoard board;
  const std::vector<std::uint8_t> bytes = WriteBoard(*board.root);
  for (std::uint8_t value : {std::uint8_t{0xFF}, std::uint8_t{0x7F}, std::uint8_t{0x01}}) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::vector<std::uint8_t> changed = bytes;
      changed[at] = value;
      TScratchStreams streams;
      TVFile& in = streams.New(changed);
      std::unique_ptr<TObj> read = TObj::CreateBlank();
      TRecordingDesktop desktop;
      const bool ok = read->ReadWholeTree(in);
      EXPECT_EQ(desktop.boxes().size(), ok ? 0u : 1u) << at;
    }
  }
}

// Object numbers that break the table's rules, made by renumbering a sound
// tree before it is written.
TEST(ObjTree, NumbersThatBreakTheTableFailWithTheMessage) {
  struct TCase {
    const char* what;
    void (*tamper)(TBoard&);
    const char* message;
  };
  const TCase cases[] = {
      {"child numbered as the root", [](TBoard& b) { b.b->ObjectNumber = 0; }, "部品が正しく読み込めません。\r\"\""},
      {"two children share a number", [](TBoard& b) { b.b->ObjectNumber = b.a->ObjectNumber; },
       "部品が正しく読み込めません。\r\"\""},
      {"connector numbered as a part", [](TBoard& b) { b.b->Connectors[0]->Number = b.c->ObjectNumber; },
       "部品が正しく読み込めません。\r\"\""},
      {"variable numbered as a connector",
       [](TBoard& b) { b.b->Variables[0].Value->Number = b.a->Connectors[0]->Number; },
       "部品が正しく読み込めません。\r\"\""},
      {"handler numbered as a variable",
       [](TBoard& b) { b.c->ObjectNumber = b.a->Variables[0].Value->Number; }, "部品が正しく読み込めません。\r\"\""},
      {"number beyond what the stream can hold", [](TBoard& b) { b.c->ObjectNumber = 0x0FFFFFFF; },
       "部品が正しく読み込めません。\r\"\""},
      {"page position at the page count", [](TBoard& b) { b.a->PagePos = 2; }, "部品が正しく読み込めません。#3\r\"\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TBoard board;
    board.root->NumberObjects(0);
    c.tamper(board);
    TScratchStreams streams;
    TVFile& out = board.Written(streams);
    std::unique_ptr<TObj> read = TObj::CreateBlank();
    TRecordingDesktop desktop;
    EXPECT_FALSE(read->ReadWholeTree(out));
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text, c.message);
  }
}

TEST(ObjTree, NameMessagesAndHugeObjectCount) {
  TBoard board;
  std::vector<std::uint8_t> bytes = WriteBoard(*board.root);
  // An object count far above the stream's size reads the same tree.
  bytes[0] = 0xFF;
  bytes[1] = 0xFF;
  bytes[2] = 0xFF;
  bytes[3] = 0x0F;
  {
    TScratchStreams streams;
    TVFile& in = streams.New(bytes);
    std::unique_ptr<TObj> read = TObj::CreateBlank();
    EXPECT_TRUE(read->ReadWholeTree(in));
  }
  // A root named "*x" is refused with message #1.
  board.root->Name = "*x";
  bytes = WriteBoard(*board.root);
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  std::unique_ptr<TObj> read = TObj::CreateBlank();
  TRecordingDesktop desktop;
  EXPECT_FALSE(read->ReadWholeTree(in));
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "部品が正しく読み込めません。#1 \r\"\"");
}

// Stored statements that do not validate are compiled again from the source
// before anything can run them.
TEST(ObjTree, StoredCodeThatDoesNotValidateIsCompiledAgain) {
  TBoard board;
  const std::vector<std::int32_t> compiled = board.c->Code;
  ASSERT_FALSE(compiled.empty());
  board.c->Code[2] = 9999;  // no such opcode
  const std::vector<std::uint8_t> bytes = WriteBoard(*board.root);
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  std::unique_ptr<TObj> read = TObj::CreateBlank();
  ASSERT_TRUE(read->ReadWholeTree(in));
  EXPECT_EQ(Named(*read, "a/c")->Code, compiled);
}

}  // namespace
