// Building a screen recording's part from its frame stream: pages at each
// visible change with their times, full frames and patches, the pointer and
// mouse parts, and the sound page.

#include "media/capture/RecordingBuilder.h"

#include <gtest/gtest.h>

#include "media/capture/CaptureRecord.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/ImageObjData.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

namespace {

// Tests BuildScreenRecordingPart by writing capture records into a scratch stream with the
// fixture's helpers, then building an image part from that stream and checking its pages, page
// times, children and the per-page states of those children. Each test writes cursor, image and
// end records in time order, calls Build once, and reads the result through Child, StateOn and
// PageTimeSum. All tests share one picture, and they change its pixels between Image calls, so
// each image record carries the rows as they are at that moment.
constexpr int kW = 64;
constexpr int kH = 48;
// The captured area has the part's size and its corner at desktop (200, 100), so the tests' cursor
// positions are desktop coordinates offset by that corner.
constexpr TDesktopRect kArea{200, 100, 200 + kW, 100 + kH};

class RecordingPart : public ::testing::Test {
 protected:
  RecordingPart() {
    // The part is a child of board. The midnight test deletes it before making a fresh one.
    part = new TObj(board.get(), "Image", kKindImage, 0);
    part->SetSize(kW, kH, nullptr);
    build.area = kArea;
    // Index 1 turns the pointer part on. Tests whose pages should come from images alone set it to
    // 0.
    build.cursorListIndex = 1;
    auto arrow = std::make_shared<TImg>(12, 20);
    arrow->Fill(0xFF000000u);
    // The only shape is a 12 by 20 arrow with hot spot (1, 2), which is why the cursor checks
    // subtract 1 from x and add 2 to y.
    build.shapes = {{arrow, 1, 2}};
    picture.Fill(0xFF102030u);
  }

  void Cursor(int time, int x, int y, int buttons = 0, int shape = 0) {
    WriteCaptureRecord(frames, {TCaptureRecordKind::Cursor, time, {shape, x, y, buttons}});
  }
  // Rows first..last of the picture as they are now.
  void Image(int time, int first = 0, int last = kH - 1) {
    // The record's first two values are the first and last row, both inclusive. The packed rows
    // follow straight after the record, each CaptureRowBytes long for the build's pixel format.
    WriteCaptureRecord(frames, {TCaptureRecordKind::Image, time, {first, last, 0, 0}});
    std::vector<std::uint8_t> row(static_cast<std::size_t>(CaptureRowBytes(kW, build.pixelBits)));
    for (int y = first; y <= last; ++y) {
      // Pixels are stored row by row with kW to a row, so row y starts at y * kW.
      PackCaptureRow(picture.Pixels + y * kW, kW, build.pixelBits, row.data());
      frames.Write(row.data(), static_cast<std::int32_t>(row.size()));
    }
  }
  void End(int time) { WriteCaptureRecord(frames, {TCaptureRecordKind::End, time, {}}); }

  void Build() { BuildScreenRecordingPart(part, frames, build); }

  // Returns nullptr when no child has the name, which lets tests check that a part was not made.
  TObj* Child(const std::string& name) const {
    for (TObj* child : part->Children)
      if (child->Name == name) return child;
    return nullptr;
  }
  // Returns nullptr when the page has no state list or no state for the child, which means the
  // child is not on that page.
  const TObjPageState* StateOn(const TObj* child, int page) const {
    if (const TStateList* states = part->Pages[static_cast<std::size_t>(page)].States.get())
      for (const auto& state : *states)
        if (state->Child == child) return state.get();
    return nullptr;
  }
  int PageTimeSum() const {
    int sum = 0;
    for (int p = 0; p < part->PageCount(); ++p) sum += part->GetPageTime(p);
    return sum;
  }

