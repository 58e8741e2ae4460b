// Draws the built-in mouse part of screen recordings into assets/mouse/:
//   g++ -std=c++20 -O2 tools/draw_mouse_art.cpp -lpng -o /tmp/draw_mouse_art
//   /tmp/draw_mouse_art assets
// writes
//   mouse0.png … mouse3.png  32 x 48 RGBA on a transparent ground, a mouse
//                            seen from above with its pressed buttons red:
//                            none, left, right, both (the recorded button
//                            bits 0 and 1)
//   click.wav                a 60 ms click, 8-bit mono PCM at 11025 Hz
// The files are committed; run this again only to change them.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "ArtPicture.h"

namespace {

constexpr uint32_t kBody = 0xFFF0F0F0;
constexpr uint32_t kEdge = 0xFF404040;
constexpr uint32_t kPressed = 0xFFE02020;
constexpr int kWidth = 32;
constexpr int kHeight = 48;

Picture Mouse(bool left, bool right) {
  Picture k(kWidth, kHeight);
  const Shape body = [](P p) {
    // A rounded body: a rectangle with half discs at top and bottom.
    return (p.x >= 3 && p.x <= 29 && p.y >= 14 && p.y <= 34) || Disc({16, 14}, 13)(p) || Disc({16, 34}, 13)(p);
  };
  const Shape inner = [](P p) {
    return (p.x >= 5 && p.x <= 27 && p.y >= 14 && p.y <= 34) || Disc({16, 14}, 11)(p) || Disc({16, 34}, 11)(p);
  };
  k.Fill(body, kEdge);
  k.Fill(inner, kBody);
  const Shape leftButton = [inner](P p) { return inner(p) && p.x < 15.5 && p.y < 19; };
  const Shape rightButton = [inner](P p) { return inner(p) && p.x > 16.5 && p.y < 19; };
  if (left) k.Fill(leftButton, kPressed);
  if (right) k.Fill(rightButton, kPressed);
  k.Fill(Capsule({16, 3}, {16, 19}, 0.6), kEdge);
  k.Fill(Capsule({4, 19}, {28, 19}, 0.6), kEdge);
  return k;
}

void Put32(std::ofstream& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
}
void Put16(std::ofstream& out, uint32_t v) {
  for (int i = 0; i < 2; ++i) out.put(static_cast<char>(v >> (8 * i)));
}

bool WriteClick(const std::string& path) {
  constexpr int kRate = 11025;
  constexpr int kSamples = kRate * 60 / 1000;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  Put32(out, 36 + kSamples);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, kRate);
  Put32(out, kRate);
  Put16(out, 1);
  Put16(out, 8);
  out.write("data", 4);
  Put32(out, kSamples);
  // A 2 kHz tone that dies away quickly, with a knock at its start.
  for (int i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = std::sin(2 * M_PI * 2000 * t) * std::exp(-t * 90);
    const double knock = i < 12 ? (i % 2 ? -0.8 : 0.8) : 0;
    out.put(static_cast<char>(std::lround(128 + 110 * std::clamp(tone + knock, -1.0, 1.0))));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = AssetsFolder(argc, argv, "mouse");
  if (folder.empty()) return 2;
  for (int bits = 0; bits < 4; ++bits)
    if (!WritePng(folder + "mouse" + std::to_string(bits) + ".png", Mouse(bits & 1, bits & 2))) {
      std::fprintf(stderr, "cannot write %smouse%d.png\n", folder.c_str(), bits);
      return 1;
    }
  if (!WriteClick(folder + "click.wav")) {
    std::fprintf(stderr, "cannot write %sclick.wav\n", folder.c_str());
    return 1;
  }
  return 0;
}
