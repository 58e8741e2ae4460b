// Draws the board's cursor and share-icon artwork into assets/:
//   g++ -std=c++20 -O2 -Isrc tools/draw_cursor_art.cpp -lpng -o /tmp/draw_cursor_art
//   /tmp/draw_cursor_art assets
// writes assets/cursors/NAME.png (32 x 32 RGBA, one per cursor of
// core/CursorIds.h, drawn around that table's hot spot) and
// assets/icons/share.png (the 34 share icons side by side, opaque). The
// pictures are committed; run this again only to change them.
//
// Cursors are dark shapes with a one-pixel light rim, so that they show on
// dark and light boards alike. Icons keep the colours their painters look
// for: white around the picture (the keyed copies make it transparent), the
// pen icons' ink at column 12, row 20 and the paint icons' paint at column 8,
// row 15 (both recoloured by their parts), the sound icons' cabinet and the
// MIDI icons' body 0xC6C6C6 (tinted while their part animates).
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ArtShapes.h"
#include "core/CursorIds.h"

namespace {

Shape CapsuleRing(P a, P b, double r0, double r1) {
  return [=](P p) {
    const double d = SegmentDistance(p, a, b);
    return d >= r0 && d <= r1;
  };
}
// Pixels x0..x1, y0..y1 inclusive.
Shape Box(int x0, int y0, int x1, int y1) {
  return [=](P p) { return p.x >= x0 && p.x <= x1 + 1 && p.y >= y0 && p.y <= y1 + 1; };
}
Shape Union(std::initializer_list<Shape> shapes) {
  std::vector<Shape> all(shapes);
  return [all](P p) {
    for (const Shape& s : all)
      if (s(p)) return true;
    return false;
  };
}

// A point along a direction from an anchor: anchor + t * dir + s * normal.
struct Frame {
  P origin, dir, normal;
  P operator()(double t, double s) const { return origin + t * dir + s * normal; }
};
Frame Diagonal(P origin) { return {origin, {M_SQRT1_2, -M_SQRT1_2}, {M_SQRT1_2, M_SQRT1_2}}; }

// ---- Cursors: 0 transparent, 1 dark, 2 light ----

constexpr int S = 32;

struct Cursor {
  int c[S][S] = {};

  std::vector<std::vector<bool>> Mask(const Shape& shape) const {
    std::vector<std::vector<bool>> m(S, std::vector<bool>(S));
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) m[y][x] = shape({x + 0.5, y + 0.5});
    return m;
  }
  void Fill(const Shape& shape, int code = 1) {
    const auto m = Mask(shape);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x)
        if (m[y][x]) c[y][x] = code;
  }
  // Dark edge, light inside.
  void Hollow(const Shape& shape) {
    const auto m = Mask(shape);
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < S && y < S && m[y][x]; };
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x)
        if (m[y][x]) c[y][x] = in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1) ? 2 : 1;
  }
  void Dot(int x, int y, int code = 1) { c[y][x] = code; }
  // The light rim around everything drawn.
  void Rim() {
    int copy[S][S];
    std::copy(&c[0][0], &c[0][0] + S * S, &copy[0][0]);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        if (copy[y][x]) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < S && ny < S && copy[ny][nx]) c[y][x] = 2;
          }
      }
  }
};

// 3 x 5 letters for the badges that tell variants apart.
const char* Glyph(char letter) {
  switch (letter) {
    case 'A': return "010101111101101";
    case 'C': return "011100100100011";
    case 'M': return "1000111011101011000110001";
    case 'R': return "110101110101101";
    case 'S': return "011100010001110";
    case 'W': return "1000110001101011101110001";
  }
  return "111111111111111";
}

// A dark tag with a light letter (3 x 5, or 5 x 5 for M and W), top-left
// corner at (x, y).
void Badge(Cursor& k, int x, int y, char letter) {
  const char* g = Glyph(letter);
  const int w = std::string(g).size() == 25 ? 5 : 3;
  k.Fill(Box(x, y, x + w + 1, y + 6));
  for (int r = 0; r < 5; ++r)
    for (int col = 0; col < w; ++col)
      if (g[r * w + col] == '1') k.Dot(x + 1 + col, y + 1 + r, 2);
}

