// The sharing indicator drawn on the dialog button's faces.

#include <gtest/gtest.h>

#include "board/ButtonArt.h"
#include "board/ShareIndicator.h"
#include "core/Img.h"

namespace {

constexpr std::uint32_t kBlank = 0x12345678;

std::uint32_t At(const TImg& face, int x, int y) { return face.Pixels[y * kButtonImageSide + x]; }

TEST(ShareIndicator, TheStatusWordSetsStripCellsAndBand) {
  struct Case {
    std::uint32_t status;
    bool pressed;
    // (x, y, colour) that must hold.
    std::vector<std::array<std::uint32_t, 3>> pixels;
  } cases[] = {
      // Serving alone and listening: green strip, green band, dark-grey
      // send cells (no connection), dark receive cells.
      {0x110003, false,
       {{4, 4, 0xFF00C000}, {43, 4, 0xFF00C000}, {44, 4, kBlank}, {10, 10, 0xFF00C000}, {37, 10, 0xFF00C000},
        {22, 41, 0xFF00C000}, {27, 43, 0xFF00C000}, {4, 44, 0xFF00C000}, {25, 44, 0xFF404040}, {45, 49, 0xFF404040}}},
      // Joined, receive phase 2 and send phase 1: blue, one light cell each.
      {0x2104, false,
       {{4, 4, kBlank}, {11, 46, 0xFFC0C0FF}, {4, 46, 0xFF0000FF}, {25, 46, 0xFFC0C0FF}, {32, 46, 0xFF0000FF}}},
      // The connection seems lost: red; send transfers: a blue band.
      {0x200064, false, {{4, 4, 0xFF0000C0}, {22, 41, 0xFFFF0000}, {4, 49, 0xFFFF0000}}},
      // Starting: grey.
      {1, false, {{22, 41, 0xFF404040}, {4, 44, 0xFF404040}}},
      // Idle: the marks are cleared, nothing else is touched.
      {0, false, {{22, 41, 0}, {4, 44, 0}, {4, 4, kBlank}, {21, 41, kBlank}}},
      // Pressed: one row lower and further right, the cells the other way
      // round.
      {0x110003 | 0x2000, true,
       {{7, 5, 0xFF00C000}, {6, 5, kBlank}, {24, 42, 0xFF00C000}, {22, 42, kBlank}, {6, 45, 0xFFC0FFC0},
        {13, 45, 0xFF00C000}, {27, 45, 0xFF404040}}},
  };
  for (const Case& c : cases) {
    TImg face(kButtonImageSide, kButtonImageSide);
    face.Fill(kBlank);
    DrawShareIndicator(face, c.status, c.pressed);
    for (const auto& [x, y, colour] : c.pixels)
      EXPECT_EQ(At(face, static_cast<int>(x), static_cast<int>(y)), colour)
          << std::hex << "status " << c.status << " pressed " << c.pressed << " at " << std::dec << x << "," << y;
  }
}

}  // namespace
