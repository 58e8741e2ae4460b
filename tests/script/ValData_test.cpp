// Variables: shapes, conversions, growth, attribute values and the stored record.

#include <gtest/gtest.h>

#include "MachineFixture.h"
#include "script/Vocabulary.h"
#include "support/ScratchStreams.h"

namespace {

using Variables = MachineFixture;

// The 3 × 4 variable starts with 12 elements. A request for 20000 × 20000 (400,000,000 elements)
// is refused, and both the count and the real storage drop to a single element, with an error line
// printed.
TEST_F(Variables, DimensionsAboveTheLimitFallBackToOneElement) {
  const int v = AddVariable("big", kValueReal, {3, 4});
  TValData& big = Var(v);
  EXPECT_EQ(big.Count, 12);
  big.SetDimensions({20000, 20000, 1, 1}, nullptr);
  EXPECT_EQ(big.Count, 1);
  EXPECT_EQ(big.Values.Reals.size(), 1u);
  EXPECT_TRUE(Printed(" >> 配列ﾒﾓﾘ確保エラー ( 1 )"));
  // Four dimensions whose 32-bit product would wrap are refused the same way.
  big.DimCount = 4;
  // DimCount is raised to 4 before the call, so all four sizes are live. Any two of them
  // multiplied already reach 2^32.
  big.SetDimensions({65536, 65536, 65536, 65536}, nullptr);
  EXPECT_EQ(big.Count, 1);
}

TEST_F(Variables, OpenDimensionGrowsByCopyingTheLastElementUpToTheLimit) {
  const int list = AddVariable("list", kValueInteger, {2});
  Var(list).Values.Integers = {4, 7};
  // Growing {4, 7} to four elements fills the new slots with copies of the last element, 7.
  EXPECT_TRUE(Var(list).GrowOpenDimension(4, nullptr));
  EXPECT_EQ(Var(list).Values.Integers, (std::vector<std::int32_t>{4, 7, 7, 7}));
  // A request for 2500 stops at 1000 elements.
  Var(list).GrowOpenDimension(2500, nullptr);
  EXPECT_EQ(Var(list).Count, 1000);

  // The open dimension here is the last one, of size 1, under rows of 30.
  const int grid = AddVariable("grid", kValueText, {30, 1});
  Var(grid).GrowOpenDimension(5000, nullptr);
  // Growth goes by whole rows of 30. 990 = 30 × 33 is the largest such product not above 1000,
  // since 30 × 34 = 1020.
  EXPECT_EQ(Var(grid).Count, 990);
  EXPECT_EQ(Var(grid).Dims[1], 33);
}

TEST_F(Variables, ConversionsFollowTheTypeTable) {
  const int i = AddVariable("i", kValueInteger, {3});
  // Reals stored into an integer slot are truncated toward zero (3.9 → 3, -3.9 → -3). Values
  // beyond the 32-bit range (±1e12) clamp to its ends.
  for (auto [value, expected] : {std::pair{3.9, 3}, {-3.9, -3}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}}) {
    Var(i).StoreReal(Var(i).Values, 0, value);
    EXPECT_EQ(Var(i).Values.Integers[0], expected) << value;
  }
  const int t = AddVariable("t", kValueText);
  Var(t).Values.Texts = {"12ab"};
  // Only the leading digits of "12ab" are taken, giving 12.
  EXPECT_TRUE(Var(t).ChangeType(kValueInteger));
  EXPECT_EQ(Var(t).Values.Integers[0], 12);
  const int u = AddVariable("u", kValueText);
  Var(u).Values.Texts = {"12"};
  EXPECT_FALSE(Var(u).ChangeType(kValueInteger));
  // A declared variable keeps its type.
  const int d = AddVariable("d", kValueInteger);
  // With kVarDeclared set, ChangeType leaves the type as integer. StoreText then converts the text
  // into the integer slot, so "12ab" becomes 12.
  Var(d).Flags |= kVarDeclared;
  Var(d).ChangeType(kValueText);
  EXPECT_EQ(Var(d).Type, kValueInteger);
  EXPECT_TRUE(Var(d).StoreText(Var(d).Values, 0, "12ab"));
  EXPECT_EQ(Var(d).Values.Integers[0], 12);
}

TEST_F(Variables, AssignFromRepeatsTheShorterSourcesLastElement) {
  const int source = AddVariable("s", kValueReal, {2});
  const int target = AddVariable("t", kValueReal, {5});
  Var(source).Values.Reals = {1, 2};
  // The source has 2 elements and the target 5. Target elements past the source's end all take its
  // last value, 2.
  Var(target).AssignFrom(Var(source), kCauseConnector);
  EXPECT_EQ(Var(target).Values.Reals, (std::vector<double>{1, 2, 2, 2, 2}));
}