P Hot(int id) {
  const TCursorArt& art = kCursorArt[id - kFirstCursorId];
  return {art.HotX + 0.5, art.HotY + 0.5};
}

void Arrow(Cursor& k) {
  const P o{1.0, 0.6};
  std::vector<P> pts{{0, 0}, {0, 20}, {4.6, 15.6}, {8, 23}, {11.2, 21.6}, {7.8, 14.6}, {14, 14.6}};
  for (P& p : pts) p = o + p;
  k.Fill(Poly(pts));
  k.Dot(1, 1);
}

// A pen from the tip (the hot spot) up to the right: w half width, len length.
void Pen(Cursor& k, P tip, double w, double len, bool solid) {
  const Frame f = Diagonal(tip);
  const Shape body = Poly({f(6, -w), f(len, -w), f(len, w), f(6, w)});
  if (solid) k.Fill(body);
  else k.Hollow(body);
  k.Fill(Poly({f(-0.6, 0), f(6.5, -w), f(6.5, w)}));
  k.Fill(Poly({f(len - 2.5, -w), f(len, -w), f(len, w), f(len - 2.5, w)}));
  k.Dot(static_cast<int>(tip.x), static_cast<int>(tip.y));
}

// A broad marker whose flat nib sits on the hot spot.
void Marker(Cursor& k, P tip) {
  const Frame f = Diagonal(tip);
  k.Hollow(Poly({f(6, -4.5), f(25, -4.5), f(25, 4.5), f(6, 4.5)}));
  k.Fill(Poly({f(-0.6, -1.6), f(-0.6, 1.6), f(6.5, 4.5), f(6.5, -4.5)}));
  k.Fill(Poly({f(21, -4.5), f(25, -4.5), f(25, 4.5), f(21, 4.5)}));
  k.Dot(static_cast<int>(tip.x), static_cast<int>(tip.y));
}

// A frame turned by an angle: local x along e, local y along d.
struct Turned {
  P c, e, d;
  Turned(P centre, double degrees) : c(centre) {
    const double a = degrees * M_PI / 180;
    e = {std::cos(a), std::sin(a)};
    d = {-std::sin(a), std::cos(a)};
  }
  P At(double x, double y) const { return c + x * e + y * d; }
  Shape Of(Shape local) const {
    const Turned t = *this;
    return [t, local](P p) {
      const P q = p - t.c;
      return local({q.x * t.e.x + q.y * t.e.y, q.x * t.d.x + q.y * t.d.y});
    };
  }
};

Shape Ellipse(P c, double rx, double ry) {
  return [=](P p) { return std::pow((p.x - c.x) / rx, 2) + std::pow((p.y - c.y) / ry, 2) <= 1; };
}

// A pail tipped to the lower left, paint running out onto the hot spot.
void Bucket(Cursor& k, P drop) {
  const Turned t({18, 11.5}, -125);
  k.Hollow(t.Of(Poly({{-7.5, -4}, {7.5, -4}, {5.5, 9}, {-5.5, 9}})));
  k.Fill(t.Of(Arc({0, -2}, 9.5, 10.7, 20, 160)));
  k.Fill(t.Of(Ellipse({0, -4}, 7.8, 2.8)));
  k.Fill(Capsule(t.At(-5, -3.5), drop + P{0.8, -3.0}, 1.4));
  k.Fill(Disc(drop + P{0.3, -1.4}, 2.1));
  k.Dot(static_cast<int>(drop.x), static_cast<int>(drop.y));
}

// A rubber eraser tilted across the hot spot: the rubbing end dark, the
// sleeve light.
void Rubber(Cursor& k, P c, double hu, double hv) {
  const P u{std::cos(-M_PI / 6), std::sin(-M_PI / 6)}, v{-u.y, u.x};
  auto at = [&](double a, double b) { return c + a * u + b * v; };
  k.Hollow(Poly({at(-hu, -hv), at(hu, -hv), at(hu, hv), at(-hu, hv)}));
  k.Fill(Poly({at(-hu, -hv), at(-hu * 0.15, -hv), at(-hu * 0.15, hv), at(-hu, hv)}));
}

