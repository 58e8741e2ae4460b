/*
 * Tests the size dialog's model: it is built from a mode and an object, and FormShow fills the
 * caption, the candidate rects, the starting choice and the width and height texts.
 * ResizeRBtnClick copies a candidate into ResultRect and enables the edits only for the typed
 * size. OkBtn2Click reads the edits, clamps each side to 1..4096 and centres the new rect where
 * the old one was. CancelBtnClick leaves Accepted false and ChangePart null. None of these calls
 * moves the object itself.
 */
#include "ui/editors/ChangeObjF.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

namespace {

// A 100 x 60 part, box (-50, -30, 50, 30), with a shown child sticking out
// to the right.
struct TSizedPart {
  // The part's right edge is at 50, and the child's right edge lands at 80, so the box joined with
  // the child is 130 wide.
  TSizedPart() {
    part->Width = 100, part->Height = 60;
    child->X = 70, child->Width = child->Height = 20;
  }
  // Only root sits in a unique_ptr; part and child are raw pointers built under root and part.
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "card", kKindControl, 0);
  TObj* child = new TObj(part, "tag", kKindControl, 0);
};

// The part's box from the fixture, checked after each dialog to show the part never moved.
constexpr TRect kBox{-50, -30, 50, 30};

}  // namespace

// CandidateRects is indexed by TResizeChoice: 0 the content rect, 1 the box joined with children,
// 2 the doubled box, 3 the typed size (starting as the box). A part starts on WithChildren with
// the edits off.
TEST(ChangeObjF, ResizingAPartOffersItsCandidatesAndStartsWithTheChildren) {
  TSizedPart t;
  TChangeObjF dialog(TChangeMode::ResizePart, t.part);
  dialog.FormShow();
  EXPECT_EQ(dialog.Caption, "ｻｲｽﾞ調整・透明削除 - card");
  EXPECT_EQ(dialog.CandidateRects[0], t.part->GetContentRect(false));
  EXPECT_EQ(dialog.CandidateRects[1], (TRect{-50, -30, 80, 30}));
  // Doubling multiplies every coordinate: (-50, -30, 50, 30) becomes (-100, -60, 100, 60).
  EXPECT_EQ(dialog.CandidateRects[2], (TRect{-100, -60, 100, 60}));
  EXPECT_EQ(dialog.CandidateRects[3], kBox);
  EXPECT_EQ(dialog.Choice, TResizeChoice::WithChildren);
  EXPECT_EQ(dialog.ResultRect, dialog.CandidateRects[1]);
  EXPECT_FALSE(dialog.SizeEditsEnabled);
  EXPECT_EQ(dialog.WidthText, "130");
  EXPECT_EQ(dialog.HeightText, "60");
  EXPECT_FALSE(dialog.Accepted);
}

TEST(ChangeObjF, EachChoiceTakesItsCandidateAndOnlyTypingEnablesTheEdits) {
  TSizedPart t;
  TChangeObjF dialog(TChangeMode::ResizePart, t.part);
  dialog.FormShow();
  for (TResizeChoice choice :
       {TResizeChoice::Trimmed, TResizeChoice::Doubled, TResizeChoice::Typed, TResizeChoice::WithChildren}) {
    dialog.ResizeRBtnClick(choice);
    // The candidate index is the choice's enum value, so the enum order and the array order must
    // agree.
    const TRect& expected = dialog.CandidateRects[static_cast<std::size_t>(choice)];
    EXPECT_EQ(dialog.ResultRect, expected) << static_cast<int>(choice);
    EXPECT_EQ(dialog.SizeEditsEnabled, choice == TResizeChoice::Typed);
    EXPECT_EQ(dialog.WidthText, std::to_string(expected.Width()));
    EXPECT_EQ(dialog.HeightText, std::to_string(expected.Height()));
  }
}

