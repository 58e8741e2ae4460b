#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "core/BusyGuard.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "support/TestRunState.h"

namespace {

const double kPi = std::acos(-1.0);

// Colours of the parts the test painter knows; others paint nothing.
std::map<const TObj*, std::uint32_t> PartColours;
int PaintCalls = 0;

// Paints the part's box in its colour: every pixel whose centre maps into
// the box, composited with the opacity.
void PaintBox(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int opacity) {
  ++PaintCalls;
  auto found = PartColours.find(&part);
  if (found == PartColours.end()) return;
  TImg box(rect);
  if (!box.HasPixels()) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const double lx = m.ia * (x + 0.5) + m.ib * (y + 0.5) + m.ic;
      const double ly = m.id * (x + 0.5) + m.ie * (y + 0.5) + m.if_;
      if (std::abs(lx) <= part.Width / 2.0 && std::abs(ly) <= part.Height / 2.0)
        box.Pixels[std::int64_t{y - rect.top} * box.Width + (x - rect.left)] = found->second;
    }
  }
  box.DrawTo(target, rect, opacity);
}

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A board of three pages, 64 x 64, whose parts paint their boxes.
class ObjRender : public ::testing::Test {
 protected:
  void SetUp() override {
    PartColours.clear();
    PaintCalls = 0;
    Previous = SetPartPainter(PaintBox);
    root->Width = root->Height = 64;
    AddPage(root.get());
    AddPage(root.get());
  }
  void TearDown() override {
    SetPartPainter(Previous);
    TestRunState().InProgress = false;
    PartColours.clear();
  }

  // An executable part (a kind with type data) of size w x h on the root's page 0.
  TObj* Part(TObj* parent, const char* name, std::uint32_t colour, int w = 10, int h = 10) {
    TObj* part = new TObj(parent, name, kKindExe, 0);
    part->Width = w, part->Height = h;
    PartColours[part] = colour;
    return part;
  }

  TImg Render(double position, double s = 1) {
    TImg img(64, 64);
    root->Draw(root.get(), img, position, s, s);
    return img;
  }

  // Only parts with type data are painted.
  TKindWithTypeData executables{kKindExe};
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TPartTransform identity;
  TPartPainter Previous = nullptr;
};

// Every attribute that rendering may override, of every part of the tree, and
// the states the parts keep for their children.
struct TSnapshot {
  std::vector<double> values;
  explicit TSnapshot(TObj* part) { Add(part); }
  void Add(TObj* part) {
    values.insert(values.end(), {part->X, part->Y, part->ScaleX, part->ScaleY, part->Angle,
                                 static_cast<double>(part->Alpha), part->PagePos, static_cast<double>(part->CurPage),
                                 static_cast<double>(part->TargetPage)});
    for (const TPageEntry& page : part->Pages)
      if (page.States)
        for (const auto& s : *page.States)
          values.insert(values.end(), {s->X, s->Y, s->ScaleX, s->ScaleY, s->Angle, static_cast<double>(s->Alpha),
                                       s->PagePos});
    for (TObj* child : part->Children) Add(child);
  }
  bool operator==(const TSnapshot&) const = default;
};

}  // namespace

