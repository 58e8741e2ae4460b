// Draws the pen and eraser panel's button pictures into assets/panel/:
//   g++ -std=c++20 -O2 tools/draw_panel_art.cpp -lpng -o /tmp/draw_panel_art
//   /tmp/draw_panel_art assets
// writes, as RGBA PNG files on a transparent ground:
//   kind2.png … kind7.png   40 x 32, the glyphs of the kind buttons that are
//                           not text (marker, straight line, hide pen,
//                           transparent pen, figure pen, bucket)
//   arrow1.png … arrow4.png 40 x 32, the connector mode's size glyphs: thin
//                           and thick single arrows, thin and thick double
//   new*.png, paste.png, addqapage.png
//                           44 x 36, the new and add dialog's buttons, named
//                           by the id of the tool-button command they stand
//                           for (newboard, newfile, paste, newcapture,
//                           newtext, newsound, newtable, addqapage, newrec)
//   <id>.png                50 x 50, the clear and page buttons, named by the
//                           id of the tool-button command they stand for
//                           (cleardraw, clearpage, clearimage,
//                           exchangedrawandimage, clearundo, newpage,
//                           samepage, deletepage, sendpagetonet); the tool
//                           buttons of those commands show the same pictures.
// The pictures are committed; run this again only to change them. Edges are
// smoothed by sampling each pixel 4 x 4 times.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ArtPicture.h"

