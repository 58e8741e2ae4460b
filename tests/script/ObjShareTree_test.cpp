#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/Connector.h"
#include "model/Obj.h"
#include "model/EquationData.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "support/RecordingDesktop.h"
#include "support/ScratchStreams.h"

namespace {

// A board of two pages whose parts carry what the record holds: linked
// connectors, an own variable and a reference to it, an equation, compiled
// statements with a handler whose record comes later, page times and effects,
// compile messages, and a name with "~" that a file reader would replace.
struct TShareBoard {
  TProgF prog;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a;
  TObj* b;
  TObj* c;

  TShareBoard() {
    root->InsertPage(1, "second", -1);
    a = new TObj(root.get(), "a", kKindControl, 0);
    b = new TObj(root.get(), "b", kKindControl, 1);
    c = new TObj(a, "c", kKindControl, 0);
    a->Memo = "メモ";
    a->X = 12.5;
    a->Tag16 = 0xBEEF;
    a->DataLines = {"1,2"};
    for (TObj* part : {a, b}) {
      auto connector = std::make_unique<TConnector>();
      connector->Owner = part;
      connector->Radius = 7;
      connector->UpdateWorldPosition();
      part->Connectors.push_back(std::move(connector));
    }
    a->Connectors[0]->LinkQuiet(b->Connectors[0].get());

    auto equation = std::make_unique<TEquationData>(a);
    equation->Terms = {0, kTermSum};
    equation->Coefficients = {1.0, 2.0, 3.0};
    a->Equations.push_back(std::move(equation));

    // c reads its parent's own variable.
    a->Source = "v = 2.5;";
    prog.CompilePart(a, false);
    c->Source = "n = @@v;";
    prog.CompilePart(c, false);
    root->EventTable.push_back(TEventEntry{CodeNumber(TChangeCode::X), TObjRef(c), 0});
    root->PageTimes = std::vector<std::int32_t>{500};
    a->PageEffects = std::vector<std::uint32_t>{0x1000005};
    root->CompileErrors.push_back(TCompileMessage{"b: 行 1", TObjRef(b)});
    // Set after construction, as a received tree can carry it.
    b->Name = "b~2";
    for (TObj* part : {root.get(), a, b, c}) part->RebuildPageIds();
  }
};

std::vector<std::uint8_t> Written(TObj& root, bool share) {
  TScratchStreams streams;
  TVFile& out = streams.New();
  out.WriteInt(root.NumberObjects(0));
  if (share)
    root.WriteShareTree(out);
  else
    root.WriteTree(out);
  return TScratchStreams::Bytes(out);
}

// An emptied root as a board that joins has it.
std::unique_ptr<TObj> Receiver() {
  std::unique_ptr<TObj> root = TObj::CreateBlank();
  root->Pages.clear();
  return root;
}

void ExpectDiscarded(const TObj& root) {
  EXPECT_EQ(root.Kind, kKindBlank);
  EXPECT_TRUE(root.Children.empty());
  EXPECT_TRUE(root.Connectors.empty());
  EXPECT_TRUE(root.Variables.empty());
  EXPECT_TRUE(root.Equations.empty());
  EXPECT_TRUE(root.EventTable.empty());
  EXPECT_TRUE(root.Code.empty());
  EXPECT_TRUE(root.CompileErrors.empty());
  EXPECT_FALSE(root.PageTimes.has_value());
  ASSERT_EQ(root.PageCount(), 1);
  EXPECT_EQ(root.Pages[0].States, nullptr);
  EXPECT_EQ(root.PagePos, 0);
}

// Every cut of the message but the sound one fails without a box and leaves
// nothing of the tree.
void ExpectEveryCutDiscarded(const std::vector<std::uint8_t>& bytes, std::size_t soundCut) {
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    if (cut == soundCut) continue;
    SCOPED_TRACE(cut);
    TScratchStreams streams;
    TVFile& in = streams.New(std::span(bytes.data(), cut));
    std::unique_ptr<TObj> root = Receiver();
    TRecordingDesktop desktop;
    EXPECT_FALSE(root->ReadShareTree(in));
    EXPECT_TRUE(desktop.boxes().empty());
    ExpectDiscarded(*root);
  }
}

TEST(ObjShareTree, SharedTreeIsTheSavedTreeByteForByte) {
  TShareBoard board;
  const std::vector<std::uint8_t> saved = Written(*board.root, false);
  EXPECT_EQ(Written(*board.root, true), saved);
}

TEST(ObjShareTree, ReceivedTreeKeepsItsNamesAndReadsToTheLastByte) {
  TShareBoard board;
  const std::vector<std::uint8_t> bytes = Written(*board.root, true);
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  std::unique_ptr<TObj> root = Receiver();
  TRecordingDesktop desktop;
  ASSERT_TRUE(root->ReadShareTree(in));
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(in.Position, in.Size());
  // Paths name the streams the board asks for next: "b~2" stays as sent.
  ASSERT_NE(root->FindDescendant("b~2"), nullptr);
  TObj* c = root->FindDescendant("a/c");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(root->EventTable.size(), 1u);
  EXPECT_EQ(root->EventTable[0].Handler.Get(), c);
  EXPECT_EQ(c->Code, board.c->Code);
  const TValData* v = root->FindDescendant("a")->Variables.at(0).Value.get();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(std::any_of(c->Variables.begin(), c->Variables.end(),
                          [v](const TVariableEntry& entry) { return entry.ForeignValue == v; }));
  // Everything came back: the tree writes the same bytes again.
  EXPECT_EQ(Written(*root, true), bytes);
}