// The expected rects work out as left = old left + (old size - new size) / 2, truncated toward
// zero, with right = left + new size: 101 gives -50 + 0 = -50 and 51, and 63 high gives -30 - 1 =
// -31 and 32. Text that is empty, not wholly a number, or below 1 counts as 1, and anything above
// 4096 counts as 4096.
TEST(ChangeObjF, OkTakesTheTypedSizeAroundTheSameCentre) {
  struct TCase {
    TResizeChoice choice;
    std::string width, height;
    TRect result;
  };
  const TCase cases[] = {
      {TResizeChoice::Typed, "101", "60", {-50, -30, 51, 30}},  // the odd unit goes right
      {TResizeChoice::Typed, "99", "60", {-50, -30, 49, 30}},
      {TResizeChoice::Typed, "100", "63", {-50, -31, 50, 32}},
      {TResizeChoice::Typed, "0", "60", {-1, -30, 0, 30}},  // below the limit: 1
      {TResizeChoice::Typed, "w", "60", {-1, -30, 0, 30}},  // not a number: 0, so 1
      {TResizeChoice::Typed, "12a", "-5", {-1, -1, 0, 0}},
      {TResizeChoice::Typed, "", "60", {-1, -30, 0, 30}},
      {TResizeChoice::Typed, "99999", "60", {-2048, -30, 2048, 30}},  // above the limit: 4096
      {TResizeChoice::Typed, "4096", "4097", {-2048, -2048, 2048, 2048}},
      {TResizeChoice::Doubled, "200", "120", {-100, -60, 100, 60}},  // the edits show the doubled size
  };
  for (const TCase& c : cases) {
    TSizedPart t;
    TChangeObjF dialog(TChangeMode::ResizePart, t.part);
    dialog.FormShow();
    dialog.ResizeRBtnClick(c.choice);
    // Before anything is typed, the edits show the chosen rect's width.
    EXPECT_EQ(dialog.WidthText, std::to_string(dialog.ResultRect.Width()));
    dialog.WidthText = c.width;
    dialog.HeightText = c.height;
    dialog.OkBtn2Click();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_EQ(dialog.ResultRect, c.result) << c.width << " x " << c.height;
    EXPECT_EQ(t.part->GetBoxRect(), kBox);  // the dialog itself changes nothing
  }
}

// Cancel after typing accepts nothing, clears ChangePart and leaves the part's box as it was.
TEST(ChangeObjF, CancelLeavesNothingAccepted) {
  TSizedPart t;
  TChangeObjF dialog(TChangeMode::ResizePart, t.part);
  dialog.FormShow();
  dialog.ResizeRBtnClick(TResizeChoice::Typed);
  dialog.WidthText = "300";
  dialog.CancelBtnClick();
  EXPECT_FALSE(dialog.Accepted);
  EXPECT_FALSE(dialog.ChangePart);
  EXPECT_EQ(t.part->GetBoxRect(), kBox);
}

// A board starts on the typed size, with the edits on and showing the board's size. Trimmed and
// WithChildren are disabled, and clicking a disabled choice keeps the current one.
TEST(ChangeObjF, ABoardSizeOffersTheTypedSizeFirstAndCannotBeTrimmed) {
  TSizedPart t;
  t.root->Width = 800, t.root->Height = 600;
  TChangeObjF dialog(TChangeMode::BoardSize, t.root.get());
  dialog.FormShow();
  EXPECT_EQ(dialog.Caption, "画面ｻｲｽﾞ調整");
  EXPECT_EQ(dialog.Choice, TResizeChoice::Typed);
  EXPECT_TRUE(dialog.SizeEditsEnabled);
  EXPECT_EQ(dialog.WidthText, "800");
  EXPECT_EQ(dialog.HeightText, "600");
  EXPECT_FALSE(dialog.ChoiceEnabled[static_cast<std::size_t>(TResizeChoice::Trimmed)]);
  EXPECT_FALSE(dialog.ChoiceEnabled[static_cast<std::size_t>(TResizeChoice::WithChildren)]);
  EXPECT_TRUE(dialog.ChoiceEnabled[static_cast<std::size_t>(TResizeChoice::Doubled)]);
  dialog.ResizeRBtnClick(TResizeChoice::Trimmed);  // refused: the typed size stays
  EXPECT_EQ(dialog.Choice, TResizeChoice::Typed);
  dialog.WidthText = "1024";
  dialog.HeightText = "768";
  dialog.OkBtn2Click();
  EXPECT_EQ(dialog.ResultRect.Width(), 1024);
  EXPECT_EQ(dialog.ResultRect.Height(), 768);
}

// With ChangePart cleared, FormShow works from the preset ResultRect. Doubling ±2000000000
// saturates at INT32_MIN and INT32_MAX, while -10..10 still doubles to -20..20.
TEST(ChangeObjF, DoublingAHugeBoxHoldsAtTheLimitsInsteadOfWrapping) {
  TSizedPart t;
  TChangeObjF dialog(TChangeMode::BoardSize, t.root.get());
  dialog.ResultRect = {-2000000000, -10, 2000000000, 10};
  dialog.ChangePart = nullptr;
  dialog.FormShow();
  dialog.ResizeRBtnClick(TResizeChoice::Doubled);
  EXPECT_EQ(dialog.ResultRect, (TRect{INT32_MIN, -20, INT32_MAX, 20}));
}
