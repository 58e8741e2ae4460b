/*
 * Checks how a part maps points and boxes into the frames of its ancestors: point transforms up
 * the parent chain, box and corner rectangles, bounds with forward and inverse coefficients at a
 * drawing scale, fallbacks for runaway values, content and union rectangles, per-page transforms,
 * and hit testing with margins and clipping parents. Most tests build a root with one placed part
 * through TPlaced, then compare results with values traced by hand from the part's position,
 * scale, angle and size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

namespace {

// cos(kPi / 2) comes out a tiny nonzero value rather than 0, so turned cases compare with a 1e-12
// tolerance, and some bounds round one unit outward.
const double kPi = std::acos(-1.0);

// A root and one child part with the given placement and size; the size defaults to a 4x4 box
// centred on the part's origin.
struct TPlaced {
  TPlaced(double x, double y, double sx, double sy, double angle, int w = 4, int h = 4) {
    part->X = x, part->Y = y, part->ScaleX = sx, part->ScaleY = sy, part->Angle = angle;
    part->Width = w, part->Height = h;
  }
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  // Declared after root so that root is already built when this initializer calls root.get();
  // swapping the two members would read an unconstructed pointer.
  TObj* part = new TObj(root.get(), "p", kKindControl, 0);
};

}  // namespace

TEST(ObjGeometry, OneStepToTheParent) {
  struct TCase {
    double x, y, sx, sy, angle, px, py, ex, ey;
  };
  // Traced cases: x 5, y -5, scale 2 by 3 sends (1, 1) to (2, 3), then the negated y of 5 is added
  // to give (7, 8). Only the attribute y is negated; the point's own y is already in frame
  // direction. Last case: (1, 0) scaled to (2, 0), turned by pi to (-2, 0), moved by (1, -1) to
  // (-1, -1).
  const TCase cases[] = {
      {10, 10, 1, 1, 0, 0, 0, 10, -10},          // y up in attributes, down in frames
      {0, 0, 1, 1, kPi / 2, 1, 0, 0, -1},        // a quarter turn counterclockwise on the screen
      {0, 0, 1, 1, kPi / 2, 0, 1, 1, 0},
      {5, -5, 2, 3, 0, 1, 1, 7, 8},              // scale, then translate
      {0, 0, -1, 1, 0, 2, 1, -2, 1},             // a negative scale mirrors
      {1, 1, 2, 2, kPi, 1, 0, -1, -1},           // scale, turn, translate in that order
  };
  for (const TCase& c : cases) {
    TPlaced t(c.x, c.y, c.sx, c.sy, c.angle);
    double xs[1] = {c.px}, ys[1] = {c.py};
    // Rewrites the arrays in place; the last argument is the number of points.
    t.part->TransformToAncestor(t.root.get(), xs, ys, 1);
    EXPECT_NEAR(xs[0], c.ex, 1e-12) << c.x << " " << c.angle;
    EXPECT_NEAR(ys[0], c.ey, 1e-12) << c.x << " " << c.angle;
  }
}

// The child at (1, 2) maps (0, 0) to (1, -2) in the part's frame, then to (11, -2) in the root's
// frame after the part's x of 10.
TEST(ObjGeometry, ChainsApplyEveryLevelBelowTheAncestor) {
  TPlaced t(10, 0, 1, 1, 0);
  TObj* child = new TObj(t.part, "c", kKindControl, 0);
  child->X = 1, child->Y = 2;
  t.root->X = 1000;  // the ancestor's own placement is not applied
  double xs[1] = {0}, ys[1] = {0};
  child->TransformToAncestor(t.root.get(), xs, ys, 1);
  EXPECT_EQ(xs[0], 11);
  EXPECT_EQ(ys[0], -2);
  xs[0] = ys[0] = 0;
  // A null ancestor carries the point past the root, so the root's x of 1000 is added: 11 + 1000 =
  // 1011.
  child->TransformToAncestor(nullptr, xs, ys, 1);  // through the root, its placement included
  EXPECT_EQ(xs[0], 1011);
}

TEST(ObjGeometry, BoxAndCornersOfOddAndEvenSizes) {
  struct TCase {
    int w, h;
    TRect box;
    double left, right;
  };
  // An odd size puts the spare unit on the right or bottom of the integer box: width 5 gives -2 to
  // 3. The corners use exact halves instead: -2.5 to 2.5.
  const TCase cases[] = {
      {5, 4, {-2, -2, 3, 2}, -2.5, 2.5},
      {4, 5, {-2, -2, 2, 3}, -2, 2},
      {1, 1, {0, 0, 1, 1}, -0.5, 0.5},
  };
  for (const TCase& c : cases) {
    TPlaced t(0, 0, 1, 1, 0, c.w, c.h);
    EXPECT_EQ(t.part->GetBoxRect(), c.box) << c.w;
    double xs[4], ys[4];
    // GetCornerPoints returns false for each of these unturned parts; the x values of the four
    // corners run left, right, right, left.
    EXPECT_FALSE(t.part->GetCornerPoints(t.root.get(), xs, ys));
    EXPECT_EQ(xs[0], c.left) << c.w;
    EXPECT_EQ(xs[1], c.right) << c.w;
    EXPECT_EQ(xs[2], c.right);
    EXPECT_EQ(xs[3], c.left);
  }
}

TEST(ObjGeometry, BoundsAndTransforms) {
  struct TCase {
    const char* what;
    double x, y, sx, sy, angle;
    int w, h;
    double drawScale;
    TRect bounds;
    TPartTransform m;  // expected, compared where written
  };
  // Coefficients not assigned here keep the defaults of TPartTransform.
  TPartTransform shift;
  shift.fc = 10, shift.ff = -10, shift.ic = -10, shift.if_ = 10;
  TPartTransform scaled;  // scale 2 drawing of a part turned a quarter
  scaled.fa = 0, scaled.fb = 2, scaled.fc = 0, scaled.fd = -2, scaled.fe = 0, scaled.ff = 0;
  scaled.ia = 0, scaled.ib = -0.5, scaled.ic = 0, scaled.id = 0.5, scaled.ie = 0, scaled.if_ = 0;
  TPartTransform zeroX;
  zeroX.fa = 0, zeroX.fb = 0, zeroX.fc = 0, zeroX.fd = 0, zeroX.fe = 1, zeroX.ff = 0;
  zeroX.ia = zeroX.ib = zeroX.ic = zeroX.id = zeroX.ie = zeroX.if_ = 0;
  // Translation: a 4x4 box centred at (10, -10) gives 8 to 12 and -12 to -8. Quarter turn: the 6x2
  // box becomes 2 by 6, doubled to about 4 by 12, but the x extent lies just past 2 and rounds out
  // to 3. Scale x 0 collapses the x extent yet still leaves bounds from -1 to 1, and the singular
  // forward matrix gets an all-zero inverse.
  const TCase cases[] = {
      {"translation", 10, 10, 1, 1, 0, 4, 4, 1, {8, -12, 12, -8}, shift},
      // cos(pi/2) is not exactly 0: the x extents lie a hair past 2 and round outward
      {"quarter turn at scale 2", 0, 0, 1, 1, kPi / 2, 6, 2, 2, {-3, -6, 3, 6}, scaled},
      {"scale x 0", 0, 0, 0, 1, 0, 4, 4, 1, {-1, -2, 1, 2}, zeroX},
  };
  for (const TCase& c : cases) {
    TPlaced t(c.x, c.y, c.sx, c.sy, c.angle, c.w, c.h);
    TPartTransform m;
    EXPECT_EQ(t.part->CalcBounds(t.root.get(), c.drawScale, 0, &m), c.bounds) << c.what;
    // The i coefficients form the inverse mapping and the f coefficients the forward one; all
    // twelve are compared.
    const double got[12] = {m.ia, m.ib, m.ic, m.id, m.ie, m.if_, m.fa, m.fb, m.fc, m.fd, m.fe, m.ff};
    const double want[12] = {c.m.ia, c.m.ib, c.m.ic, c.m.id, c.m.ie, c.m.if_,
                             c.m.fa, c.m.fb, c.m.fc, c.m.fd, c.m.fe, c.m.ff};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << c.what << " coefficient " << i;
  }
}

TEST(ObjGeometry, BoundsAgainstItself) {
  TPlaced t(3, 4, 1, 1, 0, 5, 4);
  TPartTransform m;
  // Measured against itself, the part's own x 3 and y 4 are not applied: half sizes 2.5 and 2
  // doubled by the drawing scale give 5 and 4.
  EXPECT_EQ(t.part->CalcBounds(t.part, 2, 0, &m), (TRect{-5, -4, 5, 4}));
  EXPECT_EQ(m.fa, 2);
  EXPECT_EQ(m.ia, 0.5);
  EXPECT_EQ(t.part->CalcBounds(t.part, 0, 0, &m), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(m.ia, 0);  // a zero drawing scale leaves a zero inverse, not infinities
}

TEST(ObjGeometry, RunawayGeometryGivesTheFallbackRectangle) {
  // An x of 1e300 with an x scale of 1e300, and later a NaN x, both yield the fixed rectangle from
  // -1 to 1.
  TPlaced t(1e300, 0, 1e300, 1, 0);
  EXPECT_EQ(t.part->CalcBounds(t.root.get(), 1, 0, nullptr), (TRect{-1, -1, 1, 1}));
  t.part->X = std::nan("");
  EXPECT_EQ(t.part->CalcBounds(t.root.get(), 1, 0, nullptr), (TRect{-1, -1, 1, 1}));
}

TEST(ObjGeometry, ContentRectIsAtLeastSixteenSquare) {
  struct TCase {
    int w, h, width, height;
  };
  // Sizes under 16 are raised, and the expected values keep their parity: 4 becomes 16, while 15
  // and 1 become 17. Sizes of 16 or more are kept.
  for (const TCase& c : {TCase{4, 30, 16, 30}, TCase{15, 20, 17, 20}, TCase{40, 1, 40, 17}}) {
    TPlaced t(0, 0, 1, 1, 0, c.w, c.h);
    const TRect r = t.part->GetContentRect(false);
    EXPECT_EQ(r.Width(), c.width) << c.w;
    EXPECT_EQ(r.Height(), c.height) << c.h;
  }
}

TEST(ObjGeometry, UnionBoundsLeaveOutRunawayParts) {
  TPlaced t(0, 0, 1, 1, 0, 20, 20);
  TObj* small = new TObj(t.part, "s", kKindControl, 0);
  small->X = 30, small->Width = small->Height = 10;
  // Part box -10 to 10; the 10x10 child at x 30 covers 25 to 35 and -5 to 5, so the union runs
  // from -10 to 35.
  EXPECT_EQ(t.part->GetUnionBounds(t.root.get(), 1, 1, false), (TRect{-10, -10, 35, 10}));
  TObj* huge = new TObj(t.part, "h", kKindControl, 0);
  // A child 20000 wide is left out of the union rather than widening it.
  huge->Width = 20000;
  EXPECT_EQ(t.part->GetUnionBounds(t.root.get(), 1, 1, false), (TRect{-10, -10, 35, 10}));
  small->X = 12000;  // the union would pass 10000: refused
  EXPECT_EQ(t.part->GetUnionBounds(t.root.get(), 1, 1, false), (TRect{-10, -10, 10, 10}));
  t.part->Width = 20000;  // the part itself starts from the small box
  small->X = 0;
  // With the part 20000 wide, the union starts from a 16x16 box at -8 to 8; the 10x10 child at x 0
  // lies inside it.
  EXPECT_EQ(t.part->GetUnionBounds(t.root.get(), 1, 1, false), (TRect{-8, -8, 8, 8}));
  TObj* pen = new TObj(t.part, "pen", kKindPen, 0);
  pen->X = 500;
  // With the last argument true, the pen-kind child at x 500 adds nothing to the union.
  EXPECT_EQ(t.part->GetUnionBounds(t.root.get(), 1, 1, true), (TRect{-8, -8, 8, 8}));
}

TEST(ObjGeometry, TransformAtPageBlendsTheStates) {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  AddPage(root.get());
  TObj* part = new TObj(root.get(), "p", kKindControl, 0);
  TObjPageState* s0 = part->GetPageState(0);
  s0->X = 10, s0->ScaleX = 2, s0->Alpha = 128;
  PlaceOn(part, 1, 50)->Alpha = 255;
  double xs[1] = {1}, ys[1] = {1}, sx, sy, angle;
  int alpha;
  // Page 0 state: x scale 2 takes (1, 1) to (2, 1), then x 10 gives (12, 1); scale and opacity
  // come back from the same state.
  part->TransformAtPage(root.get(), 0, xs, ys, 1, sx, sy, angle, alpha);
  EXPECT_EQ(xs[0], 12);
  EXPECT_EQ(ys[0], 1);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(alpha, 128);
  TPartTransform m;
  // PlaceOn put the part at x 50 on page 1, so the forward x shift is 50 and the inverse shift is
  // -50.
  part->GetPageTransform(root.get(), 1, m, sx, sy, angle, alpha);
  EXPECT_EQ(m.fc, 50);
  EXPECT_EQ(m.ic, -50);
  EXPECT_EQ(alpha, 255);
  TObj* off = new TObj(root.get(), "o", kKindControl, 0);  // on page 0 only
  xs[0] = 3;
  // A part with no state on page 1 leaves the point as it was and reports scale 1 and opacity 255.
  off->TransformAtPage(root.get(), 1, xs, ys, 1, sx, sy, angle, alpha);
  EXPECT_EQ(xs[0], 3);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(alpha, 255);
}

TEST(ObjGeometry, HitTestReach) {
  struct TCase {
    int margin;
    double drawScale, x;
    bool hit;
  };
  // Margin 5 adds 5 drawing pixels to the half width of 2: reach 7 at scale 1, and 2 + 5 / 2 = 4.5
  // at scale 2. Margin 0 reaches 24 local units at scale 1 and 12 at scale 2, as the table
  // expects.
  const TCase cases[] = {
      {0, 1, 24, true},   {0, 1, 24.5, false}, {0, 1, -24, true},
      {5, 1, 7, true},    {5, 1, 7.5, false},  {5, 1, -7, true},
      {0, 2, 12, true},   {0, 2, 12.5, false},  // at scale 2 a drawing pixel is half a local one
      {5, 2, 4.5, true},  {5, 2, 4.6, false},
  };
  for (const TCase& c : cases) {
    TPlaced t(0, 0, 1, 1, 0);
    TPartTransform m;
    t.part->CalcBounds(t.root.get(), c.drawScale, 0, &m);
    EXPECT_EQ(t.part->HitTest(t.root.get(), c.x, 0, c.margin, m), c.hit)
        << "margin " << c.margin << " scale " << c.drawScale << " x " << c.x;
    // The same reach is checked along y with x at 0.
    EXPECT_EQ(t.part->HitTest(t.root.get(), 0, c.x, c.margin, m), c.hit) << "y";
  }
}

TEST(ObjGeometry, ClippingParentHidesWhatLiesOutsideItsBox) {
  TPlaced t(0, 0, 1, 1, 0, 20, 20);
  TObj* child = new TObj(t.part, "c", kKindControl, 0);
  child->X = 30, child->Width = child->Height = 4, child->Clip = 1;
  TPartTransform m;
  // m stays as computed at x 30; the results below change only through X, Clip and the engine's
  // selection.
  child->CalcBounds(t.root.get(), 1, 0, &m);
  EXPECT_FALSE(child->HitTest(t.root.get(), 0, 0, 1, m));
  child->X = 9;
  EXPECT_TRUE(child->HitTest(t.root.get(), 0, 0, 1, m));
  child->X = 30;
  TRecordingRunEngine engine;
  // Selecting the clipping parent makes the child hittable even though it lies outside the
  // parent's box.
  engine.Selected = t.part;
  EXPECT_TRUE(child->HitTest(t.root.get(), 0, 0, 1, m));
  engine.Selected = nullptr;
  child->Clip = 0;
  EXPECT_TRUE(child->HitTest(t.root.get(), 0, 0, 1, m));
}
