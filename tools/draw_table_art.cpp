// Draws the pictures of the table dialogs' picture-only buttons into
// assets/tables/:
//   g++ -std=c++20 -O2 tools/draw_table_art.cpp -lpng -o /tmp/draw_table_art
//   /tmp/draw_table_art assets
// writes, as 28 x 24 RGBA PNG files on a transparent ground:
//   settings.png, read.png, write.png   the data editor's settings and file
//                                       buttons
//   kind0.png … kind8.png               the display kinds (table, line,
//                                       area, bar, pie, bubbles, time chart,
//                                       check boxes, push buttons); the data
//                                       editor's quick buttons show kinds 0,
//                                       1 and 3
// The pictures are committed; run this again only to change them.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ArtPicture.h"

namespace {

constexpr int kW = 28;
constexpr int kH = 24;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kDark = 0xFF303030;
constexpr uint32_t kGrey = 0xFF909090;
constexpr uint32_t kBlue = 0xFF2050D0;
constexpr uint32_t kRed = 0xFFD03030;
constexpr uint32_t kGreen = 0xFF20A040;
constexpr uint32_t kYellow = 0xFFF0C000;
constexpr uint32_t kPaper = 0xFFFFFBE8;

Shape Rect(double x0, double y0, double x1, double y1) {
  return [=](P p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
}
Shape Frame(double x0, double y0, double x1, double y1, double w) {
  return [=](P p) { return Rect(x0, y0, x1, y1)(p) && !Rect(x0 + w, y0 + w, x1 - w, y1 - w)(p); };
}

// The axes every chart stands on.
void Axes(Picture& k) {
  k.Fill(Rect(3, 2, 4.2, 21), kDark);
  k.Fill(Rect(3, 20, 26, 21.2), kDark);
}

// A small grid of cells, its first row tinted.
void Grid(Picture& k, double x0, double y0, double x1, double y1, int columns, int rows) {
  k.Fill(Rect(x0, y0, x1, y1), kWhite);
  k.Fill(Rect(x0, y0, x1, y0 + (y1 - y0) / rows), 0xFFB8D0F0);
  for (int c = 0; c <= columns; ++c) {
    const double x = x0 + (x1 - x0) * c / columns;
    k.Fill(Rect(x - 0.5, y0, x + 0.5, y1), kDark);
  }
  for (int r = 0; r <= rows; ++r) {
    const double y = y0 + (y1 - y0) * r / rows;
    k.Fill(Rect(x0, y - 0.5, x1, y + 0.5), kDark);
  }
}

Picture Kind(int kind) {
  Picture k(kW, kH);
  switch (kind) {
    case 0:  // table
      Grid(k, 2, 3, 26, 21, 3, 3);
      break;
    case 1:  // line
      Axes(k);
      for (auto [a, b] : {std::pair<P, P>{{5, 16}, {11, 9}}, {{11, 9}, {17, 13}}, {{17, 13}, {25, 4}}})
        k.Fill(Capsule(a, b, 1.2), kBlue);
      for (P p : {P{5, 16}, P{11, 9}, P{17, 13}, P{25, 4}}) k.Fill(Disc(p, 2), kRed);
      break;
    case 2:  // area
      Axes(k);
      k.Fill(Poly({{5, 20}, {5, 14}, {11, 8}, {17, 12}, {25, 5}, {25, 20}}), kGreen);
      break;
    case 3:  // bar
      Axes(k);
      k.Fill(Rect(6, 11, 9, 20), kBlue);
      k.Fill(Rect(12, 5, 15, 20), kRed);
      k.Fill(Rect(18, 14, 21, 20), kGreen);
      break;
    case 4:  // pie
      k.Fill(Arc({14, 12}, 0, 10, -90, 30), kRed);
      k.Fill(Arc({14, 12}, 0, 10, 30, 150), kBlue);
      k.Fill(Arc({14, 12}, 0, 10, 150, 270), kYellow);
      k.Fill(Arc({14, 12}, 9.2, 10.2, -180, 180), kDark);
      break;
    case 5:  // XY bubbles
      Axes(k);
      k.Fill(Disc({10, 13}, 3.5), kBlue);
      k.Fill(Disc({19, 7}, 4.5), kRed);
      k.Fill(Disc({21, 16}, 2.2), kGreen);
      break;
    case 6:  // time chart: rows of high and low levels
      for (int row = 0; row < 2; ++row) {
        const double low = 10 + row * 10, high = 4 + row * 10;
        const std::vector<P> steps = {{2, low},   {8, low},   {8, high},  {14, high}, {14, low},
                                      {19, low},  {19, high}, {26, high}};
        for (std::size_t i = 1; i < steps.size(); ++i) k.Fill(Capsule(steps[i - 1], steps[i], 0.9), row ? kRed : kBlue);
      }
      break;
    case 7:  // check boxes
      for (int row = 0; row < 2; ++row) {
        const double y = 3 + row * 10;
        k.Fill(Rect(4, y, 12, y + 8), kWhite);
        k.Fill(Frame(4, y, 12, y + 8, 1), kDark);
        k.Fill(Rect(15, y + 3, 25, y + 5), kGrey);
      }
      k.Fill(Capsule({5.8, 7}, {7.8, 9.2}, 1), kBlack);
      k.Fill(Capsule({7.8, 9.2}, {11, 4.2}, 1), kBlack);
      break;
    case 8:  // push buttons
      for (int row = 0; row < 2; ++row) {
        const double y = 2 + row * 11;
        k.Fill(Rect(3, y, 25, y + 9), row ? 0xFFB0B0B0 : 0xFFE0E0E0);
        k.Fill(Rect(3, y + 8, 25, y + 9), kDark);
        k.Fill(Rect(24, y, 25, y + 9), kDark);
        k.Fill(Rect(9, y + 3.5, 19, y + 5.5), kDark);
      }
      break;
  }
  return k;
}

// A sheet of data with its top-right corner turned down.
void Sheet(Picture& k) {
  k.Fill(Poly({{4, 1}, {16, 1}, {21, 6}, {21, 23}, {4, 23}}), kPaper);
  k.Fill(Frame(4, 1, 21, 23, 1), kDark);
  k.Fill(Poly({{16, 1}, {21, 6}, {16, 6}}), kGrey);
  for (double y : {9.0, 13.0, 17.0}) k.Fill(Rect(7, y, 18, y + 1), kGrey);
}

// An arrow along ab with its head at b.
void Arrow(Picture& k, P a, P b, uint32_t colour) {
  k.Fill(Capsule(a, b, 1.4), colour);
  const double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
  const P u{dx / n, dy / n}, v{-u.y, u.x};
  k.Fill(Poly({b + 1.5 * u, b - 5.0 * u + 4.0 * v, b - 5.0 * u - 4.0 * v}), colour);
}

Picture Button(const std::string& id) {
  Picture k(kW, kH);
  if (id == "settings") {
    // A small table beside the sliders that set how it looks.
    Grid(k, 1, 3, 13, 15, 2, 3);
    for (int i = 0; i < 3; ++i) {
      const double y = 5 + i * 7;
      k.Fill(Rect(16, y - 0.6, 27, y + 0.6), kDark);
      const double x = 18 + (i * 4) % 8;
      k.Fill(Rect(x - 1.5, y - 2.5, x + 1.5, y + 2.5), kBlue);
    }
  } else if (id == "read") {
    Sheet(k);
    Arrow(k, {25, 20}, {14, 12}, kGreen);
  } else if (id == "write") {
    Sheet(k);
    Arrow(k, {13, 11}, {25, 20}, kRed);
  }
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = AssetsFolder(argc, argv, "tables");
  if (folder.empty()) return 2;
  std::vector<std::pair<std::string, Picture>> out;
  for (int kind = 0; kind <= 8; ++kind) out.emplace_back("kind" + std::to_string(kind), Kind(kind));
  for (const char* id : {"settings", "read", "write"}) out.emplace_back(id, Button(id));
  return WritePngs(folder, out) ? 0 : 1;
}