namespace {

Shape Rect(double x0, double y0, double x1, double y1) {
  return [=](P p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
}
// The outline of a rectangle, w wide inside its edge.
Shape Frame(double x0, double y0, double x1, double y1, double w) {
  return [=](P p) { return Rect(x0, y0, x1, y1)(p) && !Rect(x0 + w, y0 + w, x1 - w, y1 - w)(p); };
}
Shape And(Shape a, Shape b) { return [=](P p) { return a(p) && b(p); }; }

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFE02020;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kDark = 0xFF303030;
constexpr uint32_t kPink = 0xFFF4A0B0;
constexpr uint32_t kGreen = 0xFF20A040;
constexpr uint32_t kYellow = 0xFFFFD800;


// ---- Kind glyphs, 40 x 32 ----

Picture Kind(int kind) {
  Picture k(40, 32);
  switch (kind) {
    case 2:
      // Marker: a blue dot beside a black drop.
      k.Fill(Disc({12, 17}, 8), kBlue);
      k.Fill(Disc({29, 21}, 5.5), kBlack);
      k.Fill(Poly({{23.8, 19}, {29, 5}, {34.2, 19}}), kBlack);
      break;
    case 3:
      // Straight lines: a blue bar over a black bar.
      k.Fill(Rect(4, 7, 36, 15), kBlue);
      k.Fill(Rect(4, 20, 36, 24), kBlack);
      break;
    case 4:
      // Hide pen: a grey square.
      k.Fill(Rect(9, 5, 31, 27), kGrey);
      k.Fill(Frame(9, 5, 31, 27, 1.2), kDark);
      break;
    case 5:
      // Transparent pen: a hatched square.
      k.Fill(And(Rect(9, 5, 31, 27), [](P p) { return std::fmod(p.x + p.y, 5.0) < 1.6; }), kBlue);
      k.Fill(Frame(9, 5, 31, 27, 1.2), kDark);
      break;
    case 6:
      // Figure pen: a pencil drawing a line.
      k.Fill(Capsule({4, 28}, {36, 28}, 1.2), kBlack);
      k.Fill(Poly({{12, 24}, {14, 17}, {30, 1}, {35, 6}, {19, 22}}), kYellow);
      k.Fill(Poly({{12, 24}, {14, 17}, {19, 22}}), 0xFFE8C090);
      k.Fill(Poly({{12, 24}, {12.8, 21.2}, {14.8, 23.2}}), kBlack);
      k.Fill(Capsule({14, 17}, {30, 1}, 0.6), kDark);
      k.Fill(Capsule({19, 22}, {35, 6}, 0.6), kDark);
      break;
    case 7:
      // Bucket: a tilted pail pouring.
      k.Fill(Poly({{6, 12}, {22, 4}, {29, 18}, {15, 27}}), kGrey);
      k.Fill(Poly({{6, 12}, {22, 4}, {23, 7}, {7.5, 15}}), kDark);
      k.Fill(Arc({14, 9}, 6, 7.5, 180, 330), kDark);
      k.Fill(Capsule({30, 17}, {33, 27}, 2.2), kBlue);
      k.Fill(Disc({33, 28}, 3), kBlue);
      break;
  }
  return k;
}

// ---- Connector-mode arrows, 40 x 32 ----

Picture Arrow(bool thick, bool both) {
  Picture k(40, 32);
  const double r = thick ? 2.6 : 1.1, head = thick ? 9 : 7;
  const double x0 = both ? 4 + head : 4, x1 = 36 - head;
  k.Fill(Capsule({x0, 16}, {x1 + 1, 16}, r), kBlack);
  k.Fill(Poly({{x1, 16 - head * 0.7}, {36, 16}, {x1, 16 + head * 0.7}}), kBlack);
  if (both) k.Fill(Poly({{x0, 16 - head * 0.7}, {4, 16}, {x0, 16 + head * 0.7}}), kBlack);
  return k;
}

// ---- Clear and page buttons, 50 x 50 ----

void Sheet(Picture& k, double x0, double y0, double x1, double y1) {
  k.Fill(Poly({{x0, y0}, {x1 - 7, y0}, {x1, y0 + 7}, {x1, y1}, {x0, y1}}), kWhite);
  k.Fill(Poly({{x1 - 7, y0}, {x1 - 7, y0 + 7}, {x1, y0 + 7}}), 0xFFC8C8C8);
  k.Fill(Frame(x0, y0, x1, y1, 1.3), kDark);
}
// An eraser block lying across the lower right.
void Eraser(Picture& k) {
  k.Fill(Poly({{26, 44}, {40, 30}, {48, 38}, {34, 52}}), kPink);
  k.Fill(Poly({{26, 44}, {33, 37}, {41, 45}, {34, 52}}), 0xFF5070D0);
  k.Fill(Capsule({26, 44}, {40, 30}, 0.7), kDark);
  k.Fill(Capsule({40, 30}, {48, 38}, 0.7), kDark);
}
void Cross(Picture& k, P c, double s) {
  k.Fill(Capsule(c - P{s, s}, c + P{s, s}, 2.6), kRed);
  k.Fill(Capsule(c - P{s, -s}, c + P{s, -s}, 2.6), kRed);
}
void Scribble(Picture& k, P at, double scale, uint32_t colour) {
  P last = at;
  for (int i = 1; i <= 24; ++i) {
    const P next = at + P{i * 1.1 * scale, std::sin(i * 0.55) * 6 * scale};
    k.Fill(Capsule(last, next, 1.6 * scale), colour);
    last = next;
  }
}
void Landscape(Picture& k, double x0, double y0, double x1, double y1) {
  k.Fill(Rect(x0, y0, x1, y1), 0xFFA8D8F8);
  k.Fill(And(Rect(x0, y0, x1, y1), Disc({(x0 + x1) / 2, y1 + 10}, (x1 - x0) * 0.55)), kGreen);
  k.Fill(Disc({x1 - 7, y0 + 7}, 3.5), 0xFFF0A000);
  k.Fill(Frame(x0, y0, x1, y1, 1.3), kDark);
}

Picture Button(const std::string& id) {
  Picture k(50, 50);
  if (id == "cleardraw") {
    Scribble(k, {5, 16}, 1.4, kBlue);
    Scribble(k, {7, 26}, 1.1, kRed);
    Eraser(k);
  } else if (id == "clearpage") {
    Sheet(k, 6, 3, 36, 43);
    Scribble(k, {10, 16}, 0.9, kBlue);
    k.Fill(Rect(10, 27, 30, 31), kGreen);
    Eraser(k);
  } else if (id == "clearimage") {
    Landscape(k, 3, 6, 41, 36);
    Eraser(k);
  } else if (id == "exchangedrawandimage") {
    Landscape(k, 2, 2, 28, 24);
    k.Fill(Rect(22, 26, 48, 48), kWhite);
    k.Fill(Frame(22, 26, 48, 48, 1.3), kDark);
    Scribble(k, {25, 37}, 0.8, kBlue);
    // Round arrows through the free corners: picture to front, front to picture.
    k.Fill(Arc({25, 25}, 15, 18, 280, 340), kRed);
    k.Fill(Poly({{35, 21}, {48, 21}, {41.5, 30}}), kRed);
    k.Fill(Arc({25, 25}, 15, 18, 100, 160), kRed);
    k.Fill(Poly({{2, 29}, {15, 29}, {8.5, 20}}), kRed);
  } else if (id == "clearundo") {
    // The undo button's yellow arrow, bending back to the left.
    k.Fill(Arc({27, 27}, 9, 15, 180, 450), kYellow);
    k.Fill(Arc({27, 27}, 7.8, 9, 180, 450), kDark);
    k.Fill(Arc({27, 27}, 15, 16.2, 180, 450), kDark);
    k.Fill(Poly({{5, 25}, {25, 25}, {15, 38}}), kYellow);
    Cross(k, {37, 38}, 7);
  } else if (id == "newpage") {
    Sheet(k, 8, 3, 38, 45);
    k.Fill(Capsule({36, 26}, {36, 44}, 3), kGreen);
    k.Fill(Capsule({27, 35}, {45, 35}, 3), kGreen);
  } else if (id == "samepage") {
    Sheet(k, 4, 3, 30, 37);
    Scribble(k, {8, 16}, 0.75, kBlue);
    Sheet(k, 18, 11, 44, 46);
    Scribble(k, {22, 25}, 0.75, kBlue);
  } else if (id == "deletepage") {
    Sheet(k, 6, 3, 36, 45);
    Cross(k, {34, 34}, 9);
  } else if (id == "sendpagetonet") {
    Sheet(k, 3, 6, 27, 40);
    k.Fill(Capsule({20, 23}, {38, 23}, 4), kRed);
    k.Fill(Poly({{34, 12}, {48, 23}, {34, 34}}), kRed);
  }
  return k;
}

// ---- The new and add dialog's buttons, 44 x 36 ----

void SmallSheet(Picture& k, double x0, double y0, double x1, double y1) {
  k.Fill(Poly({{x0, y0}, {x1 - 5, y0}, {x1, y0 + 5}, {x1, y1}, {x0, y1}}), kWhite);
  k.Fill(Frame(x0, y0, x1, y1, 1.1), kDark);
}

Picture NewButton(const std::string& id) {
  Picture k(44, 36);
  if (id == "newboard") {
    SmallSheet(k, 8, 2, 32, 34);
    k.Fill(Capsule({33, 14}, {33, 30}, 2.6), kGreen);
    k.Fill(Capsule({25, 22}, {41, 22}, 2.6), kGreen);
  } else if (id == "newfile") {
    // A folder.
    k.Fill(Poly({{4, 8}, {16, 8}, {19, 11}, {40, 11}, {40, 31}, {4, 31}}), 0xFFF0C040);
    k.Fill(Poly({{4, 15}, {40, 15}, {40, 31}, {4, 31}}), 0xFFF8D868);
    k.Fill(Frame(4, 11, 40, 31, 1.1), kDark);
  } else if (id == "paste") {
    // A clipboard with a sheet on it.
    k.Fill(Rect(9, 5, 35, 34), 0xFFB07840);
    k.Fill(Frame(9, 5, 35, 34, 1.1), kDark);
    k.Fill(Rect(16, 2, 28, 8), kGrey);
    k.Fill(Rect(13, 11, 31, 31), kWhite);
    for (double y : {16.0, 21.0, 26.0}) k.Fill(Rect(16, y, 28, y + 1.5), kBlue);
  } else if (id == "newcapture") {
    // A screen with the area being taken.
    k.Fill(Rect(3, 3, 41, 27), 0xFFA8D8F8);
    k.Fill(Frame(3, 3, 41, 27, 1.5), kDark);
    k.Fill(Rect(17, 27, 27, 32), kGrey);
    k.Fill(Rect(11, 31, 33, 34), kDark);
    k.Fill(And(Frame(10, 8, 32, 22, 1.3), [](P p) { return std::fmod(p.x + p.y, 4.0) < 2.4; }), kRed);
  } else if (id == "newtext") {
    // A framed letter T.
    k.Fill(Frame(6, 3, 38, 33, 1.1), kGrey);
    k.Fill(Rect(12, 7, 32, 11), kBlack);
    k.Fill(Rect(20, 7, 24, 29), kBlack);
  } else if (id == "newsound") {
    // A speaker and its waves.
    k.Fill(Rect(5, 13, 11, 23), kDark);
    k.Fill(Poly({{11, 13}, {20, 5}, {20, 31}, {11, 23}}), kDark);
    k.Fill(Arc({20, 18}, 6, 8, -50, 50), kBlue);
    k.Fill(Arc({20, 18}, 11, 13, -50, 50), kBlue);
    k.Fill(Arc({20, 18}, 16, 18, -50, 50), kBlue);
  } else if (id == "newtable") {
    // A table beside a bar graph.
    k.Fill(Rect(3, 6, 23, 30), kWhite);
    for (double x : {3.0, 10.0, 16.0, 22.0}) k.Fill(Rect(x, 6, x + 1, 30), kDark);
    for (double y : {6.0, 12.0, 18.0, 24.0, 29.0}) k.Fill(Rect(3, y, 23, y + 1), kDark);
    k.Fill(Rect(27, 18, 31, 30), kRed);
    k.Fill(Rect(33, 10, 37, 30), kBlue);
    k.Fill(Rect(26, 29, 41, 30.5), kDark);
  } else if (id == "addqapage") {
    // A page whose answer is hidden.
    SmallSheet(k, 8, 2, 36, 34);
    k.Fill(Rect(12, 8, 31, 10), kBlue);
    k.Fill(Rect(12, 14, 20, 16), kBlue);
    k.Fill(Rect(22, 12, 32, 19), kGrey);
    k.Fill(Rect(12, 24, 31, 26), kBlue);
  } else if (id == "newrec") {
    // The record button's red dot on a strip of frames.
    k.Fill(Rect(2, 8, 42, 28), kDark);
    for (double x = 4; x < 41; x += 6) {
      k.Fill(Rect(x, 10, x + 3, 12), kWhite);
      k.Fill(Rect(x, 24, x + 3, 26), kWhite);
    }
    k.Fill(Disc({22, 18}, 6), kRed);
  }
  return k;
}


}  // namespace

int main(int argc, char** argv) {
  const std::string folder = AssetsFolder(argc, argv, "panel");
  if (folder.empty()) return 2;
  std::vector<std::pair<std::string, Picture>> out;
  for (int kind = 2; kind <= 7; ++kind) out.emplace_back("kind" + std::to_string(kind), Kind(kind));
  for (int i = 0; i < 4; ++i) out.emplace_back("arrow" + std::to_string(i + 1), Arrow(i % 2 == 1, i >= 2));
  for (const char* id : {"cleardraw", "clearpage", "clearimage", "exchangedrawandimage", "clearundo", "newpage",
                         "samepage", "deletepage", "sendpagetonet"})
    out.emplace_back(id, Button(id));
  for (const char* id : {"newboard", "newfile", "paste", "newcapture", "newtext", "newsound", "newtable", "addqapage",
                         "newrec"})
    out.emplace_back(id, NewButton(id));
  return WritePngs(folder, out) ? 0 : 1;
}
