// Bulk data of journal entries: builders, the stream and block forms, and
// readers given lying counts.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "journal/DrawingDiff.h"
#include "journal/RecArrayData.h"
#include "platform/LittleEndian.h"

namespace {

// Packs each value as four little-endian bytes, in order. A negative value goes through the
// unsigned cast, so -1 becomes four 0xFF bytes, which lets the tests build bodies with negative
// counts.
std::vector<std::uint8_t> Le32s(std::initializer_list<std::int32_t> values) {
  std::vector<std::uint8_t> out;
  for (std::int32_t v : values) AppendLe32(out, static_cast<std::uint32_t>(v));
  return out;
}

}  // namespace

// Flags at 2, 3, 4 and 8 give two half-open runs, [2,5) and [8,9). WriteTo writes the int count 4,
// the runs, the kind word, and then only the flagged values: 12, 13, 14 and 18.
TEST(RecArrayData, ChangedIntsGiveRunsAndTheStreamBytes) {
  std::vector<std::int32_t> values{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  std::vector<std::uint8_t> flags(10, 0);
  flags[2] = flags[3] = flags[4] = flags[8] = 1;
  TRecArrayData datum;
  datum.SetChangedInts(values, flags);
  EXPECT_EQ(datum.Ints, (std::vector<std::int32_t>{2, 5, 8, 9}));
  std::vector<std::uint8_t> bytes;
  datum.WriteTo(bytes);
  EXPECT_EQ(bytes, Le32s({4, 2, 5, 8, 9, 1, 12, 13, 14, 18}));

  TRecArrayData back;
  std::size_t pos = 0;
  ASSERT_TRUE(back.ReadFrom(bytes, pos));
  // ReadFrom must use exactly the bytes WriteTo wrote and advance pos to the end, so a following
  // datum in the same stream would start in the right place.
  EXPECT_EQ(pos, bytes.size());
  EXPECT_EQ(back.Kind, TRecArrayKind::Ints);
  EXPECT_EQ(back.Ints, datum.Ints);
  EXPECT_EQ(back.Data, datum.Data);
}

// Flags 1, 0, 1, 1 give the runs [0,1) and [2,4), so both datums get the Ints 0, 1, 2, 4. Only the
// flagged elements are kept, and that includes the empty string at index 2.
TEST(RecArrayData, ChangedDoublesAndStringsRoundTripThroughTheStream) {
  const std::vector<std::uint8_t> flags{1, 0, 1, 1};
  TRecArrayData doubles;
  doubles.SetChangedDoubles(std::vector<double>{0.5, 9, -2, 1e300}, flags);
  TRecArrayData strings;
  strings.SetChangedStrings(std::vector<std::string>{"a", "skip", "", "d"}, flags);
  EXPECT_EQ(strings.Strings, (std::vector<std::string>{"a", "", "d"}));
  for (TRecArrayData* datum : {&doubles, &strings}) {
    EXPECT_EQ(datum->Ints, (std::vector<std::int32_t>{0, 1, 2, 4}));
    std::vector<std::uint8_t> bytes;
    datum->WriteTo(bytes);
    TRecArrayData back;
    std::size_t pos = 0;
    ASSERT_TRUE(back.ReadFrom(bytes, pos));
    EXPECT_EQ(back.Kind, datum->Kind);
    EXPECT_EQ(back.Ints, datum->Ints);
    EXPECT_EQ(back.Data, datum->Data);
    EXPECT_EQ(back.Strings, datum->Strings);
  }
  EXPECT_EQ(doubles.Kind, TRecArrayKind::Doubles);
  // Three flagged doubles are held as raw bytes in Data, 8 bytes each, which makes 24.
  EXPECT_EQ(doubles.Data.size(), 24u);
  EXPECT_EQ(strings.Kind, TRecArrayKind::Strings);
}

// With no flag set there is no run, so the datum stays Empty rather than holding a zero-length
// run.
TEST(RecArrayData, NoChangedElementGivesAnEmptyDatum) {
  std::vector<std::int32_t> values{1, 2};
  std::vector<std::uint8_t> flags(2, 0);
  TRecArrayData datum;
  datum.SetChangedInts(values, flags);
  EXPECT_EQ(datum.Kind, TRecArrayKind::Empty);
  EXPECT_TRUE(datum.Ints.empty());
}

// The block starts with its own total size. Then comes the int count 2 and the run [0,2), which
// also gives the string count, then the kind word. Each string follows as a length word and its
// bytes with no terminator: 2, 'a', 'b', then 0 for the empty string.
TEST(RecArrayData, StringBlockHoldsLengthsAndBytes) {
  const std::vector<std::string> strings{"ab", ""};
  TRecArrayData datum;
  datum.SetStrings(strings);
  std::vector<std::uint8_t> block;
  const std::size_t size = datum.WriteBlock(block);
  ASSERT_EQ(size, block.size());
  std::vector<std::uint8_t> expected = Le32s({static_cast<std::int32_t>(size), 2, 0, 2, 3, 2});
  expected.push_back('a');
  expected.push_back('b');
  const auto zero = Le32s({0});
  expected.insert(expected.end(), zero.begin(), zero.end());
  EXPECT_EQ(block, expected);

  TRecArrayData back;
  // LoadFromBlock takes the body after the 4-byte size word, so the span skips it.
  ASSERT_TRUE(back.LoadFromBlock(std::span<const std::uint8_t>(block).subspan(4)));
  EXPECT_EQ(back.Strings, strings);
}

// A body whose int count is 0 loads as Empty and drops the ints set before it. The words after the
// count do not become runs.
TEST(RecArrayData, ZeroIntsLoadAsAnEmptyDatum) {
  TRecArrayData datum;
  datum.SetInts(std::vector<std::int32_t>{1, 2, 3});
  ASSERT_TRUE(datum.LoadFromBlock(Le32s({0, 1, 2})));
  EXPECT_EQ(datum.Kind, TRecArrayKind::Empty);
  EXPECT_TRUE(datum.Ints.empty());
  EXPECT_TRUE(datum.Data.empty());
}

// Every body here names more than it holds or holds a value out of range. An example is a count of
// 0x40000000 ints when only eight bytes follow. Each must be refused and must leave the datum
// Empty, with no data or strings left over from a partial read.
TEST(RecArrayData, LyingCountsAreRefused) {
  struct TCase {
    const char* what;
    std::vector<std::uint8_t> body;
  };
  const std::vector<TCase> cases{
      {"negative int count", Le32s({-1})},
      {"int count past the end", Le32s({0x40000000, 0, 1})},
      {"unknown kind", Le32s({2, 0, 1, 99, 0})},
      {"run data past the end", Le32s({2, 0, 1000, 1, 7})},
      {"reversed run", Le32s({2, 5, 1, 1})},
      {"string length past the end", Le32s({2, 0, 1, 3, 100})},
      {"string count past the end", Le32s({2, 0, 0x7FFFFFFF, 3})},
      {"payload past the end", Le32s({2, 100, 0, 9})},
      {"path longer than the payload", Le32s({2, 4, 8, 9, 0})},
      {"payload with one int", Le32s({1, 4, 9, 0})},
  };
  // A fresh datum for each case, so one refusal cannot hide state left by another.
  for (const TCase& c : cases) {
    TRecArrayData datum;
    EXPECT_FALSE(datum.LoadFromBlock(c.body)) << c.what;
    EXPECT_EQ(datum.Kind, TRecArrayKind::Empty) << c.what;
    EXPECT_TRUE(datum.Data.empty() && datum.Strings.empty()) << c.what;
  }
}

// SetPayload stores two ints: the payload and path lengths together, and the path length alone.
// Here 3 payload bytes plus the 4 characters of "A/B/" give {7, 4}. Payload() and Path() split
// Data at that point. The "path longer than the payload" case above, with the ints {4, 8}, breaks
// this rule.
TEST(RecArrayData, PayloadAndPathSplit) {
  TRecArrayData datum;
  const std::vector<std::uint8_t> payload{1, 2, 3};
  datum.SetPayload(TRecArrayKind::PartSnapshot, payload, "A/B/");
  EXPECT_EQ(datum.Ints, (std::vector<std::int32_t>{7, 4}));
  EXPECT_EQ(std::vector<std::uint8_t>(datum.Payload().begin(), datum.Payload().end()), payload);
  EXPECT_EQ(datum.Path(), "A/B/");
  std::vector<std::uint8_t> bytes;
  datum.WriteTo(bytes);
  TRecArrayData back;
  std::size_t pos = 0;
  ASSERT_TRUE(back.ReadFrom(bytes, pos));
  EXPECT_EQ(back.Path(), "A/B/");
  EXPECT_EQ(back.Kind, TRecArrayKind::PartSnapshot);
}

// ---- Drawing differences ----

namespace {

// A drawing layer for the tests: one colour byte and one changed-flag byte per pixel, row by row.
// View hands out raw pointers into both vectors, so the layer must outlive every view taken from
// it.
struct TLayer {
  std::int32_t w, h;
  std::vector<std::uint8_t> colour, changed;
  TLayer(std::int32_t width, std::int32_t height)
      : w(width), h(height), colour(static_cast<std::size_t>(width * height)), changed(colour.size()) {}
  TDrawLayerView View() { return {colour.data(), changed.data(), w, h}; }
};

}  // namespace

// The first int pair, [0,4), covers the header in Data: width 8 and height 4 as two-byte
// little-endian values. Pixel i sits at position i + 4, so pixels 6-7 become [10,12), 8-9 become
// [12,14), 20 becomes [24,25) and 31 becomes [35,36). The stored bytes are taken from before, 100
// + i, not from the layer.
TEST(DrawingDiff, RunsOfFlaggedPixelsCutAtRowEnds) {
  TLayer layer(8, 4);
  std::vector<std::uint8_t> before(32);
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(100 + i);
  // Row 0 columns 6-7 and row 1 columns 0-1 touch in memory: two runs.
  for (int i : {6, 7, 8, 9, 20, 31}) layer.changed[static_cast<std::size_t>(i)] = 1;
  TRecArrayData diff;
  ASSERT_TRUE(BuildDrawingDiff(diff, layer.View(), before.data(), {0, 0, 8, 4}));
  EXPECT_EQ(diff.Kind, TRecArrayKind::DrawingDiff);
  EXPECT_EQ(diff.Ints, (std::vector<std::int32_t>{0, 4, 10, 12, 12, 14, 24, 25, 35, 36}));
  EXPECT_EQ(diff.Data, (std::vector<std::uint8_t>{8, 0, 4, 0, 106, 107, 108, 109, 120, 131}));
  // DrawingDiffFits compares the header's width and height with the layer's. An 8 x 4 diff does
  // not fit a 4 x 8 layer, even though the pixel count is the same.
  EXPECT_TRUE(DrawingDiffFits(diff, 8, 4));
  EXPECT_FALSE(DrawingDiffFits(diff, 4, 8));
}

// The region {0, 0, 4, 4} covers only columns 0-3, and the one flagged pixel, 31, lies at column
// 7. Nothing is built, and the result is false.
TEST(DrawingDiff, RegionWithoutFlaggedPixelsMakesNothing) {
  TLayer layer(8, 4);
  layer.changed[31] = 1;
  TRecArrayData diff;
  EXPECT_FALSE(BuildDrawingDiff(diff, layer.View(), layer.colour.data(), {0, 0, 4, 4}));
  EXPECT_TRUE(diff.Ints.empty());
}

// Swapping exchanges the layer's bytes with the diff's bytes, so a second swap puts the drawn
// colours back. Touched is the bounding box with exclusive right and bottom. Pixels 3 and 4 (row
// 0) and 17 (row 2, column 1) give {1, 0, 5, 3}.
TEST(DrawingDiff, SwappingTwiceRestoresTheLayer) {
  TLayer layer(8, 4);
  std::vector<std::uint8_t> before(32, 0);
  for (int i : {3, 4, 17}) {
    layer.colour[static_cast<std::size_t>(i)] = 0xC1;
    layer.changed[static_cast<std::size_t>(i)] = 1;
  }
  const std::vector<std::uint8_t> drawn = layer.colour;
  TRecArrayData diff;
  ASSERT_TRUE(BuildDrawingDiff(diff, layer.View(), before.data(), {0, 0, 8, 4}));
  TRect touched;
  ASSERT_TRUE(SwapDrawingDiff(diff, layer.View(), touched));
  EXPECT_EQ(layer.colour, before);
  EXPECT_EQ(touched, (TRect{1, 0, 5, 3}));
  ASSERT_TRUE(SwapDrawingDiff(diff, layer.View(), touched));
  EXPECT_EQ(layer.colour, drawn);
}

// Each bad diff must be refused before any pixel is written, so the layer stays all zero. For
// example, [2,5) maps to pixels -2 through 1, and [34,40) runs past the 32 pixels.
TEST(DrawingDiff, RunsOutsideTheLayerOrTheDataAreRefused) {
  struct TCase {
    const char* what;
    std::vector<std::int32_t> ints;
    std::vector<std::uint8_t> data;
  };
  const std::vector<TCase> cases{
      {"run past the plane", {0, 4, 34, 40}, {8, 0, 4, 0, 1, 2, 3, 4, 5, 6}},
      {"run before the plane", {0, 4, 2, 5}, {8, 0, 4, 0, 1, 2, 3}},
      {"more bytes named than held", {0, 4, 4, 10}, {8, 0, 4, 0, 1}},
      {"zero width", {0, 4, 4, 5}, {0, 0, 4, 0, 1}},
      {"odd int count", {0, 4, 4}, {8, 0, 4, 0}},
      {"bad header pair", {1, 4, 4, 5}, {8, 0, 4, 0, 1}},
  };
  for (const TCase& c : cases) {
    TLayer layer(8, 4);
    TRecArrayData diff;
    diff.Kind = TRecArrayKind::DrawingDiff;
    diff.Ints = c.ints;
    diff.Data = c.data;
    TRect touched;
    EXPECT_FALSE(SwapDrawingDiff(diff, layer.View(), touched)) << c.what;
    EXPECT_EQ(layer.colour, std::vector<std::uint8_t>(32, 0)) << c.what;
  }
}

// The header pair may be longer than 4 bytes. With [0,260), the run bytes start at Data[260]. The
// run [5,6) still maps to pixel 5 - 4 = 1, which receives 0x77.
TEST(DrawingDiff, LongHeaderIsAccepted) {
  TLayer layer(2, 2);
  TRecArrayData diff;
  diff.Kind = TRecArrayKind::DrawingDiff;
  diff.Ints = {0, 260, 5, 6};
  diff.Data.assign(261, 0);
  diff.Data[0] = 2;
  diff.Data[2] = 2;
  diff.Data[260] = 0x77;
  TRect touched;
  ASSERT_TRUE(SwapDrawingDiff(diff, layer.View(), touched));
  EXPECT_EQ(layer.colour[1], 0x77);
}