// The board eraser, tilted across (15, 15): a light handle with a ridge
// over a dark felt; hu its half length.
void BoardEraser(Cursor& k, double hu = 11) {
  const Turned t({15.5, 15.5}, -20);
  k.Hollow(t.Of(Poly({{-hu, -6}, {hu, -6}, {hu, 1.5}, {-hu, 1.5}})));
  k.Fill(t.Of(Poly({{-hu, 1}, {hu, 1}, {hu, 5.5}, {-hu, 5.5}})));
  k.Fill(t.Of(Capsule({-hu + 4, -2.5}, {hu - 4, -2.5}, 0.6)));
}

void Hand(Cursor& k, bool pressed) {
  const Shape hand = Union({Capsule({11.5, 2.6}, {11.5, 14}, 2.2), Capsule({15.5, 12.5}, {15.5, 16}, 1.7),
                            Capsule({18.6, 13}, {18.6, 16}, 1.7), Capsule({21.4, 14}, {21.4, 17}, 1.6),
                            Poly({{9.3, 14}, {23, 15}, {23, 23}, {20.5, 26}, {11.5, 26}, {9.3, 22}}),
                            Capsule({9.6, 20.5}, {5.2, 15.5}, 2.0)});
  k.Hollow(hand);
  k.Fill(Box(14, 13, 14, 17));
  k.Fill(Box(17, 14, 17, 17));
  k.Fill(Box(20, 15, 20, 18));
  k.Hollow(Box(11, 25, 21, 29));
  if (pressed) {
    k.Fill(Capsule({4, 2}, {6.5, 4.5}, 0.6));
    k.Fill(Capsule({19, 2}, {16.5, 4.5}, 0.6));
    k.Fill(Capsule({3.5, 8.5}, {6.5, 8.5}, 0.6));
    k.Fill(Capsule({16.5, 8.5}, {19.5, 8.5}, 0.6));
  }
  k.Dot(11, 1);
}

void OpenHand(Cursor& k) {
  for (double x : {10.5, 14.0, 17.5, 21.0}) k.Hollow(Capsule({x, x == 10.5 || x == 21.0 ? 6.0 : 4.0}, {x, 15}, 1.75));
  k.Hollow(Poly({{8.6, 13.5}, {22.8, 13.5}, {23, 22}, {20, 26}, {12, 26}, {8.6, 22}}));
  k.Hollow(Capsule({9.5, 20.5}, {5.0, 14.5}, 1.9));
}

void ClosedHand(Cursor& k) {
  for (int i = 0; i < 4; ++i) k.Hollow(Box(9 + 4 * i, 9, 12 + 4 * i, 14));
  k.Hollow(Poly({{8.6, 13}, {24.8, 13}, {24.8, 22}, {21.5, 26}, {12, 26}, {8.6, 22}}));
  k.Hollow(Capsule({10, 19}, {15, 17}, 1.7));
}

void FourWay(Cursor& k) {
  const P c{15.5, 15.5};
  k.Fill(Capsule({6, 15.5}, {25, 15.5}, 1.0));
  k.Fill(Capsule({15.5, 6}, {15.5, 25}, 1.0));
  for (P d : {P{1, 0}, P{-1, 0}, P{0, 1}, P{0, -1}}) {
    const P n{-d.y, d.x};
    k.Fill(Poly({c + 14.8 * d, c + 9.5 * d + 4.3 * n, c + 9.5 * d - 4.3 * n}));
  }
}

void DoubleArrow(Cursor& k, P d) {
  const P c{15.5, 15.5}, n{-d.y, d.x};
  k.Fill(Capsule(c - 9 * d, c + 9 * d, 1.1));
  for (double sgn : {1.0, -1.0}) {
    const P e = sgn * d;
    k.Fill(Poly({c + 13.5 * e, c + 8 * e + 4.6 * n, c + 8 * e - 4.6 * n}));
  }
}

void TurnArrow(Cursor& k) {
  const P c{15.5, 15.5};
  k.Fill(Arc(c, 6.8, 9.2, 20, 300));
  const double a = 300 * M_PI / 180;
  const P at = c + 8 * P{std::cos(a), std::sin(a)}, t{-std::sin(a), std::cos(a)}, r{std::cos(a), std::sin(a)};
  k.Fill(Poly({at + 5.5 * t, at - 0.8 * t + 5 * r, at - 0.8 * t - 5 * r}));
}

