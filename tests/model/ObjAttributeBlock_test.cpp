#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "support/ScratchStreams.h"

namespace {

std::vector<std::uint8_t> BlockOf(TObj& part) {
  TScratchStreams streams;
  TVFile& out = streams.New();
  part.WriteAttributes(out);
  return TScratchStreams::Bytes(out);
}

bool Read(TObj& part, std::span<const std::uint8_t> bytes) {
  TScratchStreams streams;
  TVFile& in = streams.New(bytes);
  return part.ReadAttributes(in);
}

// A part with three pages on a board; the second board has a part of the same
// name whose own settings all differ.
struct TTwoParts {
  TRecordingCompiler prog;
  std::unique_ptr<TObj> rootA = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  std::unique_ptr<TObj> rootB = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a = new TObj(rootA.get(), "p", kKindControl, 0);
  TObj* b = new TObj(rootB.get(), "p", kKindControl, 0);

  TTwoParts() {
    for (TObj* part : {a, b}) {
      part->InsertPage(1, "two", -1);
      part->InsertPage(2, "three", -1);
    }
    a->Memo = "メモ";
    a->Lock = 1;
    a->Clip = 1;
    a->Tag16 = 0xBEEF;
    a->KindOption = 0x1234;
    a->Source = "n = 3;";
    prog.CompilePart(a, false);
    a->DispAnim = 1;
    a->LoopAnim = 1;
    a->MouseModes = 0x21;
    a->AnimMode = 2;
    a->AnimCount = 5;
    a->JumpPage = 2;
    a->AnimMinWait = 300;
    a->AnimMaxWait = 900;
    a->DefaultPageEffect = 0x30000;
    a->PageTimes = std::vector<std::int32_t>{100, 200};  // shorter than the pages
    a->PageEffects = std::vector<std::uint32_t>{1, 2, 3};
    // Run state of the sender, which the receiver must not take.
    a->RunFlags = 0x10;
    a->AnimRunning = 1;
    a->AnimDirection = -1;
    a->AnimCountLeft = 4;
    a->TargetPage = 2;
    a->MoveTargetPos = 2.5;

    b->Local = 1;
    b->X = 77;
    b->Width = 99;
    b->Text = "kept";
    b->RunFlags = 0x40;
    b->AnimRunning = 0;
    b->AnimDirection = 1;
    b->AnimCountLeft = 9;
    b->TargetPage = 1;
    b->MoveStartPos = 0.5;
    b->MoveTargetPos = 1.5;
    b->AnimWaitLeft = 123;
    b->ChangeFlags = 0;
    for (TObj* part : {a, b}) part->RebuildPageIds();
  }
};

TEST(ObjAttributeBlock, BlockCarriesTheOwnSettingsButNotTheRunState) {
  TTwoParts parts;
  TObj& a = *parts.a;
  TObj& b = *parts.b;
  ASSERT_TRUE(Read(b, BlockOf(a)));

  EXPECT_EQ(b.Memo, a.Memo);
  EXPECT_EQ(b.Lock, 1);
  EXPECT_EQ(b.Local, 0);
  EXPECT_EQ(b.Clip, 1);
  EXPECT_EQ(b.Tag16, 0xBEEF);
  EXPECT_EQ(b.KindOption, 0x1234);
  EXPECT_EQ(b.Source, a.Source);
  EXPECT_EQ(b.Code, a.Code);  // compiled again
  EXPECT_EQ(b.DispAnim, 1);
  EXPECT_EQ(b.LoopAnim, 1);
  EXPECT_EQ(b.MouseModes, 0x21);
  EXPECT_EQ(b.MouseFlags, a.MouseFlags);
  EXPECT_EQ(b.AnimMode, 2);
  EXPECT_EQ(b.AnimCount, 5);
  EXPECT_EQ(b.JumpPage, 2);
  EXPECT_EQ(b.AnimMinWait, 300);
  EXPECT_EQ(b.AnimMaxWait, 900);
  EXPECT_EQ(b.DefaultPageEffect, 0x30000u);
  // The third page had no entry in the sender's list: its default time.
  EXPECT_EQ(b.PageTimes, (std::vector<std::int32_t>{100, 200, 1000}));
  EXPECT_EQ(b.PageEffects, (std::vector<std::uint32_t>{1, 2, 3}));
  // b had no list, so its lists were made; its default time stays.
  EXPECT_EQ(b.DefaultPageTime, 1000);

  // Run state and the fields the block does not apply stay b's.
  EXPECT_EQ(b.RunFlags, 0x40);
  EXPECT_EQ(b.AnimRunning, 0);
  EXPECT_EQ(b.AnimDirection, 1);
  EXPECT_EQ(b.AnimCountLeft, 9);
  EXPECT_EQ(b.TargetPage, 1);
  EXPECT_EQ(b.MoveStartPos, 0.5);
  EXPECT_EQ(b.MoveTargetPos, 1.5);
  EXPECT_EQ(b.AnimWaitLeft, 0);
  EXPECT_EQ(b.X, 77);
  EXPECT_EQ(b.Width, 99);
  EXPECT_EQ(b.Text, "kept");
  EXPECT_EQ(b.ChangeFlags, kChangedAll);
}

// Undo and playback read a part's own block back into it: nothing may move,
// the default page time of a part with a list included.
TEST(ObjAttributeBlock, OwnBlockReadBackChangesNothing) {
  TTwoParts parts;
  TObj& a = *parts.a;
  a.DefaultPageTime = 4000;
  a.PageTimes = std::vector<std::int32_t>{100, 200, 300};
  const std::vector<std::uint8_t> block = BlockOf(a);
  const std::vector<std::int32_t> code = a.Code;
  ASSERT_TRUE(Read(a, block));
  // Not the time of the last page: the part has its own list.
  EXPECT_EQ(a.DefaultPageTime, 4000);
  EXPECT_EQ(a.Code, code);
  EXPECT_EQ(BlockOf(a), block);
}

TEST(ObjAttributeBlock, OnePagePartWithoutTimesTakesTheDefaultTime) {
  TRecordingCompiler prog;
  std::unique_ptr<TObj> rootA = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  std::unique_ptr<TObj> rootB = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a = new TObj(rootA.get(), "p", kKindControl, 0);
  TObj* b = new TObj(rootB.get(), "p", kKindControl, 0);
  a->DefaultPageTime = 2500;
  a->DefaultPageEffect = 0x50000;
  ASSERT_TRUE(Read(*b, BlockOf(*a)));
  EXPECT_EQ(b->DefaultPageTime, 2500);
  EXPECT_EQ(b->DefaultPageEffect, 0x50000u);
  EXPECT_FALSE(b->PageTimes.has_value());
  EXPECT_FALSE(b->PageEffects.has_value());
}

TEST(ObjAttributeBlock, PagesAreFoundByIdAndUnknownIdsSkipped) {
  TTwoParts parts;
  TObj& a = *parts.a;
  TObj& b = *parts.b;
  for (int page = 0; page < 3; ++page) ASSERT_EQ(a.GetPageId(page), page);
  // b's pages have the ids 2, 0 and 5: a's page 1 is unknown to b.
  b.Pages[0].Text = "2\tthree";
  b.Pages[1].Text = "0\tone";
  b.Pages[2].Text = "5\tfive";
  b.RebuildPageIds();
  b.PageTimes = std::vector<std::int32_t>{7, 8, 9};
  b.PageEffects.reset();
  ASSERT_TRUE(Read(b, BlockOf(a)));
  EXPECT_EQ(b.PageTimes, (std::vector<std::int32_t>{1000, 100, 9}));
  // The list made for the block starts from the default effect, which the
  // block's settings gave.
  EXPECT_EQ(b.PageEffects, (std::vector<std::uint32_t>{3, 1, 0x30000}));
}

TEST(ObjAttributeBlock, BlockOfAnotherPartChangesNothing) {
  TTwoParts parts;
  parts.a->Name = "q";
  const std::vector<std::uint8_t> before = BlockOf(*parts.b);
  EXPECT_FALSE(Read(*parts.b, BlockOf(*parts.a)));
  EXPECT_EQ(BlockOf(*parts.b), before);
  EXPECT_EQ(parts.b->ChangeFlags, 0);
}

// Every cut of a block and every page count it cannot hold is refused before
// anything of the part changes.
TEST(ObjAttributeBlock, DamagedBlocksAreRefusedWithoutChange) {
  TTwoParts parts;
  std::vector<std::uint8_t> block = BlockOf(*parts.a);
  const std::vector<std::uint8_t> before = BlockOf(*parts.b);
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(Read(*parts.b, std::span(block.data(), cut)));
    EXPECT_EQ(BlockOf(*parts.b), before);
  }
  // The page count lies at offset 72 of the fixed record, after the name
  // (4 + 1 bytes) and the memo (4 + 6 bytes).
  const std::size_t pagesAt = 5 + 10 + 72;
  ASSERT_EQ(block[pagesAt], 3);
  for (std::uint8_t top : {std::uint8_t{0x80}, std::uint8_t{0x7F}}) {
    block[pagesAt + 3] = top;
    EXPECT_FALSE(Read(*parts.b, block));
  }
  block[pagesAt + 3] = 0;
  block[pagesAt] = 4;
  EXPECT_FALSE(Read(*parts.b, block));
  EXPECT_EQ(BlockOf(*parts.b), before);
}

}  // namespace
