#pragma once

// A board that holds everything the savers write, and the fixture of the save
// tests: a desktop that watches the writers' progress, the file service and a
// temporary folder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Effect.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "model/Connector.h"
#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/PartConnector.h"
#include "model/SameParts.h"
#include "model/ValData.h"
#include "script/Prog.h"
#include "storage/ContainerFixture.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/MemoryStream.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

// In a namespace of their own: the helpers are named as those of other test
// files of the same program.
namespace saving {

// The values of a part's own variable, which the compile made.
inline TValues& OwnVariable(TObj* part, const std::string& name) {
  for (TVariableEntry& entry : part->Variables)
    if (entry.Name == name && entry.Value) return entry.Value->Values;
  ADD_FAILURE() << "no variable " << name;
  static TValues none;
  return none;
}

// Moves a part and its connectors, as the board engine does.
inline void MoveTo(TObj* part, double x, double y) {
  part->SetX(x);
  part->SetY(y);
  for (const auto& connector : part->Connectors) connector->UpdateWorldPosition();
}

inline void PlaceOn(TObj* child, int page, double x) {
  auto& list = child->Parent->Pages[static_cast<std::size_t>(page)].States;
  if (!list) list = std::make_unique<TStateList>();
  auto state = std::make_unique<TObjPageState>();
  state->Child = child;
  state->X = x;
  state->Alpha = 90;
  state->TargetPage = 1;
  list->push_back(std::move(state));
}

// The raw stream of a w x h picture, its left half one colour and its right
// half another.
inline TBytes RawPicture(int w, int h, std::uint32_t left, std::uint32_t right) {
  TBytes bytes;
  for (int i = 0; i < w * h; ++i) {
    const std::uint32_t colour = i % w < w / 2 ? left : right;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(colour >> shift));
  }
  return bytes;
}

// A drawing layer of w x h whose pixels depend on the seed.
inline std::vector<std::uint8_t> Layer(int w, int h, int seed) {
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(w) * (h + 2), 0);
  for (int i = 0; i < w * h; ++i)
    if ((i + seed) % 7 < 3) layer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xC0 | ((i * seed) & 0x3F));
  return layer;
}

// A board of three pages with everything the tree stores: parts on two
// pages, linked connectors, own variables and references to another part's
// variable and to a part, an equation, compiled statements, an event table
// whose handler is written after the table, page times and page effects; and
// in the container part streams (one full of 0xFF), an effect record and the
// drawing layers of pages 0 and 2.
struct TBoard {
  TProgF Prog;
  std::unique_ptr<TObj> Root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* A;
  TObj* B;
  TObj* C;
  TObj* T;

  TBoard() {
    Root->Width = 640;
    Root->Height = 480;
    Root->InsertPage(1, "second", -1);
    Root->InsertPage(2, "third", -1);
    A = new TObj(Root.get(), "a", kKindImage, 0);
    B = new TObj(Root.get(), "b", kKindControl, 0);
    C = new TObj(A, "c", kKindControl, 0);
    T = new TObj(Root.get(), "テキスト", kKindText, 0);
    A->InsertPage(1, "a2", -1);
    A->X = 12.5;
    A->Y = -3.25;
    A->Angle = 0.5;
    A->ScaleX = -2;
    A->Alpha = 128;
    A->Width = 200;
    A->Height = 100;
    A->Lock = 1;
    A->Tag16 = 0xBEEF;
    A->Memo = "メモ";
    A->Text = "本文";
    A->DataLines = {"1,2", "3,4"};
    A->JumpPage = -2;
    A->DefaultPageTime = 2500;
    // Qualified: the argument would find the part tree tests' PlaceOn too.
    saving::PlaceOn(A, 1, 40);
    saving::PlaceOn(B, 2, -60);

    TConnector* ca = AddConnector(A, 1, 2, kConnectorJoinFixed, 6);
    AddConnector(A, 3, 4, kConnectorDeform, 6);
    ca->LinkQuiet(AddConnector(B, 5, 6, kConnectorJoinAuto, 6));

    // Compiled statements: own variables, a reference to a child's variable
    // and to the part's own attribute, and an equation.
    C->Source = "n = 3;";
    A->Source = "v = c@n + 2.5; 2*x + 3*y = 12;";
    B->Source = "w = -1; s = @y;";
    for (TObj* part : {C, A, B}) Prog.CompilePart(part, false);
    OwnVariable(A, "v").Reals = {2.5};
    OwnVariable(B, "w").Reals = {-7.5};
    // The root's table comes before any child's record in "/".
    Root->EventTable.push_back(TEventEntry{CodeNumber(TChangeCode::X), TObjRef(C), 0});

    Root->PageTimes = std::vector<std::int32_t>{500, 700, 900};
    Root->PageEffects = std::vector<std::uint32_t>{0x1000005, 7, 0x3000000};
    A->PageTimes = std::vector<std::int32_t>{40, 60};
    A->PageEffects = std::vector<std::uint32_t>{0x2000001, 9};
    for (TObj* part : {Root.get(), A, B, C, T}) part->RebuildPageIds();

    TPFile& file = *Root->GetPFile();
    // No picture is reduced for the file (the third settings word asks for
    // no quality step).
    ContainerFormat::PutU32(file.Header.data() + ContainerFormat::kSettings3Field, 0x804D0000u & ~0x10000u);
    // a's frames: raw pictures, the second all 0xFF bytes.
    WriteStream(file, "board/a!0", RawPicture(200, 100, 0xFF2040C0u, 0xFFC04020u));
    WriteStream(file, "board/a!1", RawPicture(200, 100, 0xFFFFFFFFu, 0xFFFFFFFFu));
    A->ReopenStreams();
    std::mt19937 rng(8);
    WriteStream(file, "board/b!9", RandomBytes(rng, 5000));
    TEffect effect;
    effect.ShadowOn = true;
    effect.ShadowDistance = 9;
    effect.ColorTexts[0] = "赤";
    TVFile effectStream(&file, "board/テキスト!3");
    effect.Save(effectStream);
    for (int page : {0, 2}) {
      const std::vector<std::uint8_t> layer = Layer(64, 48, page + 3);
      EncodeDrawData(file, page, 64, 48, layer.data());
    }
  }
};