// Two interlocking links along a diagonal; k the size.
void Links(Cursor& k, P from, double len, double r0, double r1) {
  const P d{M_SQRT1_2, -M_SQRT1_2};
  k.Fill(CapsuleRing(from, from + len * d, r0, r1));
  const P second = from + (len + r1 + r0) * d;
  k.Fill(CapsuleRing(second, second + len * d, r0, r1));
}

void Crosshair(Cursor& k) {
  k.Fill(Box(15, 2, 15, 12));
  k.Fill(Box(15, 19, 15, 29));
  k.Fill(Box(2, 15, 12, 15));
  k.Fill(Box(19, 15, 29, 15));
  k.Dot(15, 15);
}

void Scissors(Cursor& k) {
  const P pivot{13, 13};
  k.Fill(Capsule({2.8, 5.2}, pivot, 1.3));
  k.Fill(Capsule({5.2, 2.8}, pivot, 1.3));
  k.Fill(Capsule(pivot, {17.5, 21}, 1.3));
  k.Fill(Capsule(pivot, {21, 17.5}, 1.3));
  k.Fill(Arc({18.5, 24.5}, 2.0, 4.0, -180, 180));
  k.Fill(Arc({24.5, 18.5}, 2.0, 4.0, -180, 180));
  k.Fill(Disc(pivot + P{0.5, 0.5}, 0.8), 2);
}