TEST_F(ObjRender, EachPagePositionShowsThePartsAtTheirStatesAndPutsEverythingBack) {
  // a moves across the pages and fades out; b sits in a holder with pages of
  // its own, which the board's pages turn.
  TObj* a = Part(root.get(), "a", kRed);
  PlaceOn(a, 1, 20);
  PlaceOn(a, 2, 20)->Alpha = 0;
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  holder->Width = holder->Height = 64;
  AddPage(holder);
  PlaceOn(holder, 1, 0)->PagePos = 1;
  PlaceOn(holder, 2, 0)->PagePos = 1;
  TObj* b = Part(holder, "b", kBlue);
  b->Y = -20;
  b->GetPageState(0)->Y = -20;
  PlaceOn(b, 1, -20)->Y = -20;

  const TSnapshot before(root.get());
  struct TCase {
    double position;
    int ax;          // a column of a's box centre
    std::uint32_t a; // a's pixel there
    int bx;
  };
  const TCase cases[] = {
      {0, 0, kRed, 0},
      {1, 20, kRed, -20},
      // Halfway to page 2: the opacity blends to trunc(127.5).
      {1.5, 20, 0x7FFF0000, -20},
      // Between the last page and the page count: toward page 0 again.
      {2.5, 10, 0x7FFF0000, -10},
  };
  for (const TCase& c : cases) {
    const TImg img = Render(c.position);
    EXPECT_EQ(GetImagePixel(img, c.ax, 0), c.a) << c.position;
    EXPECT_EQ(GetImagePixel(img, c.ax + 6, 0), 0u) << c.position;
    EXPECT_EQ(GetImagePixel(img, c.bx, 20), kBlue) << c.position;
    EXPECT_EQ(GetImagePixel(img, c.bx, -20), 0u) << c.position;
    EXPECT_TRUE(TSnapshot(root.get()) == before) << c.position;
    EXPECT_EQ(BusyGuard().Depth(), 0);
    EXPECT_EQ(MessagePumpGuardCount(), 0);
  }
}

TEST_F(ObjRender, DrawingAtTheOwnPositionUsesTheCurrentAttributes) {
  TObj* a = Part(root.get(), "a", kRed);
  a->X = -20;  // not yet written into its state: the state says 0
  EXPECT_EQ(GetImagePixel(Render(0), -20, 0), kRed);
  EXPECT_EQ(GetImagePixel(Render(-1), -20, 0), kRed);
  EXPECT_EQ(a->X, -20);
  // Drawn at another page, it takes its state there.
  PlaceOn(a, 1, 5);
  EXPECT_EQ(GetImagePixel(Render(1), 5, 0), kRed);
  EXPECT_EQ(a->X, -20);
}

TEST_F(ObjRender, CollectingBlendsStatesAndClampsPositions) {
  AddPage(root.get());  // pages 0..3
  TObj* a = Part(root.get(), "a", kRed);
  a->Pages.clear();     // a part without pages of its own
  PlaceOn(a, 2, 0)->PagePos = std::nan("");
  TObjPageState* s3 = PlaceOn(a, 3, 100);
  s3->Alpha = 0;
  s3->PagePos = -4;

  TDrawList list;
  root->CollectDrawList(root.get(), 2.25, 1, 1, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Part, a);
  EXPECT_EQ(a->X, 25);
  EXPECT_EQ(a->Alpha, 191);  // trunc(191.25)
  // A stored position that is no number becomes 0 in the state; the blend is
  // raised to 0 and then lowered below the part's page count.
  EXPECT_EQ(a->Parent->Pages[2].States->back()->PagePos, 0);
  EXPECT_EQ(a->PagePos, -1e-10);
  EXPECT_EQ(a->CurPage, 0);
  for (const TDrawItem& item : list) TObj::RestoreDrawItem(item);
  EXPECT_EQ(a->X, 0);
  EXPECT_EQ(a->Alpha, 255);
  EXPECT_EQ(a->PagePos, 0);
  EXPECT_EQ(root->PagePos, 0);
}

TEST_F(ObjRender, OpacitiesMultiplyDownTheTree) {
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  holder->Alpha = 128;
  TObj* a = Part(holder, "a", kRed);
  a->Alpha = 128;
  TImg img(64, 64);
  root->Draw(root.get(), img, -1, 1, 1);
  EXPECT_EQ(GetImagePixel(img, 0, 0), 0x40FF0000u);  // 255 * 128 / 255 * 128 / 255 = 64
  // Over an opaque page the colour blends.
  img.Fill(0xFFFFFFFF);
  root->Draw(root.get(), img, -1, 1, 1);
  EXPECT_EQ(GetImagePixel(img, 0, 0) >> 24, 0xFFu);
  EXPECT_EQ(GetImagePixel(img, 0, 0) & 0xFF, 0xBFu);  // (255 * 191 + 127) / 255
}

