#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

std::map<const TObj*, std::uint32_t> PartColours;

// Paints the part's box in its colour.
void PaintBox(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int) {
  auto found = PartColours.find(&part);
  if (found == PartColours.end()) return;
  for (int y = std::max(rect.top, target.Bounds.top); y < std::min(rect.bottom, target.Bounds.bottom); ++y)
    for (int x = std::max(rect.left, target.Bounds.left); x < std::min(rect.right, target.Bounds.right); ++x) {
      const double lx = m.ia * (x + 0.5) + m.ib * (y + 0.5) + m.ic;
      const double ly = m.id * (x + 0.5) + m.ie * (y + 0.5) + m.if_;
      if (std::abs(lx) <= part.Width / 2.0 && std::abs(ly) <= part.Height / 2.0)
        target.Pixels[std::int64_t{y - target.Bounds.top} * target.Width + (x - target.Bounds.left)] = found->second;
    }
}

// Notes every client rectangle the passes repaint.
class TRecordingMainForm : public TMainForRunF {
 public:
  void RepaintBoardRect(const TRect& rect) override {
    Repainted.push_back(rect);
    TMainForRunF::RepaintBoardRect(rect);
  }
  std::vector<TRect> Repainted;
};

TRect Grown(const TRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

class Repaint : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetPartPainter(PaintBox);
    main.DataFolder = folder.Path;
    main.PaintState = 0;
    board->Width = kWidth, board->Height = kHeight;
    main.ShownBoard = board;
    main.Viewport.ClientW = kWidth, main.Viewport.ClientH = kHeight;
    main.Viewport.BoardOriginX = -kWidth / 2, main.Viewport.BoardOriginY = -kHeight / 2;
    part->Width = part->Height = 40;
    PartColours[part] = kRed;
    dm.AttachBoard(board);
    dm.HighResolutionDrawing = 0;
    dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    main.ProcessPending();
    main.Repainted.clear();
  }
  void TearDown() override {
    SetPartPainter(previous);
    PartColours.clear();
    ResetMessagePumpGuard();
    BusyDepth = 0;
  }

  // Client rectangle of the part's bounds as the pass computes them.
  TRect ClientBounds() const {
    const TRect r = part->CalcBounds(board, 1, 1, nullptr);
    return {r.left + kWidth / 2, r.top + kHeight / 2, r.right + kWidth / 2, r.bottom + kHeight / 2};
  }
  void MoveBy(double dx) {
    part->X += dx;
    part->SetChangeFlags(part->ChangeFlags | kChangedLook);
  }
  std::uint32_t Pixel(int x, int y) const { return dm.FrontImage->Pixels[std::int64_t{y} * kWidth + x]; }

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 200;
  static constexpr std::uint32_t kRed = 0xFFFF0000;
  TTempDir folder;
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TRecordingMainForm main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;
  std::unique_ptr<TObj> owner = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* board = owner.get();
  TObj* part = new TObj(board, "part", kKindExe, 0);
  TPartPainter previous = nullptr;
};

TEST_F(Repaint, AnUnchangedBoardRepaintsNothing) {
  main.ProcessPending();
  main.ProcessPending();
  EXPECT_TRUE(main.Repainted.empty());
}

TEST_F(Repaint, AMovedPartRepaintsOneMergedAreaWhenOldAndNewOverlap) {
  const TRect before = ClientBounds();
  MoveBy(15);
  main.ProcessPending();
  ASSERT_EQ(main.Repainted.size(), 1u);
  EXPECT_EQ(main.Repainted[0], UniteRects(Grown(before, 1), ClientBounds()));
  EXPECT_EQ(Pixel(before.left + 2, 100), Pixel(5, 5)) << "the uncovered area shows the board";
  EXPECT_EQ(Pixel(ClientBounds().right - 2, 100), kRed);
  EXPECT_EQ(part->ChangeFlags & kChangedLook, 0);
}

TEST_F(Repaint, AMovedPartRepaintsTwoAreasWhenOldAndNewAreApart) {
  const TRect before = ClientBounds();
  MoveBy(120);
  main.ProcessPending();
  ASSERT_EQ(main.Repainted.size(), 2u);
  EXPECT_EQ(main.Repainted[0], Grown(before, 1));
  EXPECT_EQ(main.Repainted[1], ClientBounds());
  EXPECT_EQ(Pixel(200, 100), Pixel(5, 5));
  EXPECT_EQ(Pixel(320, 100), kRed);
}

TEST_F(Repaint, ARemovedPartRepaintsItsLastBounds) {
  const TRect before = ClientBounds();
  delete part;
  main.ProcessPending();
  ASSERT_EQ(main.Repainted.size(), 1u);
  EXPECT_EQ(main.Repainted[0], before);
  EXPECT_EQ(Pixel(200, 100), Pixel(5, 5));
  EXPECT_TRUE(main.DrawList.size() == 1 && main.DrawList[0].Part == board);
}

TEST_F(Repaint, TheSelectionFrameIsRepaintedOnlyWhenAChangeTouchesIt) {
  TObj* other = new TObj(board, "other", kKindExe, 0);
  other->Width = other->Height = 20;
  other->X = 150;
  sim.SelectPart(part);
  part->SetChangeFlags(part->ChangeFlags | kChangedLook);
  main.ProcessPending();
  const TRect frame = main.FrameRepaintRect;
  ASSERT_FALSE(frame.IsEmpty());
  const TRect frameOnClient{frame.left + kWidth / 2, frame.top + kHeight / 2, frame.right + kWidth / 2,
                            frame.bottom + kHeight / 2};

  main.Repainted.clear();
  other->X = 160;
  other->SetChangeFlags(other->ChangeFlags | kChangedLook);
  main.ProcessPending();
  ASSERT_EQ(main.Repainted.size(), 1u);
  EXPECT_TRUE(IntersectRects(main.Repainted[0], frameOnClient).IsEmpty());

  main.Repainted.clear();
  other->X = 30;  // into the frame
  other->SetChangeFlags(other->ChangeFlags | kChangedLook);
  main.ProcessPending();
  TRect all;
  for (const TRect& r : main.Repainted) all = UniteRects(all, r);
  EXPECT_EQ(IntersectRects(all, Grown(frameOnClient, 1)), Grown(frameOnClient, 1));
}

TEST_F(Repaint, CommandsAndRepaintNeverShareAPass) {
  MoveBy(120);
  main.PostCommand(nullptr, 0, static_cast<TCommandCode>(200));  // a code run as nothing
  main.ProcessPending();
  EXPECT_TRUE(main.Repainted.empty());
  main.ProcessPending();
  EXPECT_EQ(main.Repainted.size(), 2u);
}

TEST_F(Repaint, AFailingPaintLeavesNoHoldRaised) {
  SetPartPainter([](TObj&, TImg&, const TRect&, const TPartTransform&, int) { throw std::runtime_error("paint"); });
  MoveBy(120);
  main.ProcessPending();
  EXPECT_EQ(BusyDepth, 0);
  EXPECT_EQ(dm.PaintNesting, 0);
  EXPECT_EQ(MessagePumpGuardCount(), 0);
  SetPartPainter(PaintBox);
  main.InvalidateBoardRect({0, 0, kWidth, kHeight});
  main.ProcessPending();
  EXPECT_EQ(Pixel(320, 100), kRed) << "the next pass paints";
}

}  // namespace
