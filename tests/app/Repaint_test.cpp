/*
 * These tests cover the board repaint pass. PaintBox is installed as the part painter, so each
 * part listed in PartColours fills its own box, and TRecordingMainForm notes every rectangle
 * RepaintBoardRect receives. The fixture builds a 400 x 200 board with its centre at client (200,
 * 100) and one red 40 x 40 part, then runs one pass and clears the record. Each test changes
 * parts, runs ProcessPending, and checks the repainted rectangles and the pixels of dm.FrontImage.
 * The parameterised suite checks that a change made after a pass that skipped the part tree is
 * still found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/BusyGuard.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/BoardRepaint.h"
#include "app/CommandQueue.h"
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

constexpr std::uint32_t kRed = 0xFFFF0000;
// Keyed by part pointer, and a part with no entry is not painted. TearDown clears the map so
// pointers from one test are never matched in the next.
std::map<const TObj*, std::uint32_t> PartColours;

// Paints the part's box in its colour, unless the part is fully transparent.
void PaintBox(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int opacity) {
  // Zero opacity paints nothing, which is why the "hidden" case expects the paper colour.
  if (opacity <= 0) return;
  auto found = PartColours.find(&part);
  if (found == PartColours.end()) return;
  // The loops cover only the overlap of rect and the target's Bounds, so no write falls outside
  // the image.
  for (int y = std::max(rect.top, target.Bounds.top); y < std::min(rect.bottom, target.Bounds.bottom); ++y)
    for (int x = std::max(rect.left, target.Bounds.left); x < std::min(rect.right, target.Bounds.right); ++x) {
      // The inverse transform maps the pixel centre (x + 0.5, y + 0.5) into part-local units. A 40
      // x 40 part covers local -20..20 on each axis.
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
    // The base call is kept so recorded passes still paint and the pixel checks see real output.
    TMainForRunF::RepaintBoardRect(rect);
  }
  std::vector<TRect> Repainted;
};

// Moves each side outward by `by`, so {10,10,20,20} grown by 1 becomes {9,9,21,21}. The tests
// expect a part's old bounds repainted one pixel larger than its new ones.
TRect Grown(const TRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

class Repaint : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous painter is saved so TearDown can put it back.
    previous = SetPartPainter(PaintBox);
    main.AttachEngine(&dm);
    main.SetDataFolder(folder.Path);
    main.SetPaintState(0);
    board->Width = kWidth, board->Height = kHeight;
    main.SetShownBoard(board);
    main.Viewport().ClientW = kWidth, main.Viewport().ClientH = kHeight;
    // An origin of (-200, -100) places board point (0, 0), where the part sits, at client (200,
    // 100).
    main.Viewport().BoardOriginX = -kWidth / 2, main.Viewport().BoardOriginY = -kHeight / 2;
    part->Width = part->Height = 40;
    PartColours[part] = kRed;
    dm.AttachBoard(board);
    dm.HighResolutionDrawing = 0;
    dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    // The first pass paints the whole board. Clearing Repainted afterwards leaves only the passes
    // each test runs.
    main.ProcessPending();
    main.Repainted.clear();
  }
  // Besides restoring the painter, TearDown resets the message pump guard and busy depth, so a
  // test that failed mid-paint leaves no hold for the next one.
  void TearDown() override {
    main.AttachEngine(nullptr);
    SetPartPainter(previous);
    PartColours.clear();
    ResetMessagePumpGuard();
    BusyGuard().SetDepth(0);
  }

  // Client rectangle of the part's bounds as the pass computes them.
  TRect ClientBounds() const {
    // CalcBounds is in board units centred on 0. Adding half the board size moves the result into
    // client pixels.
    const TRect r = part->CalcBounds(board, 1, 1, nullptr);
    return {r.left + kWidth / 2, r.top + kHeight / 2, r.right + kWidth / 2, r.bottom + kHeight / 2};
  }
  void MoveBy(double dx) {
    part->X += dx;
    // Writing X directly is paired with kChangedLook so the next pass sees the move.
    part->SetChangeFlags(part->ChangeFlags | kChangedLook);
  }
  // Row-major read with a stride of kWidth. It assumes FrontImage spans the whole 400 x 200
  // client.
  std::uint32_t Pixel(int x, int y) const { return dm.FrontImage->Pixels[std::int64_t{y} * kWidth + x]; }

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 200;
  TTempDir folder;
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TRecordingMainForm main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;
  std::unique_ptr<TObj> owner = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* board = owner.get();
  // Owned through its parent board. Tests that delete it do so with `delete`.
  TObj* part = new TObj(board, "part", kKindExe, 0);
  TPartPainter previous = nullptr;
};

TEST_F(Repaint, AnUnchangedBoardRepaintsNothing) {
  main.ProcessPending();
  main.ProcessPending();
  EXPECT_TRUE(main.Repainted.empty());
}

// A 15-unit move on a 40-wide part overlaps the old place, so one rectangle covers both the old
// bounds grown by 1 and the new ones. The uncovered strip must match the board colour at (5, 5).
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

// After a 120-unit move the old area around x = 200 and the new area around x = 320 are apart.
// They are repainted as two rectangles, the old one first.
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

// The last bounds are repainted without growth, and afterwards the draw list holds only the board.
TEST_F(Repaint, ARemovedPartRepaintsItsLastBounds) {
  const TRect before = ClientBounds();
  delete part;
  main.ProcessPending();
  ASSERT_EQ(main.Repainted.size(), 1u);
  EXPECT_EQ(main.Repainted[0], before);
  EXPECT_EQ(Pixel(200, 100), Pixel(5, 5));
  EXPECT_TRUE(main.Repaint().DrawList().size() == 1 && main.Repaint().DrawList()[0].Part == board);
}

// A change at x = 160 stays clear of the selected part's frame, so its single rectangle misses the
// frame. Moving the other part to x = 30 puts it inside the frame, and the union of repainted
// areas must then cover the frame grown by 1.
TEST_F(Repaint, TheSelectionFrameIsRepaintedOnlyWhenAChangeTouchesIt) {
  TObj* other = new TObj(board, "other", kKindExe, 0);
  other->Width = other->Height = 20;
  other->X = 150;
  sim.SelectPart(part);
  part->SetChangeFlags(part->ChangeFlags | kChangedLook);
  main.ProcessPending();
  const TRect frame = main.Repaint().FrameRepaintRect();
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

// The queued command takes the first pass, which repaints nothing. The move from before is painted
// by the second pass as two apart areas.
TEST_F(Repaint, CommandsAndRepaintNeverShareAPass) {
  MoveBy(120);
  main.Commands().PostCommand(nullptr, 0, static_cast<TCommandCode>(200));  // a code run as nothing
  main.ProcessPending();
  EXPECT_TRUE(main.Repainted.empty());
  main.ProcessPending();
  EXPECT_EQ(main.Repainted.size(), 2u);
}

// The painter throws during the pass. Afterwards the busy depth, dm.PaintNesting and the pump
// guard count must all be back at 0, and a full invalidate with PaintBox restored paints red
// again.
TEST_F(Repaint, AFailingPaintLeavesNoHoldRaised) {
  SetPartPainter([](TObj&, TImg&, const TRect&, const TPartTransform&, int) { throw std::runtime_error("paint"); });
  MoveBy(120);
  main.ProcessPending();
  EXPECT_EQ(BusyGuard().Depth(), 0);
  EXPECT_EQ(dm.PaintNesting, 0);
  EXPECT_EQ(MessagePumpGuardCount(), 0);
  SetPartPainter(PaintBox);
  main.Repaint().InvalidateBoardRect({0, 0, kWidth, kHeight});
  main.ProcessPending();
  EXPECT_EQ(Pixel(320, 100), kRed) << "the next pass paints";
}

// A pass with nothing changed in the part tree (a pen's move drawing on the
// board) leaves the tree unwalked; every kind of change made after such a
// pass is found by the next one.
struct TTreeChange {
  const char* Name;
  // Made before the unwalked pass (may be none).
  std::function<void(TObj* board)> Before;
  // The part is passed by reference so a case can delete it and replace it, or set it to null.
  std::function<void(TObj* board, TObj*& part)> Change;
  // A client point and the colour it shows once the change is painted.
  int X, Y;
  // True expects kRed at (X, Y); false expects the board colour read at (5, 5) before the change.
  bool Red;
};

// gtest uses this to print a case by its Name.
void PrintTo(const TTreeChange& change, std::ostream* out) { *out << change.Name; }

class RepaintAfterUnwalkedPass : public Repaint, public ::testing::WithParamInterface<TTreeChange> {};

TEST_P(RepaintAfterUnwalkedPass, TheNextPassFindsTheChange) {
  const TTreeChange& change = GetParam();
  // A second page to turn to, with the part on the first one only.
  board->InsertPage(1, "", -1);
  if (change.Before) change.Before(board);
  main.ProcessPending();
  const std::uint32_t paper = Pixel(5, 5);
  const std::uint32_t expected = change.Red ? kRed : paper;
  // Guards against a case whose expected colour is already showing, which would pass without any
  // repaint.
  ASSERT_NE(Pixel(change.X, change.Y), expected) << "the change would show nothing new";

  // The walk clears this mark on every part it visits: kept, it shows that
  // the pass did not walk the tree.
  part->ChangeFlags |= kChangedScreen;
  main.ProcessPending();
  ASSERT_NE(part->ChangeFlags & kChangedScreen, 0) << "an unchanged tree is walked again";

  // A pass that left the tree unwalked must not hide this change from the following pass.
  change.Change(board, part);
  main.ProcessPending();
  EXPECT_EQ(Pixel(change.X, change.Y), expected);
}

const TTreeChange kTreeChanges[] = {
    {"added", nullptr,
     [](TObj* board, TObj*&) {
       TObj* added = new TObj(board, "added", kKindExe, 0);
       added->Width = added->Height = 40;
       added->X = 120;
       // The added part is listed so PaintBox draws it red at client (320, 100).
       PartColours[added] = kRed;
     },
     320, 100, true},
    {"removed", nullptr, [](TObj*, TObj*& part) { delete part; part = nullptr; }, 200, 100, false},
    {"moved", nullptr, [](TObj*, TObj*& part) { part->SetX(120); }, 320, 100, true},
    // A statement writes the field, then announces the attribute.
    {"moved by a statement", nullptr,
     [](TObj*, TObj*& part) {
       part->X = 120;
       part->NotifyXChange(nullptr, std::nullopt);
     },
     320, 100, true},
    {"resized", nullptr, [](TObj*, TObj*& part) { part->SetSize(120, 40, nullptr); }, 250, 100, true},
    {"hidden", nullptr, [](TObj*, TObj*& part) { part->SetAlpha(0); }, 200, 100, false},
    {"moved to another parent", nullptr,
     [](TObj* board, TObj*& part) {
       TObj* holder = new TObj(board, "holder", kKindExe, 0);
       holder->X = -120;
       // The copy sits under the holder at -120, showing red at client x = 80. The original is
       // deleted and the copy becomes the part.
       TObj* copy = TObj::CreateCopy(holder, part, true, 0);
       PartColours[copy] = kRed;
       delete part;
       part = copy;
     },
     80, 100, true},
    {"page turned", nullptr, [](TObj* board, TObj*&) { board->SetPagePosition(1); }, 200, 100, false},
    {"raised over the part covering it",
     [](TObj* board) {
       // The cover, added later at the same place, is drawn over the part in its own colour. After
       // SetZOrder raises the part, the point shows red again.
       TObj* cover = new TObj(board, "cover", kKindExe, 0);
       cover->Width = cover->Height = 40;
       PartColours[cover] = 0xFF0000FF;
     },
     [](TObj*, TObj*& part) { part->SetZOrder(0, 1, nullptr); }, 200, 100, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, RepaintAfterUnwalkedPass, ::testing::ValuesIn(kTreeChanges),
                         [](const ::testing::TestParamInfo<TTreeChange>& info) {
                           // Test names keep only the letters and digits of Name, so "moved by a
                           // statement" becomes movedbyastatement.
                           std::string name;
                           for (const char* c = info.param.Name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