TEST_F(Variables, TextAttributeSplitsAtCarriageReturns) {
  const int t = AddVariable("t", kValueText, {1});
  Part->Text = "a\r\nb\rc";
  // Both "\r\n" and a lone "\r" end a line. The one-element variable becomes three elements with
  // Count 3.
  Var(t).AssignFromAttribute(Part, kSysText, kCauseVariable);
  EXPECT_EQ(Var(t).Values.Texts, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Var(t).Count, 3);
  Part->Text = "a\nb";
  // Text without a carriage return is one line. Only element 0 is replaced, and the earlier
  // elements "b" and "c" stay in place.
  Var(t).AssignFromAttribute(Part, kSysText, kCauseVariable);
  EXPECT_EQ(Var(t).Values.Texts, (std::vector<std::string>{"a\nb", "b", "c"}));
}

TEST_F(Variables, NotifyChangedSkipsCompileCauseAndDropsPartsWithoutCode) {
  const int x = AddVariable("x", kValueReal);
  const int y = AddVariable("y", kValueReal);
  // The statement copies x into y. Depends registers it as a dependant of x, so a change to x runs
  // it.
  const int copy = Statement({kOpTarget, y, kOpVariable, x, kOpAssign, kOpDrop, 1});
  Depends(x, copy);
  // Q carries no code and is added straight to x's dependant list at index 0.
  TObj* other = new TObj(&Root, "Q", kKindControl, -1);
  Var(x).Dependants.emplace_back(other, 0);
  Var(x).Values.Reals[0] = 3;
  // kCauseCompiled runs no dependant, so the log stays empty.
  Var(x).NotifyChanged(kCauseCompiled);
  EXPECT_TRUE(Exec.Log.empty());
  // kCauseVariable runs the copy, so y becomes 3. Q is removed from the list, leaving only the
  // statement.
  Var(x).NotifyChanged(kCauseVariable);
  EXPECT_EQ(Var(y).Values.Reals[0], 3);
  EXPECT_EQ(Var(x).Dependants.size(), 1u);
}

TEST_F(Variables, StoredRecordRoundTripsWithPendingValues) {
  const int v = AddVariable("v", kValueText, {2, 2});
  TValData& var = Var(v);
  var.Values.Texts = {"a", "b", "c", "d"};
  var.PendingValues.Texts = {"w", "x", "y", "z"};
  // One mark per element of the pending values.
  var.PendingMarks = {0, 1, 0, 1};
  var.Pending = true;
  var.OpenLast = true;
  var.Equations = {3};
  TScratchStreams streams;
  TVFile& stream = streams.New();
  var.WriteToStream(stream);
  // Clearing the flag after writing leaves the bytes alone. The read below therefore shows Pending
  // came from the stream.
  var.Pending = false;

  stream.Seek(0);
  TPartTable parts;
  TValData back;
  // Reading needs the owning part and a part table to resolve stored part numbers.
  ASSERT_TRUE(back.ReadFromStream(Part, stream, parts));
  EXPECT_EQ(back.Type, kValueText);
  EXPECT_EQ(back.DimCount, 2);
  EXPECT_TRUE(back.OpenLast);
  EXPECT_TRUE(back.Pending);
  EXPECT_EQ(back.Values.Texts, var.Values.Texts);
  EXPECT_EQ(back.PendingValues.Texts, var.PendingValues.Texts);
  EXPECT_EQ(back.PendingMarks, var.PendingMarks);
  EXPECT_EQ(back.Equations, std::vector<std::int32_t>{3});
  back.Pending = false;  // it was never registered
}

// A real record with the given shape byte, count, sizes and values.
void WriteRecordHead(TVFile& stream, std::uint8_t type, std::uint8_t flags) {
  // The type byte, the flags byte, then the 32-bit value -1.
  stream.WriteChar(static_cast<std::int8_t>(type));
  stream.WriteChar(static_cast<std::int8_t>(flags));
  stream.WriteInt(-1);
}

// The shape byte carries the dimension count, followed by the element count and four sizes, each a
// 32-bit integer.
void WriteShape(TVFile& stream, std::uint8_t shape, std::int32_t count, std::array<std::int32_t, 4> sizes) {
  stream.WriteChar(static_cast<std::int8_t>(shape));
  stream.WriteInt(count);
  for (std::int32_t size : sizes) stream.WriteInt(size);
}

// Writes `values` doubles (0, 1, 2, …) after the head and shape. Passing fewer values than `count`
// builds a record shorter than it claims.
std::vector<std::uint8_t> RealRecord(std::uint8_t shape, std::int32_t count, std::array<std::int32_t, 4> sizes,
                                     int values) {
  TScratchStreams streams;
  TVFile& stream = streams.New();
  WriteRecordHead(stream, kValueReal, 0);
  WriteShape(stream, shape, count, sizes);
  for (int i = 0; i < values; ++i) stream.WriteDouble(i);
  return TScratchStreams::Bytes(stream);
}