TEST(ObjShareTree, ObjectCountOfZeroStillReads) {
  TShareBoard board;
  std::vector<std::uint8_t> bytes = Written(*board.root, true);
  for (int i = 0; i < 4; ++i) bytes[i] = 0;
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  std::unique_ptr<TObj> root = Receiver();
  EXPECT_TRUE(root->ReadShareTree(in));
  EXPECT_EQ(root->Children.size(), 2u);
}

// Every cut of the message fails without a box and leaves nothing of the
// tree: no part, list or stored code of a damaged message can stay loaded.
TEST(ObjShareTree, DamagedTreeFailsSilentlyAndIsDiscarded) {
  TShareBoard board;
  const std::vector<std::uint8_t> bytes = Written(*board.root, true);
  // Cut right before the compile messages the tree is that of a part below a
  // root, which is sound.
  ExpectEveryCutDiscarded(bytes, bytes.size() - (4 + 4 + std::string("b: 行 1").size() + 4));
}

TEST(ObjShareTree, MessageConditionsFailWithoutABox) {
  struct TCase {
    const char* what;
    void (*tamper)(TShareBoard&);
  };
  const TCase cases[] = {
      {"root without a name", [](TShareBoard& b) { b.root->Name.clear(); }},
      {"scratch name", [](TShareBoard& b) { b.a->Name = "*a"; }},
      {"page position at the page count", [](TShareBoard& b) { b.a->PagePos = 1; }},
      {"handler numbered as a variable", [](TShareBoard& b) { b.c->ObjectNumber = b.a->Variables[0].Value->Number; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TShareBoard board;
    TScratchStreams streams;
    TVFile& out = streams.New();
    out.WriteInt(board.root->NumberObjects(0));
    c.tamper(board);
    board.root->WriteShareTree(out);
    out.Seek(0);
    std::unique_ptr<TObj> root = Receiver();
    TRecordingDesktop desktop;
    EXPECT_FALSE(root->ReadShareTree(out));
    EXPECT_TRUE(desktop.boxes().empty());
    ExpectDiscarded(*root);
  }
}

// The board reads its child's variable, whose record comes after the
// reference: a cut anywhere in that record frees the variable with the
// child's half-read list, and the reference must be cleared, never followed.
TEST(ObjShareTree, AReferenceToAVariableWhoseRecordFailsIsDroppedUnfollowed) {
  TProgF prog;
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* child = new TObj(board.get(), "a", kKindControl, 0);
  child->Source = "v = 2.5;";
  prog.CompilePart(child, false);
  board->Source = "n = a@v;";
  prog.CompilePart(board.get(), false);
  const TValData* v = child->Variables.at(0).Value.get();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(std::any_of(board->Variables.begin(), board->Variables.end(),
                          [v](const TVariableEntry& entry) { return entry.ForeignValue == v; }));
  const std::vector<std::uint8_t> bytes = Written(*board, true);
  {
    TScratchStreams streams;
    TVFile& in = streams.New(bytes);
    std::unique_ptr<TObj> root = Receiver();
    ASSERT_TRUE(root->ReadShareTree(in));
    const TValData* read = root->FindDescendant("a")->Variables.at(0).Value.get();
    EXPECT_TRUE(std::any_of(root->Variables.begin(), root->Variables.end(), [&](const TVariableEntry& entry) {
      return entry.ForeignValue == read && entry.Referenced == root->FindDescendant("a");
    }));
  }
  // Without its empty list of compile messages the tree is a sound one.
  ExpectEveryCutDiscarded(bytes, bytes.size() - 4);
}

// Received statements are data until they validate.
TEST(ObjShareTree, ReceivedCodeThatDoesNotValidateIsCompiledAgain) {
  TShareBoard board;
  const std::vector<std::int32_t> compiled = board.c->Code;
  ASSERT_GT(compiled.size(), 2u);
  board.c->Code[2] = 9999;  // no such opcode
  const std::vector<std::uint8_t> bytes = Written(*board.root, true);
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  std::unique_ptr<TObj> root = Receiver();
  ASSERT_TRUE(root->ReadShareTree(in));
  EXPECT_EQ(root->FindDescendant("a/c")->Code, compiled);
}

TEST(ObjShareTree, DataStreamsOfShownPartsComeFirst) {
  TShareBoard board;
  TObj* root = board.root.get();
  TObj* image = new TObj(root, "img", kKindImage, 0);
  image->InsertPage(1, "", -1);
  image->InsertPage(2, "", -1);
  image->CurPage = 1;
  image->RunFlags = 0x10;
  TObj* hiddenImage = new TObj(root, "himg", kKindImage, 0);
  hiddenImage->InsertPage(1, "", -1);
  TObj* text = new TObj(root, "text", kKindText, 0);
  text->RunFlags = 0x10;
  TObj* pen = new TObj(text, "pen", kKindPen, 0);
  pen->RunFlags = 0x50;
  new TObj(text, "shape", kKindShape, 0);
  board.a->RunFlags = 0x10;

  std::vector<std::string> first, rest;
  root->ListDataStreams(first, rest);
  // The root and c are hidden control parts; b~2 is hidden too.
  EXPECT_EQ(first, (std::vector<std::string>{"board/a!0", "board/a!1", "board/img!1", "board/text!0", "board/text!1",
                                             "board/text/pen!0"}));
  EXPECT_EQ(rest, (std::vector<std::string>{"board!0", "board!1", "board/a/c!0", "board/a/c!1", "board/b~2!0",
                                            "board/b~2!1", "board/himg!0", "board/himg!1", "board/img!0", "board/img!2",
                                            "board/text/shape!0"}));
}

}  // namespace