Cursor DrawCursor(int id) {
  Cursor k;
  const P hot = Hot(id);
  switch (id) {
    case CURPTOFF: Hand(k, false); break;
    case CURPTON: Hand(k, true); break;
    case CURDROFF: FourWay(k); break;
    case CURDRON: FourWay(k); k.Hollow(Disc({15.5, 15.5}, 4.2)); break;
    case CURGROFF: OpenHand(k); break;
    case CURGRON: ClosedHand(k); break;
    case CURDEF: Arrow(k); break;
    case CURPUTOFF: Arrow(k); k.Hollow(Box(18, 18, 29, 28)); k.Fill(Box(21, 21, 26, 25), 2); break;
    case CURPUTON: Arrow(k); k.Fill(Box(18, 18, 29, 28)); break;
    case CURPN: Pen(k, hot, 3.2, 24, false); k.Hollow(Poly({{19, 30}, {30.5, 30}, {24.75, 20}})); break;
    case CURCPN: Pen(k, hot, 3.2, 24, false); k.Fill(Arc({25, 25}, 3.3, 5.0, -180, 180)); break;
    case CURMPN: Marker(k, hot); break;
    case CURER: Rubber(k, {15.5, 15.5}, 11, 6); break;
    case CURLINE: Crosshair(k); k.Fill(Capsule({20.5, 28}, {28, 20.5}, 0.9)); break;
    case CURERLIN: k.Fill(Capsule({3, 28}, {28, 3}, 0.8)); Rubber(k, {15.5, 15.5}, 7.5, 4.2); break;
    case CURDPN:
      Pen(k, hot, 3.2, 24, false);
      for (int i = 0; i < 4; ++i) k.Fill(Box(19 + 3 * i, 28 - 3 * i, 20 + 3 * i, 29 - 3 * i));
      break;
    case CURCONNECT: Arrow(k); Links(k, {18.5, 28}, 2.5, 1.0, 2.4); break;
    case CURCAPPN:
      Pen(k, hot, 3.2, 24, false);
      for (Shape s : {Box(19, 19, 22, 19), Box(19, 19, 19, 22), Box(27, 19, 30, 19), Box(30, 19, 30, 22),
                      Box(19, 30, 22, 30), Box(19, 27, 19, 30), Box(27, 30, 30, 30), Box(30, 27, 30, 30)})
        k.Fill(s);
      break;
    case CURSIZEH: DoubleArrow(k, {1, 0}); break;
    case CURSIZEV: DoubleArrow(k, {0, 1}); break;
    case CURSIZERT: DoubleArrow(k, {M_SQRT1_2, -M_SQRT1_2}); break;
    case CURSIZELT: DoubleArrow(k, {M_SQRT1_2, M_SQRT1_2}); break;
    case CURSIZEC: TurnArrow(k); break;
    case CURPT: Bucket(k, hot); break;
    case CURCPT: Bucket(k, hot); Badge(k, 25, 23, 'C'); break;
    case CURMPT: Bucket(k, hot); Badge(k, 23, 23, 'M'); break;
    case CURERPT: Bucket(k, hot); k.Hollow(Box(22, 23, 30, 26)); k.Fill(Box(22, 27, 30, 29)); break;
    case CURCAPPT:
      Bucket(k, hot);
      for (Shape s : {Box(22, 22, 24, 22), Box(22, 22, 22, 24), Box(28, 22, 30, 22), Box(30, 22, 30, 24),
                      Box(22, 30, 24, 30), Box(22, 28, 22, 30), Box(28, 30, 30, 30), Box(30, 28, 30, 30)})
        k.Fill(s);
      break;
    case CURSPD: {
      const Frame f = Diagonal(hot);
      k.Fill(Capsule(f(0.6, 0), f(10, 0), 1.0));
      k.Hollow(Capsule(f(10, 0), f(22, 0), 2.6));
      k.Fill(Capsule(f(21, 0), f(23, 0), 3.6));
      k.Fill(Disc(f(28.5, 0), 4.2));
      k.Dot(1, 30);
      break;
    }
    case CURZOOM:
      k.Fill(Arc({11.5, 11.5}, 6.4, 8.6, -180, 180));
      k.Fill(Capsule({18, 18}, {27.5, 27.5}, 2.5));
      k.Fill(Capsule({8.5, 11.5}, {14.5, 11.5}, 0.7));
      k.Fill(Capsule({11.5, 8.5}, {11.5, 14.5}, 0.7));
      break;
    case CURMARKER: Pen(k, hot, 3.6, 26, true); break;
    case CURCUT: Scissors(k); break;
    case CURTMERA: BoardEraser(k); break;
    case CURLINKDRAG: Links(k, {7, 24}, 6.5, 1.6, 3.5); break;
    case CURLINKOFF: Hand(k, false); Links(k, {2.5, 29}, 2.5, 1.0, 2.4); break;
    case CURLINKON: Hand(k, true); Links(k, {2.5, 29}, 2.5, 1.0, 2.4); break;
    case CURMARKER1: Pen(k, hot, 2.2, 19, false); break;
    case CURTMERA1: BoardEraser(k); k.Hollow(Disc({15.5, 15.5}, 3.2)); break;
    case CURDEFTM: Arrow(k); k.Hollow(Box(17, 19, 30, 29)); k.Fill(Capsule({19.5, 26.5}, {27.5, 22}, 0.7)); break;
    case CURTMERAR: BoardEraser(k); Badge(k, 1, 1, 'R'); break;
    case CURTMERAS: BoardEraser(k, 7); Badge(k, 1, 1, 'S'); break;
    case CURDEFDLG: Arrow(k); k.Hollow(Box(17, 18, 30, 29)); k.Fill(Box(17, 18, 30, 20)); break;
    case CURTMERAA: BoardEraser(k); Badge(k, 1, 1, 'A'); break;
    case CURTMERAC: BoardEraser(k); Badge(k, 1, 1, 'C'); break;
    case CURTMERAW: BoardEraser(k, 14); Badge(k, 1, 1, 'W'); break;
    case CURPOINT: k.Fill(Disc({15.5, 15.5}, 2.3)); break;
    case CURHIDE: return k;  // nothing shows
  }
  k.Rim();
  return k;
}

// ---- Icons: opaque colour pictures on white ----

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrey = 0xFF808080, kLight = 0xFFE8E8E8;
constexpr uint32_t kInkKey = 0xFFFF0000;    // pens: recoloured with the pen colour
constexpr uint32_t kPaintKey = 0xFF00FF00;  // paints: recoloured with the paint colour
constexpr uint32_t kTintBody = 0xFFC6C6C6;  // sound and MIDI: tinted while the part animates