TEST_F(ObjRender, ClipPartOutsideItsParentIsFaintWhileEditingAndGoneWhileRunning) {
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  holder->Width = holder->Height = 20;
  TObj* a = Part(holder, "a", kGreen);
  a->Clip = 1;
  a->X = 10;  // covers x 5..14, the parent x -10..10
  for (bool running : {false, true}) {
    TestRunState().InProgress = running;
    const TImg img = Render(-1);
    EXPECT_EQ(GetImagePixel(img, 7, 0), kGreen) << running;
    EXPECT_EQ(GetImagePixel(img, 13, 0), running ? 0u : 0x7F00FF00u) << running;
  }
  // Drawn as its own ancestor, the part is not clipped.
  TestRunState().InProgress = false;
  TImg img(64, 64);
  a->Draw(a, img, -1, 1, 1);
  EXPECT_EQ(GetImagePixel(img, -5, 0), kGreen);
  EXPECT_EQ(GetImagePixel(img, 4, 0), kGreen);
}

TEST_F(ObjRender, ClipTestHoldsForTinyScalesAndFarPositions) {
  struct TCase {
    double scale;
    double x;  // where the parent lies in the drawing
    int width; // parent and part width before scaling
  };
  // The parent shows 8 pixels wide, the part 16 around it.
  const TCase cases[] = {{0.004, 100008, 2000}, {1, 200008, 8}, {0.004, 8, 2000}};
  for (const TCase& c : cases) {
    TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
    holder->Width = holder->Height = c.width;
    holder->ScaleX = holder->ScaleY = c.scale;
    holder->X = c.x;
    TObj* a = Part(holder, "a", kGreen, c.width * 2, c.width / 2);
    a->Clip = 1;
    const int left = static_cast<int>(c.x) - 8;
    TImg img(TRect{left, -2, left + 16, 2});
    root->Draw(root.get(), img, -1, 1, 1);
    for (int x = left; x < left + 16; ++x) {
      // Pixels are tested at their top-left corners; those on the box's edge
      // depend on the last bit of the inverse map and are left out.
      if (x == left + 4 || x == left + 12) continue;
      const bool inside = x > left + 4 && x < left + 12;
      EXPECT_EQ(GetImagePixel(img, x, 0), inside ? kGreen : 0x7F00FF00u) << c.x << " " << x;
    }
    delete holder;
  }
}

TEST_F(ObjRender, NestedTransformsAndDrawingScale) {
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  holder->ScaleX = holder->ScaleY = 2;
  holder->Angle = kPi / 2;
  TObj* a = Part(holder, "a", kRed);
  a->X = 5;  // 10 to the right in the holder, turned a quarter up: centre (0, -10), 20 x 20
  const TImg img = Render(-1);
  EXPECT_EQ(GetImagePixel(img, 0, -15), kRed);
  EXPECT_EQ(GetImagePixel(img, -9, -1), kRed);
  EXPECT_EQ(GetImagePixel(img, 0, 5), 0u);
  EXPECT_EQ(GetImagePixel(img, 12, -10), 0u);
  // The drawing's own scale halves everything: centre (0, -5), 10 x 10.
  const TImg half = Render(-1, 0.5);
  EXPECT_EQ(GetImagePixel(half, 0, -8), kRed);
  EXPECT_EQ(GetImagePixel(half, 0, -12), 0u);
}