TEST_F(Variables, StoredShapesThatDoNotHoldTogetherAreRefused) {
  struct Case {
    const char* what;
    std::uint8_t shape;
    std::int32_t count;
    std::array<std::int32_t, 4> sizes;
    int values;
    bool ok;
  };
  // Accepted records have a count equal to the product of the sizes (2 × 3 = 6). Each of the
  // following is refused: 7 against that product, 15 dimensions, a count above 1e8, 65536 × 65536
  // wrapping to the stored 0, 1000 elements backed by only 10 doubles (80 bytes), and a negative
  // size.
  const Case cases[] = {
      {"sound", 2, 6, {2, 3, 0, 0}, 6, true},
      {"scalar", 0, 1, {1, 0, 0, 0}, 1, true},
      {"15 dimensions", 15, 1, {1, 1, 1, 1}, 1, false},
      {"count against sizes", 2, 7, {2, 3, 0, 0}, 7, false},
      {"above 1e8", 1, 100000001, {100000001, 0, 0, 0}, 0, false},
      {"wrapping product", 4, 0, {65536, 65536, 1, 1}, 0, false},
      {"more than the bytes", 1, 1000, {1000, 0, 0, 0}, 10, false},
      {"negative size", 1, 1, {-1, 0, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = RealRecord(c.shape, c.count, c.sizes, c.values);
    TScratchStreams streams;
    TPartTable parts;
    TValData var;
    EXPECT_EQ(var.ReadFromStream(Part, streams.New(bytes), parts), c.ok) << c.what;
    // Accepted or refused, Count always matches the real storage size, so a refused read still
    // leaves a usable variable.
    EXPECT_EQ(static_cast<std::size_t>(var.Count), var.Values.Reals.size()) << c.what;
  }
}

TEST_F(Variables, DependantsOfUnreadPartsGetBlankPlaceholders) {
  TScratchStreams streams;
  TVFile& stream = streams.New();
  // kVarHasDependants puts a dependant list between the head and the shape. It is an int counting
  // the ints that follow, here 6, then pairs of a part number and a second int.
  WriteRecordHead(stream, kValueInteger, kVarHasDependants);
  stream.WriteInt(6);  // three pairs
  for (std::int32_t number : {0, 5, 1}) {
    stream.WriteInt(number);
    stream.WriteInt(10);
  }
  // A scalar shape followed by one integer value.
  WriteShape(stream, 0, 1, {1, 1, 1, 1});
  stream.WriteInt(42);
  stream.Seek(0);
  TPartTable parts;
  // Part number 0 is Part itself. Number 1 is a table slot with no part.
  parts.Parts = {Part, nullptr};
  TValData var;
  ASSERT_TRUE(var.ReadFromStream(Part, stream, parts));
  ASSERT_EQ(var.Dependants.size(), 2u);  // number 5 lies outside the table
  EXPECT_EQ(var.Dependants[0].first.Get(), Part);
  // The null slot for number 1 gets one blank placeholder, recorded in Blanks and kept as a
  // dependant.
  EXPECT_EQ(parts.Blanks.size(), 1u);
  EXPECT_EQ(var.Values.Integers, std::vector<std::int32_t>{42});
}

// Text values: a count and records, or one comma text of the older UTF-16
// form; a record longer than the bytes left refuses the variable.
TEST_F(Variables, StoredTextListForms) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> list;
    bool ok;
    std::vector<std::string> texts;
  };
  // A 4-byte count of 2, then each record as a 4-byte length and its bytes: "p" and "qr".
  const std::vector<std::uint8_t> counted = {2, 0, 0, 0, 1, 0, 0, 0, 'p', 2, 0, 0, 0, 'q', 'r'};
  // "a,b" as UTF-16: three units, six bytes, head 0x40000006.
  const std::vector<std::uint8_t> wide = {6, 0, 0, 0x40, 'a', 0, ',', 0, 'b', 0};
  // The second record claims 9 bytes where only one remains.
  const std::vector<std::uint8_t> cut = {2, 0, 0, 0, 1, 0, 0, 0, 'p', 9, 0, 0, 0, 'q'};
  // A count far larger than any bytes that follow.
  const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x3F};
  const Case cases[] = {
      {"counted records", counted, true, {"p", "qr"}},
      {"older comma text in UTF-16", wide, true, {"a", "b"}},
      {"record past the end", cut, false, {"", ""}},
      {"count past the end", huge, false, {}},
  };
  for (const Case& c : cases) {
    TScratchStreams streams;
    TVFile& stream = streams.New();
    WriteRecordHead(stream, kValueText, 0);
    // A one-dimension shape of 2 elements, matching the two texts of the sound cases.
    WriteShape(stream, 1, 2, {2, 0, 0, 0});
    stream.Write(c.list.data(), static_cast<std::int32_t>(c.list.size()));
    stream.Seek(0);
    TPartTable parts;
    TValData var;
    EXPECT_EQ(var.ReadFromStream(Part, stream, parts), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(var.Type, kValueText) << c.what;
      EXPECT_EQ(var.Values.Texts, c.texts) << c.what;
    } else {
      // A refused read leaves the variable as a single real element.
      EXPECT_EQ(var.Type, kValueReal) << c.what;
      EXPECT_EQ(var.Count, 1) << c.what;
    }
  }
}

}  // namespace