struct Icon {
  uint32_t c[S][S];
  Icon() {
    for (auto& row : c)
      for (auto& v : row) v = kWhite;
  }
  void Fill(const Shape& shape, uint32_t colour) {
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x)
        if (shape({x + 0.5, y + 0.5})) c[y][x] = colour;
  }
  // Filled with colour, edged with edge.
  void Framed(const Shape& shape, uint32_t colour, uint32_t edge = kBlack) {
    std::vector<std::vector<bool>> m(S, std::vector<bool>(S));
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) m[y][x] = shape({x + 0.5, y + 0.5});
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < S && y < S && m[y][x]; };
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x)
        if (m[y][x]) c[y][x] = in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1) ? colour : edge;
  }
};

// Pen icons: a stroke of ink through (12, 20) and the pen that drew it.
Icon PenIcon(int mode) {
  Icon k;
  const double widths[9] = {1.6, 3.2, 2.2, 2.2, 1.0, 2.6, 1.6, 2.2, 1.6};
  const double w = widths[mode];
  const std::vector<P> path{{3, 25}, {7.5, 21}, {12.5, 20.5}, {17, 22.5}, {21, 20}};
  if (mode == 2)  // an edged stroke
    for (size_t i = 0; i + 1 < path.size(); ++i) k.Fill(Capsule(path[i], path[i + 1], w + 1), kBlack);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (mode == 6 && i % 2 == 1) continue;  // a broken line
    k.Fill(Capsule(path[i], path[i + 1], w), kInkKey);
  }
  if (mode == 3) {
    // Draws nothing: the stroke only outlined.
    for (size_t i = 0; i + 1 < path.size(); ++i) k.Fill(CapsuleRing(path[i], path[i + 1], w - 0.9, w), kGrey);
    k.Fill(Disc({12.5, 20.5}, 0.8), kInkKey);
  }
  if (mode == 7) k.Fill(Capsule({5, 28}, {19, 26}, 1.0), kInkKey);
  if (mode == 8) k.Fill(Capsule({5, 16.5}, {19, 15.5}, 0.8), kInkKey);
  const Frame f = Diagonal({21, 20});
  const double hw = mode == 1 || mode == 5 ? 3.4 : 2.6;
  k.Framed(Poly({f(5, -hw), f(15, -hw), f(15, hw), f(5, hw)}), mode == 5 ? kWhite : 0xFFF0D060);
  k.Framed(Poly({f(-0.5, 0), f(5.5, -hw), f(5.5, hw)}), 0xFFF0E0C0);
  k.Fill(Poly({f(-0.5, 0), f(2.2, -1.2), f(2.2, 1.2)}), mode == 3 ? kGrey : kInkKey);
  return k;
}

// Paint icons: a pail pouring paint that pools around (8, 15).
Icon PaintIcon(int blend) {
  Icon k;
  const Turned t({20.5, 10.5}, -125);
  k.Framed(t.Of(Poly({{-7, -4}, {7, -4}, {5, 8}, {-5, 8}})), 0xFFB0B8C8);
  k.Fill(t.Of(Box(-6, 3, 5, 3)), 0xFF606878);
  k.Framed(t.Of(Ellipse({0, -4}, 7.2, 2.6)), 0xFF303030);
  if (blend == 3) {
    // Fills nothing: an empty outline where the paint would be.
    k.Fill(Arc({8, 17}, 5, 6.5, -180, 180), kGrey);
    k.Fill(Disc({8.5, 15.5}, 0.8), kPaintKey);
  } else {
    k.Fill(Capsule(t.At(-4, -3.5), {9, 15}, 1.6), kPaintKey);
    k.Fill(Disc({8, 18}, 4.5 + 0.4 * blend), kPaintKey);
    if (blend == 1) k.Fill(Box(4, 26, 12, 27), kPaintKey);
    if (blend == 2) k.Fill(Disc({14, 24}, 2), kPaintKey);
    if (blend == 4) k.Fill(Arc({8, 20}, 1.6, 2.4, -180, 180), kBlack);
    if (blend == 5) k.Fill(Box(6, 18, 10, 20), kWhite);
  }
  return k;
}

void Speaker(Icon& k) {
  k.Framed(Box(1, 2, 30, 29), kTintBody);
  k.Framed(Poly({{4, 12}, {10, 12}, {17, 5}, {17, 27}, {10, 20}, {4, 20}}), 0xFF404040);
}

void Waves(Icon& k, uint32_t colour) {
  k.Fill(Arc({17, 16}, 4, 5.5, -50, 50), colour);
  k.Fill(Arc({17, 16}, 8, 9.5, -50, 50), colour);
  k.Fill(Arc({17, 16}, 12, 13.5, -45, 45), colour);
}

