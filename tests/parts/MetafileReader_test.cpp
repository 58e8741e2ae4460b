// The metafile reader: kinds, own sizes and palettes, what is no metafile,
// and a record walk that stops where a record does not fit.

#include "parts/MetafileReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "parts/MetafileBytes.h"

namespace {

using W = TWmfRecord;

TEST(MetafileInfo, TellsKindOwnSizeAndPalette) {
  // 1440 units an inch: 1440 x 720 units is 96 x 48 pixels.
  const TMetafileInfo placeable = ReadMetafileInfo(TWmfBytes().Bytes(true, 0, 0, 1440, 720, 1440));
  EXPECT_EQ(placeable.Kind, TMetafileKind::Windows);
  EXPECT_EQ(placeable.Width, 96);
  EXPECT_EQ(placeable.Height, 48);
  EXPECT_FALSE(placeable.HasPalette);
  // Without the header the first window tells the size.
  const TMetafileInfo plain =
      ReadMetafileInfo(TWmfBytes().Record(W::SetWindowExt, {30, 70}).Palette({0x000001}).Bytes(false, 0, 0, 0, 0));
  EXPECT_EQ(plain.Width, 70);
  EXPECT_EQ(plain.Height, 30);
  ASSERT_TRUE(plain.HasPalette);
  EXPECT_EQ(plain.Palette, std::vector<std::uint32_t>{0x000001});
  // 2540 hundredths of a millimetre are an inch.
  const TMetafileInfo enhanced = ReadMetafileInfo(TEmfBytes().Bytes(0, 0, 2540, 5080, {0x123456, 0x000002}));
  EXPECT_EQ(enhanced.Kind, TMetafileKind::Enhanced);
  EXPECT_EQ(enhanced.Width, 96);
  EXPECT_EQ(enhanced.Height, 192);
  EXPECT_EQ(enhanced.Palette, (std::vector<std::uint32_t>{0x123456, 0x000002}));
}

TEST(MetafileInfo, RefusesWhatIsNoMetafile) {
  std::vector<std::uint8_t> wmf = TWmfBytes().Bytes(false, 0, 0, 0, 0);
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {1, 0, 9},
      std::vector<std::uint8_t>(wmf.begin(), wmf.begin() + 17),  // a header cut short
      {1, 0, 8, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // a header of the wrong size
  };
  for (const auto& bytes : bad) EXPECT_EQ(ReadMetafileInfo(bytes).Kind, TMetafileKind::None) << bytes.size();
  // An enhanced header whose size runs past the bytes.
  std::vector<std::uint8_t> emf = TEmfBytes().Bytes(0, 0, 100, 100);
  emf[4] = 0xFF, emf[5] = 0xFF;
  EXPECT_EQ(ReadMetafileInfo(emf).Kind, TMetafileKind::None);
}

TEST(MetafileRecords, TheWalkStopsAtARecordThatRunsPastTheBytes) {
  for (bool placeable : {false, true}) {
    std::vector<std::uint8_t> bytes = TWmfBytes()
                                          .Record(W::SetWindowExt, {30, 70})
                                          .Raw({0xFF, 0xFF, 0, 0, 0x1B, 0x04, 1, 2})
                                          .Record(W::Rectangle, {1, 2, 3, 4})
                                          .Bytes(placeable, 0, 0, 10, 10);
    const TMetafileInfo info = ReadMetafileInfo(bytes);
    ASSERT_EQ(info.Kind, TMetafileKind::Windows);
    std::vector<std::uint32_t> seen;
    ForEachMetafileRecord(bytes, info, [&](std::uint32_t type, const TRecordParams&) { seen.push_back(type); });
    EXPECT_EQ(seen, std::vector<std::uint32_t>{static_cast<std::uint32_t>(W::SetWindowExt)}) << placeable;
  }
}

}  // namespace