// The tree bytes a part writes: everything its record stores.
inline TBytes TreeBytes(TObj& root) {
  TPFile scratch("");
  TVFile out(&scratch, "/");
  out.WriteInt(root.NumberObjects(0));
  root.WriteTree(out);
  return ReadStream(scratch, "/");
}

// Paints a part's box in red where the part has type data.
inline void PaintRed(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int opacity) {
  TImg box(rect);
  if (!box.HasPixels()) return;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const double lx = m.ia * (x + 0.5) + m.ib * (y + 0.5) + m.ic;
      const double ly = m.id * (x + 0.5) + m.ie * (y + 0.5) + m.if_;
      if (std::abs(lx) <= part.Width / 2.0 && std::abs(ly) <= part.Height / 2.0)
        box.Pixels[std::int64_t{y - rect.top} * box.Width + (x - rect.left)] = 0xFFFF0000u;
    }
  box.DrawTo(target, rect, opacity);
}

// Runs an action the first time the writers report their progress: while
// the file is being written.
class TWatchingDesktop : public TRecordingDesktop {
 public:
  void ProgressChanged(const TProgressF& form) override {
    TRecordingDesktop::ProgressChanged(form);
    if (WhileWriting && form.LabelText().find("保存ﾃﾞｰﾀ作成中") != std::string::npos) {
      auto action = std::move(WhileWriting);
      WhileWriting = nullptr;
      action();
    }
  }
  // The progress label is shared: it is reset so that the writers' first
  // report is seen as a change.
  void Watch(std::function<void()> action) {
    UpdateProgressNoPump("", 0);
    WhileWriting = std::move(action);
  }
  std::function<void()> WhileWriting;
};

class ObjSave : public TContainerFixture<TWatchingDesktop> {
 protected:
  // The board at path, or in a container image, as the program opens it;
  // none when it did not open.
  static std::unique_ptr<TObj> Opened(std::unique_ptr<TObj> board) {
    if (board->Kind == kKindBlank || !board->GetPFile()) return nullptr;
    return board;
  }
  static std::unique_ptr<TObj> Reopen(const std::string& path) { return Opened(TObj::OpenBoard(path)); }
  static std::unique_ptr<TObj> Reopen(TMemoryStream& image) { return Opened(TObj::OpenFromStream(image)); }

  // What the board's file must hold: its tree and its other streams.
  struct TExpected {
    TBytes Tree;
    TShadow Streams;
  };
  static TExpected Expected(TObj& board) {
    TExpected expected{TreeBytes(board), ReadAllStreams(*board.GetPFile())};
    expected.Streams.erase("/");
    return expected;
  }
  // A board saved natively holds its file; the test lets go of it to open
  // the file again.
  static TExpected LetGo(TObj& board) {
    TExpected expected = Expected(board);
    board.PFile.reset();
    return expected;
  }

  // Written again, the tree read gives the same bytes.
  static void ExpectSameBoard(const TExpected& expected, TObj& read) {
    EXPECT_EQ(ReadStream(*read.GetPFile(), "/"), expected.Tree);
    // The tree reader takes "/" to its last byte.
    TVFile tree(read.GetPFile(), "/");
    std::unique_ptr<TObj> again = TObj::CreateBlank();
    ASSERT_TRUE(again->ReadWholeTree(tree));
    EXPECT_EQ(tree.Position, tree.Size());
    EXPECT_EQ(TreeBytes(read), expected.Tree);
    TShadow streams = ReadAllStreams(*read.GetPFile());
    streams.erase("/");
    EXPECT_EQ(streams, expected.Streams);
    // The handler named before its record was read is the part itself.
    ASSERT_EQ(read.EventTable.size(), 1u);
    EXPECT_EQ(read.EventTable[0].Handler.Get(), read.FindDescendant("a/c"));
  }
  static void ExpectSameBoard(TObj& saved, const TExpected& expected, TObj& read) {
    ExpectSamePart(saved, read);
    ExpectSameBoard(expected, read);
  }
};

}  // namespace saving