void Keyboard(Icon& k) {
  k.Framed(Box(2, 15, 29, 29), kTintBody);
  for (int x = 3; x < 29; x += 4) k.Fill(Box(x, 19, x + 2, 28), kWhite);
  for (int x = 5; x < 27; x += 4)
    if (x != 13) k.Fill(Box(x, 19, x + 1, 24), kBlack);
}

void Note(Icon& k, uint32_t colour) {
  k.Fill(Disc({8, 11}, 2.6), colour);
  k.Fill(Box(10, 2, 10, 11), colour);
  k.Fill(Poly({{10, 2}, {15, 4}, {15, 6}, {10, 4.5}}), colour);
}

Icon RecordIcon(int state) {
  Icon k;
  k.Framed(Disc({15.5, 15.5}, 13), state == 0 ? kLight : 0xFF303030);
  switch (state) {
    case 0: k.Fill(Arc({15.5, 15.5}, 5, 6.5, -180, 180), kGrey); break;
    case 1: k.Fill(Arc({15.5, 15.5}, 5.5, 7.5, -180, 180), 0xFFE02020); break;
    case 2: k.Fill(Disc({15.5, 15.5}, 7), 0xFFE02020); break;
    case 3: k.Fill(Poly({{12, 9}, {23, 15.5}, {12, 22}}), kWhite); break;
    case 4: k.Fill(Poly({{12, 9}, {23, 15.5}, {12, 22}}), 0xFF30D030); break;
    case 5: k.Fill(Box(10, 9, 13, 22), kWhite); k.Fill(Box(18, 9, 21, 22), kWhite); break;
  }
  return k;
}

// The pointer of a recorded pointer part, its tip at (8, 8); a light rim
// keeps it clear of the white that the keyed copy removes.
Icon PointerIcon(int kind) {
  Cursor k;
  const P tip{8.5, 8.5};
  switch (kind) {
    case 0: {
      std::vector<P> pts{{0, 0}, {0, 17}, {4, 13.3}, {7, 19.5}, {9.5, 18.4}, {6.6, 12.4}, {12, 12.4}};
      for (P& p : pts) p = P{8, 8} + p;
      k.Fill(Poly(pts));
      break;
    }
    case 1: {
      // The pen comes in from the upper left this time, so the tip stays at (8, 8).
      const Frame f{tip, {M_SQRT1_2, M_SQRT1_2}, {M_SQRT1_2, -M_SQRT1_2}};
      k.Hollow(Poly({f(6, -3), f(20, -3), f(20, 3), f(6, 3)}));
      k.Fill(Poly({f(-0.6, 0), f(6.5, -3), f(6.5, 3)}));
      break;
    }
    case 2: {
      const P u{M_SQRT1_2, M_SQRT1_2}, v{-M_SQRT1_2, M_SQRT1_2};
      auto at = [&](double a, double b) { return tip + a * u + b * v; };
      k.Hollow(Poly({at(0, -5), at(18, -5), at(18, 5), at(0, 5)}));
      k.Fill(Poly({at(0, -5), at(6, -5), at(6, 5), at(0, 5)}));
      break;
    }
    case 3: {
      const P pivot{17, 17};
      k.Fill(Capsule({8.5, 10.5}, pivot, 1.3));
      k.Fill(Capsule({10.5, 8.5}, pivot, 1.3));
      k.Fill(Capsule(pivot, {20.5, 24}, 1.3));
      k.Fill(Capsule(pivot, {24, 20.5}, 1.3));
      k.Fill(Arc({21.5, 27}, 2.0, 3.6, -180, 180));
      k.Fill(Arc({27, 21.5}, 2.0, 3.6, -180, 180));
      break;
    }
  }
  k.Rim();
  Icon icon;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      icon.c[y][x] = k.c[y][x] == 1 ? kBlack : k.c[y][x] == 2 ? 0xFFF0F0F0 : kWhite;
  return icon;
}

void Sheet(Icon& k, uint32_t colour = kWhite) {
  k.Framed(Poly({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}}), colour);
  k.Fill(Poly({{20, 3}, {20, 9}, {26, 9}}), kGrey);
}