  TRecordingDesktop desktop;
  TFakeClock clock;
  TFileM files{64};
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
  TObj* part = nullptr;
  TVFile frames{files.ScratchFile(), "*TempData"};
  TRecordingBuild build;
  TImg picture{kW, kH};
};

// Stamps at 1000, 1100 and 1200 with the end at 1300 give three pages of 100 ms each. Only page 0
// is a full frame, because after it only the pointer moves.
TEST_F(RecordingPart, APointerMovingAloneGivesOneFullFrameAndPagesThatMoveTheCursor) {
  Cursor(1000, 210, 110);
  Image(1000);
  Cursor(1100, 220, 130);
  Cursor(1200, 230, 140);
  End(1300);
  Build();
  ASSERT_EQ(part->PageCount(), 3);
  auto* images = part->GetTypeData<TImageObjData>();
  EXPECT_FALSE(images->IsTransparentFrame(0));
  EXPECT_TRUE(images->IsTransparentFrame(1));
  TObj* cursor = Child(kCursorPartName);
  ASSERT_NE(cursor, nullptr);
  // x' = trunc(x − hx − L − W/2), drawn from the part's centre: + w/2.
  for (int p = 0; p < 3; ++p) {
    const TObjPageState* state = StateOn(cursor, p);
    ASSERT_NE(state, nullptr) << p;
    // Page 0 is at (210, 110), and pages 1 and 2 are at (220, 130) and (230, 140). That is why y
    // follows 120 + 10p only from page 1.
    const int x = 210 + 10 * p, y = p == 0 ? 110 : 120 + 10 * p;
    // For page 0: 210 - 1 - 200 - 32 = -23, plus half the cursor's width (6) gives -17.
    EXPECT_DOUBLE_EQ(state->X, (x - 1 - kArea.left - kW / 2) + cursor->Width * 0.5) << p;
    // Y grows upward. For page 0: 100 + 24 - 110 + 2 = 16, minus half the cursor's height (10)
    // gives 6.
    EXPECT_DOUBLE_EQ(state->Y, (kArea.top + kH / 2 - y + 2) - cursor->Height * 0.5) << p;
  }
  EXPECT_EQ(PageTimeSum(), 300);
  EXPECT_TRUE(Child("Image_0") == nullptr);
}

TEST_F(RecordingPart, NothingChangingAfterTheFirstFrameGivesOnePage) {
  Cursor(5000, 210, 110);
  Image(5000);
  // The same position and buttons as before count as no change, so no page is added.
  Cursor(5050, 210, 110);
  End(5400);
  Build();
  EXPECT_EQ(part->PageCount(), 1);
}

TEST_F(RecordingPart, WithoutPointerOrMousePartOnlyImagesMakePages) {
  build.cursorListIndex = 0;
  Image(0);
  // With index 0 these pointer moves make no page. Only the one-pixel change at 100 makes the
  // second page.
  Cursor(50, 230, 140);
  picture.Pixels[0] = 0xFFFFFFFFu;
  Image(100, 0, 0);
  Cursor(150, 240, 140);
  End(200);
  Build();
  EXPECT_EQ(part->PageCount(), 2);
  // The cursor part is still made, with Local equal to 1.
  EXPECT_EQ(Child(kCursorPartName)->Local, 1);
}

TEST_F(RecordingPart, PageTimesSumToTheLastStampLessTheFirstAlsoAcrossMidnight) {
  struct TCase {
    const char* name;
    int t0;
  };
  // The second start is 100 ms before the end of the day, so at() wraps the later stamps back past
  // zero. Page times must still come out non-negative.
  for (const TCase& c : {TCase{"daytime", 36000000}, TCase{"across midnight", 86399900}}) {
    SCOPED_TRACE(c.name);
    frames.Clear();
    part->DeleteFromPage(-3, nullptr);
    part = new TObj(board.get(), "Image", kKindImage, 0);
    part->SetSize(kW, kH, nullptr);
    auto at = [&](int ms) { return (c.t0 + ms) % 86400000; };
    Cursor(at(0), 210, 110);
    Image(at(0));
    Cursor(at(50), 211, 110);
    Cursor(at(100), 211, 110);  // no change: its time goes to the next page
    Cursor(at(150), 212, 110);
    End(at(400));
    Build();
    EXPECT_EQ(part->PageCount(), 3);
    for (int p = 0; p < part->PageCount(); ++p) EXPECT_GE(part->GetPageTime(p), 0) << p;
    EXPECT_EQ(PageTimeSum(), 400);
    // Page 0 runs 0..50 and page 1 runs 50..100. Page 2 runs from 100 to the end at 400 and takes
    // the unchanged span, so 50 + 50 + 300 = 400.
    EXPECT_EQ(part->GetPageTime(1), 50);
    EXPECT_EQ(part->GetPageTime(2), 300);
  }
}

TEST_F(RecordingPart, APressAtPageFiveSplitsItIntoAZeroPageAndThePressedPage) {
  TObj model(nullptr, "ﾏｳｽ（音入り）", kKindImage, -1);
  model.SetSize(16, 24, nullptr);
  // One page plus three inserted gives the template four pages.
  for (int p = 1; p < 4; ++p) model.InsertPage(p, "", -1);
  build.mouseTemplate = &model;
  build.mousePartIndex = 2;
  Cursor(0, 210, 110);
  Image(0);
  for (int p = 1; p <= 4; ++p) Cursor(100 * p, 210 + p, 110);
  // Same x as the last move at 400, with only button 1 set. This gives page 5, lasting 0 ms, and
  // page 6, lasting 100 ms up to the end.
  Cursor(500, 214, 110, 1);  // pressed without moving
  End(600);
  Build();
  ASSERT_EQ(part->PageCount(), 7);
  EXPECT_EQ(part->GetPageTime(5), 0);
  EXPECT_EQ(part->GetPageTime(6), 100);
  TObj* mouse = nullptr;
  for (TObj* child : part->Children)
    if (child->Name.rfind("ﾏｳｽ", 0) == 0) mouse = child;
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(StateOn(mouse, 5)->PagePos, 0);
  EXPECT_EQ(StateOn(mouse, 6)->PagePos, 1);
  EXPECT_EQ(mouse->MouseFlags & 0x0F, 4);
}

TEST_F(RecordingPart, TheLargeMouseIsDoubledAndTheSilentOnesLoseTheirClick) {
  struct TCase {
    int index;
    double scale;
    std::size_t children;
  };
  // In these cases indices 3 and 4 scale the mouse by 2, indices 2 and 4 keep the Click child, and
  // indices 1 and 3 drop it.
  for (const TCase& c : {TCase{1, 1.0, 0}, TCase{2, 1.0, 1}, TCase{3, 2.0, 0}, TCase{4, 2.0, 1}}) {
    SCOPED_TRACE(c.index);
    TObj model(nullptr, "ﾏｳｽ（音入り）", kKindImage, -1);
    new TObj(&model, "Click", kKindSound, 0);
    build.mouseTemplate = &model;
    build.mousePartIndex = c.index;
    frames.Clear();
    Image(0);
    End(100);
    const std::size_t before = part->Children.size();
    Build();
    // The part is kept across cases, so children pile up. The mouse is taken as the second child
    // added by this build.
    TObj* mouse = part->Children[before + 1];
    EXPECT_DOUBLE_EQ(mouse->GetLocalScaleX(), c.scale);
    EXPECT_DOUBLE_EQ(mouse->GetLocalScaleY(), c.scale);
    EXPECT_EQ(mouse->Children.size(), c.children);
  }
}

TEST_F(RecordingPart, ASmallChangeIsAPatchAndARepeatedPatchReusesItsPart) {
  build.cursorListIndex = 0;
  Image(0);
  // Each round paints a 10 by 4 block (columns 20..29, rows 10..13) red and then back. This gives
  // pages 1 to 4 after the full frame on page 0.
  for (int round = 0; round < 2; ++round) {
    for (int y = 10; y < 14; ++y)
      for (int x = 20; x < 30; ++x) picture.Pixels[y * kW + x] = 0xFFFF0000u;
    Image(100 + 200 * round, 10, 13);
    for (int y = 10; y < 14; ++y)
      for (int x = 20; x < 30; ++x) picture.Pixels[y * kW + x] = 0xFF102030u;
    Image(200 + 200 * round, 10, 13);
  }
  End(500);
  Build();
  ASSERT_EQ(part->PageCount(), 5);
  TObj* patch = Child("Image_0");
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(Child("Image_1"), nullptr);
  EXPECT_EQ(patch->Width, 16);  // 12 columns with the margin, at least 16
  EXPECT_NE(StateOn(patch, 1), nullptr);
  // On page 2 the area is back to its first colour, so the patch is not shown there. Round two's
  // red page 3 shows the same Image_0 again.
  EXPECT_EQ(StateOn(patch, 2), nullptr);
  EXPECT_NE(StateOn(patch, 3), nullptr);
  auto* images = part->GetTypeData<TImageObjData>();
  // The patch is drawn by its own part, so page 1's frame of the part itself is left transparent.
  EXPECT_TRUE(images->IsTransparentFrame(1));
}

TEST_F(RecordingPart, WithSoundTheFirstPageIsDoubledAndTheSoundSitsOnTheSecond) {
  Cursor(0, 210, 110);
  Image(0);
  Cursor(100, 220, 110);
  End(200);
  Build();
  TVFile sound(files.ScratchFile(), "*RecSound");
  // 2048 bytes at 128, the midpoint of unsigned 8-bit samples, to match the 11025 Hz mono 8-bit
  // format passed below.
  const std::vector<std::uint8_t> samples(2048, 128);
  sound.Write(samples.data(), static_cast<std::int32_t>(samples.size()));
  // Two built pages become three, because the first page is doubled. The sound part is on the
  // second copy only.
  FinishRecordingPart(part, &sound, TAudioFormat{11025, 1, 8});
  ASSERT_EQ(part->PageCount(), 3);
  EXPECT_EQ(part->CurPage, 0);
  EXPECT_EQ(part->AnimMode, 3);
  TObj* cursor = Child(kCursorPartName);
  EXPECT_DOUBLE_EQ(StateOn(cursor, 0)->X, StateOn(cursor, 1)->X);
  TObj* soundPart = Child("Sound");
  ASSERT_NE(soundPart, nullptr);
  EXPECT_EQ(StateOn(soundPart, 0), nullptr);
  EXPECT_NE(StateOn(soundPart, 1), nullptr);
  EXPECT_EQ(StateOn(soundPart, 2), nullptr);
}

TEST_F(RecordingPart, AHotSpotBelowRowHundredAndALargeCursorKeepTheirPlace) {
  auto tall = std::make_shared<TImg>(64, 128);
  tall->Fill(0xFF000000u);
  // A 64 by 128 shape with hot spot (7, 120). The row exceeds 100 and the size exceeds the
  // arrow's.
  build.shapes = {{tall, 7, 120}};
  Cursor(0, 300, 200);
  Image(0);
  End(100);
  Build();
  TObj* cursor = Child(kCursorPartName);
  EXPECT_EQ(cursor->Width, 64);
  EXPECT_EQ(cursor->Height, 128);
  // 300 - 7 - 200 - 32 = 61, plus half the width (32) gives 93.
  EXPECT_DOUBLE_EQ(StateOn(cursor, 0)->X, (300 - 7 - kArea.left - kW / 2) + 32.0);
  // 100 + 24 - 200 + 120 = 44, minus half the height (64) gives -20.
  EXPECT_DOUBLE_EQ(StateOn(cursor, 0)->Y, (kArea.top + kH / 2 - 200 + 120) - 64.0);
}

TEST_F(RecordingPart, BadRecordsEndTheBuildWithThePagesMadeSoFar) {
  Image(0);
  picture.Pixels[0] = 0xFFFFFFFFu;
  Image(100, 0, 0);
  // Rows 40..53 run past the last row (47), and no row data follows. The build stops here and
  // keeps the two pages made before.
  WriteCaptureRecord(frames, {TCaptureRecordKind::Image, 200, {40, kH + 5, 0, 0}});
  End(300);
  Build();
  EXPECT_EQ(part->PageCount(), 2);
}

}  // namespace