TEST_F(ObjRender, WhoGetsPainted) {
  // A Local part is drawn only inside its parent's own drawing, and only when
  // it is also Clip; a pen inside a figure is the figure's to draw; a part
  // hidden under a kind-0 node still shows.
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  TObj* local = Part(holder, "local", kRed);
  local->Local = 1;
  TObj* localClip = Part(holder, "localClip", kRed);
  localClip->Local = localClip->Clip = 1;
  TObj* figure = new TObj(root.get(), "figure", kKindFigure, 0);
  TObj* pen = new TObj(figure, "pen", kKindPen, 0);
  TObj* blank = new TObj(root.get(), "", kKindBlank, 0);
  PlaceOn(blank, 0, 0);
  blank->Pages.push_back(TPageEntry{});
  blank->Pages[0].States = std::make_unique<TStateList>();
  TObj* under = Part(root.get(), "under", kBlue);
  // Move "under" beneath the blank node.
  root->Pages[0].States->pop_back();
  under->Parent = blank;
  root->Children.erase(std::find(root->Children.begin(), root->Children.end(), under));
  blank->Children.push_back(under);
  auto state = std::make_unique<TObjPageState>();
  state->Child = under;
  blank->Pages[0].States->push_back(std::move(state));
  auto names = [](const TDrawList& list) {
    std::vector<TObj*> parts;
    for (const TDrawItem& item : list) parts.push_back(item.Part);
    return parts;
  };
  TDrawList fromRoot;
  root->CollectDrawList(root.get(), -1, 1, 1, fromRoot);
  EXPECT_EQ(names(fromRoot), (std::vector<TObj*>{root.get(), holder, figure, under}));
  TDrawList fromHolder;
  holder->CollectDrawList(holder, -1, 1, 1, fromHolder);
  EXPECT_EQ(names(fromHolder), (std::vector<TObj*>{holder, localClip}));
  (void)local;
  (void)pen;
}

TEST_F(ObjRender, ControlPartsPaintNothingInEitherMode) {
  TObj* control = new TObj(root.get(), "control", kKindControl, 0);
  PartColours[control] = kRed;
  for (bool running : {false, true}) {
    TestRunState().InProgress = running;
    PaintCalls = 0;
    const TImg img = Render(-1);
    EXPECT_EQ(GetImagePixel(img, 0, 0), 0u);
    EXPECT_EQ(PaintCalls, 0);
  }
}

TEST_F(ObjRender, PartsOutsideTheImageAreNotPainted) {
  TObj* a = Part(root.get(), "a", kRed);
  a->X = 500;
  Render(-1);
  EXPECT_EQ(PaintCalls, 0);
  a->X = 0;
  Render(-1);
  EXPECT_EQ(PaintCalls, 1);
}

TEST_F(ObjRender, HitTestPaintUsesTheOwnAlpha) {
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  holder->Alpha = 0;
  TObj* a = Part(holder, "a", kRed);
  a->Alpha = 200;
  TPartTransform m;
  TImg img(64, 64);
  const TRect bounds = a->CalcBounds(root.get(), 1, 1, &m);
  a->DrawPart(img, bounds, m, root.get(), 1, 1);
  EXPECT_EQ(GetImagePixel(img, 0, 0), 0u);
  a->DrawPartForHitTest(img, bounds, m, root.get(), 1, 1);
  EXPECT_EQ(GetImagePixel(img, 0, 0) >> 24, 200u);
  PaintCalls = 0;
  holder->DrawPartForHitTest(img, img.Bounds, m, root.get(), 1, 1);  // no type data
  EXPECT_EQ(PaintCalls, 0);
}

namespace {
void ThrowingPainter(TObj&, TImg&, const TRect&, const TPartTransform&, int) { throw std::runtime_error("paint"); }
}  // namespace

TEST_F(ObjRender, AFailingPainterLeavesTheTreeAndTheGuardsAsBefore) {
  TObj* a = Part(root.get(), "a", kRed);
  PlaceOn(a, 1, 20)->Alpha = 7;
  const TSnapshot before(root.get());
  SetPartPainter(ThrowingPainter);
  TImg img(64, 64);
  EXPECT_THROW(root->Draw(root.get(), img, 1, 1, 1), std::runtime_error);
  EXPECT_TRUE(TSnapshot(root.get()) == before);
  EXPECT_EQ(BusyGuard().Depth(), 0);
  EXPECT_EQ(MessagePumpGuardCount(), 0);
}