void Folder(Icon& k, bool open) {
  k.Framed(Poly({{3, 9}, {11, 9}, {13, 11}, {28, 11}, {28, 26}, {3, 26}}), 0xFFE0B040);
  if (open) k.Framed(Poly({{7, 15}, {30, 15}, {27, 26}, {3, 26}}), 0xFFF8D870);
}

Icon DrawIcon(int n) {
  Icon k;
  if (n <= 8) return PenIcon(n);
  if (n >= 13 && n <= 18) return PaintIcon(n - 13);
  if (n >= 19 && n <= 24) return RecordIcon(n - 19);
  if (n >= 25 && n <= 28) return PointerIcon(n - 25);
  switch (n) {
    case 9: Speaker(k); break;
    case 10: Speaker(k); Waves(k, 0xFF2060E0); break;
    case 11: Keyboard(k); Note(k, 0xFF404040); break;
    case 12: Keyboard(k); Note(k, 0xFF2060E0); k.Fill(Arc({14, 8}, 5, 6.3, -60, 40), 0xFF2060E0); break;
    case 29:
      Sheet(k);
      for (int y = 12; y <= 24; y += 4) k.Fill(Box(10, y, 22, y), kGrey);
      break;
    case 30:
      // A file of no known kind: a sheet with a question mark.
      Sheet(k);
      k.Fill(Arc({16.5, 13}, 3, 5, -200, 60), 0xFF2060E0);
      k.Fill(Box(16, 17, 17, 20), 0xFF2060E0);
      k.Fill(Box(16, 23, 17, 24), 0xFF2060E0);
      break;
    case 31: Folder(k, false); break;
    case 32:
      // Open a file: an open folder with an arrow out of it.
      Folder(k, true);
      k.Fill(Capsule({17, 13}, {17, 5}, 1.2), 0xFF2060E0);
      k.Fill(Poly({{12.5, 7}, {17.5, 1.5}, {22, 7}}), 0xFF2060E0);
      break;
    case 33:
      // Change the settings: a gear.
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        const P d{std::cos(a), std::sin(a)};
        k.Fill(Capsule(P{15.5, 16.5} + 7 * d, P{15.5, 16.5} + 11 * d, 2.2), 0xFF606878);
      }
      k.Fill(Disc({15.5, 16.5}, 9), 0xFF606878);
      k.Fill(Disc({15.5, 16.5}, 3.6), kWhite);
      break;
  }
  return k;
}

// ---- PNG output ----

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb, bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes;
  for (uint32_t v : argb) {
    bytes.push_back(static_cast<uint8_t>(v >> 16));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
    if (alpha) bytes.push_back(static_cast<uint8_t>(v >> 24));
  }
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ASSETS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string assets = argv[1];
  for (int id = kFirstCursorId; id < kEndCursorId; ++id) {
    const Cursor k = DrawCursor(id);
    std::vector<uint32_t> argb;
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) argb.push_back(k.c[y][x] == 1 ? 0xFF000000 : k.c[y][x] == 2 ? 0xFFFFFFFF : 0);
    const std::string path = assets + "/cursors/" + kCursorArt[id - kFirstCursorId].Name + ".png";
    if (!WritePng(path, S, S, argb, true)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::vector<uint32_t> strip(static_cast<size_t>(S) * S * kShareIconCount);
  for (int n = 0; n < kShareIconCount; ++n) {
    const Icon icon = DrawIcon(n);
    // The pixels the pen and paint parts take as their keys.
    const bool pen = n <= 8, paint = n >= 13 && n <= 18;
    if ((pen && (icon.c[20][12] != kInkKey || icon.c[31][0] != kWhite)) ||
        (paint && (icon.c[15][8] != kPaintKey || icon.c[0][0] != kWhite))) {
      std::fprintf(stderr, "icon %d lost its key pixels\n", n);
      return 1;
    }
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) strip[static_cast<size_t>(y) * S * kShareIconCount + n * S + x] = icon.c[y][x];
  }
  if (!WritePng(assets + "/icons/share.png", S * kShareIconCount, S, strip, false)) {
    std::fprintf(stderr, "cannot write the share icons\n");
    return 1;
  }
  return 0;
}
