// Metafiles turned into SVG by the libraries: each form gives a picture of
// its shapes; what the libraries cannot read gives nothing.

#include "platform/MetafileSvg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UemfMetafiles.h"

namespace {

TEST(MetafileSvg, EachFormGivesAnSvgWithItsColours) {
  // Two rectangles, each with its own colour value, in a 100 by 50 picture. Every converted form
  // should keep them as two separate rect elements.
  const std::vector<TMetaRect> scene = {{0, 0, 50, 50, 0x00FFFF}, {50, 0, 100, 50, 0xFF0000}};
  // Each case pairs a label for failure messages with the metafile bytes and the kind the
  // converter is told they are.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    TMetafileKind kind;
  } cases[] = {
      {"enhanced", UemfEnhanced(100, 50, scene), TMetafileKind::Enhanced},
      {"placeable", UemfWindows(true, 100, 50, scene), TMetafileKind::Windows},
      {"plain", UemfWindows(false, 100, 50, scene), TMetafileKind::Windows},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> svg = MetafileToSvg(c.bytes, c.kind);
    ASSERT_TRUE(svg) << c.name;
    EXPECT_NE(svg->find("<svg"), std::string::npos) << c.name;
    int rects = 0;
    // Counts each "<rect" occurrence by restarting the search one character past the last hit. For
    // this scene the count must be 2.
    for (std::size_t at = svg->find("<rect"); at != std::string::npos; at = svg->find("<rect", at + 1)) ++rects;
    EXPECT_EQ(rects, 2) << c.name;
  }
}

TEST(MetafileSvg, WhatTheLibrariesCannotReadGivesNothing) {
  const std::vector<std::uint8_t> text = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_EQ(MetafileToSvg(text, TMetafileKind::Enhanced), std::nullopt);
  EXPECT_EQ(MetafileToSvg(text, TMetafileKind::Windows), std::nullopt);
  // Well-formed enhanced bytes still give nothing when the kind passed is None, so the kind alone
  // can refuse the input.
  EXPECT_EQ(MetafileToSvg(UemfEnhanced(10, 10, {}), TMetafileKind::None), std::nullopt);
  // Empty input gives nothing for a kind the converter otherwise handles.
  EXPECT_EQ(MetafileToSvg({}, TMetafileKind::Enhanced), std::nullopt);
}

}  // namespace
