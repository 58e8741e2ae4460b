/*
 * Round-trip tests for the saved effect record. A customised TEffect is written with Save and read
 * back through the TEffect(TVFile*) constructor, and the two are compared field by field. Records
 * of the older tags are written by hand through WriteOldRecord, with parameters as int32, to check
 * how the reader treats each tag. Further cases cover an unknown tag, a null stream, a list count
 * out of range and a cut record, each of which must fall back to defaults or zeros. The last test
 * checks that Assign and SetDefaults leave Tag and Scale alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Effect.h"
#include "support/ScratchStreams.h"

namespace {

// Sets fields away from their defaults, using negatives, a non-ASCII text, 1e10 and INT32 max, so
// that a field dropped or mis-sized on either side breaks the equality checks.
TEffect Customised() {
  TEffect e;
  e.ShadowOn = true;
  e.ShadowAngle = -30;
  e.ShadowDistance = 12;
  e.ShadowReserved = {7, -8};
  e.ShadowOpacity = 200;
  e.ShadowColorSet = true;
  e.ShadowColor = 0x123456;
  e.FrameOn = true;
  e.FrameOuterWidth = 5;
  e.FrameInnerWidth = 3;
  e.FrameLight = -40;
  e.FrameBlur = 2;
  e.FrameColorSet = true;
  e.FrameColor = 0xABCDEF;
  e.FrameHollow = true;
  e.BlurOn = true;
  e.BlurRadius = 9;
  e.BlurRate = -3;
  e.ColorOn = true;
  e.ColorMode = TEffect::kColorHue;
  e.ColorTexts = {"a", "", "色", "d"};
  e.ColorParams = {12.5, -0.25, 1e10, -7};
  e.ColorParamTexts = {"", "f", "", "h"};
  e.DeformOn = true;
  e.DeformMode = TEffect::kDeformWave;
  e.DeformTexts = {"i", "j", "k", ""};
  e.DeformParams = {3.75, 0, -1.5, 100};
  e.TailTexts = {"末尾", "z"};
  e.ReservedFlags = {true, false};
  e.ReservedList = {1, -1, 0x7FFFFFFF};
  return e;
}

TEST(EffectRecord, SavedRecordReadsBackFieldByField) {
  TScratchStreams streams;
  TEffect saved = Customised();
  saved.Scale = 3;
  TVFile& stream = streams.New();
  // The leading int makes the record start at offset 4, which is why the read below seeks there
  // first.
  stream.WriteInt(99);  // the record is written where the stream stands
  saved.Save(stream);
  EXPECT_EQ(saved.Tag, TEffect::kTagSaved);

  stream.Seek(4);
  TEffect read(&stream);
  // The reader must take exactly the record's bytes, no fewer and no more.
  EXPECT_EQ(stream.Position, stream.Size());
  // Scale is not read back from the stream (it comes back as 1), so it is set by hand before the
  // whole record is compared.
  EXPECT_EQ(read.Scale, 1);
  read.Scale = 3;
  EXPECT_EQ(read, saved);

  // Layout of the head: tag, then the shadow block.
  const auto& b = TScratchStreams::Bytes(stream);
  const uint8_t head[] = {0x94, 0x10, 0, 0, 1, 0xE2, 0xFF, 0xFF, 0xFF, 12, 0, 0, 0};
  EXPECT_EQ(std::memcmp(b.data() + 4, head, sizeof head), 0);
}

TEST(EffectRecord, DefaultRecordReadsBackAsDefaults) {
  TScratchStreams streams;
  TEffect saved;
  TVFile& stream = streams.New();
  saved.Save(stream);
  // The fixed fields, eighteen empty texts and a list count of 0.
  EXPECT_EQ(stream.Size(), 4 + 1 + 20 + 1 + 4 + 1 + 16 + 1 + 4 + 2 + 8 + 1 + 4 + 16 + 32 + 16 + 1 + 4 + 16 + 32 + 8 + 2 + 4);
  stream.Seek(0);
  TEffect read(&stream);
  TEffect expected;
  expected.Tag = TEffect::kTagSaved;
  EXPECT_EQ(read, expected);
}

// Writes a record of an older tag by hand: parameters as int32.
void WriteOldRecord(TVFile& s, int32_t tag, const TEffect& e, bool withTail) {
  s.WriteInt(tag);
  s.WriteBool(e.ShadowOn);
  for (int32_t v : {e.ShadowAngle, e.ShadowDistance, e.ShadowReserved[0], e.ShadowReserved[1], e.ShadowOpacity})
    s.WriteInt(v);
  s.WriteBool(e.ShadowColorSet);
  s.WriteInt(static_cast<int32_t>(e.ShadowColor));
  s.WriteBool(e.FrameOn);
  for (int32_t v : {e.FrameOuterWidth, e.FrameInnerWidth, e.FrameLight, e.FrameBlur}) s.WriteInt(v);
  s.WriteBool(e.FrameColorSet);
  s.WriteInt(static_cast<int32_t>(e.FrameColor));
  s.WriteBool(e.FrameHollow);
  s.WriteBool(e.BlurOn);
  s.WriteInt(e.BlurRadius);
  s.WriteInt(e.BlurRate);
  s.WriteBool(e.ColorOn);
  s.WriteInt(e.ColorMode);
  for (const auto& t : e.ColorTexts) s.WriteString(t);
  // The cast truncates each double, so the test below uses whole-number parameters to keep the
  // round trip exact.
  for (double p : e.ColorParams) s.WriteInt(static_cast<int32_t>(p));
  for (const auto& t : e.ColorParamTexts) s.WriteString(t);
  s.WriteBool(e.DeformOn);
  s.WriteInt(e.DeformMode);
  for (const auto& t : e.DeformTexts) s.WriteString(t);
  for (double p : e.DeformParams) s.WriteInt(static_cast<int32_t>(p));
  for (const auto& t : e.TailTexts) s.WriteString(t);
  // A record without the tail stops after the texts: no flags, no count and no list.
  if (!withTail) return;
  s.WriteBool(e.ReservedFlags[0]);
  s.WriteBool(e.ReservedFlags[1]);
  s.WriteInt(static_cast<int32_t>(e.ReservedList.size()));
  for (int32_t v : e.ReservedList) s.WriteLong(v);
}

TEST(EffectRecord, OlderTagsReadTheirParametersAsWholeNumbers) {
  TScratchStreams streams;
  TEffect whole = Customised();
  // These are whole numbers because the older tags store int32, where 12.5 would come back as 12.
  whole.ColorParams = {12, -3, 250, -7};
  whole.DeformParams = {3, 0, -1, 100};

  TVFile& old = streams.New();
  WriteOldRecord(old, TEffect::kTagIntParams, whole, true);
  old.Seek(0);
  TEffect read458(&old);
  EXPECT_EQ(old.Position, old.Size());
  TEffect expected = whole;
  expected.Tag = TEffect::kTagIntParams;
  EXPECT_EQ(read458, expected);

  // 990621 ends after the texts: no flags and no list, whatever follows.
  TVFile& older = streams.New();
  WriteOldRecord(older, TEffect::kTagIntParamsNoList, whole, false);
  const int32_t end = older.Size();
  // These stray bytes would read as both flags and a count if the reader wrongly went on past the
  // texts.
  older.WriteInt(0x01010101);
  older.Seek(0);
  TEffect read990621(&older);
  EXPECT_EQ(older.Position, end);
  expected.Tag = TEffect::kTagIntParamsNoList;
  expected.ReservedFlags = {false, false};
  expected.ReservedList.clear();
  EXPECT_EQ(read990621, expected);
}

TEST(EffectRecord, UnknownTagOrNoStreamGivesDefaults) {
  TScratchStreams streams;
  TEffect defaults;
  EXPECT_EQ(TEffect(static_cast<TVFile*>(nullptr)), defaults);
  // Each tag overwrites the first four bytes of a full record, yet the reader must still give
  // defaults and leave Tag unset.
  for (int32_t tag : {0, 4243, 4245, -4244, 459}) {
    TVFile& stream = streams.New();
    Customised().Save(stream);
    stream.Seek(0);
    stream.WriteInt(tag);
    stream.Seek(0);
    EXPECT_EQ(TEffect(&stream), defaults) << tag;
  }
}

TEST(EffectRecord, ListCountOutsideOneTo256GivesNoList) {
  TScratchStreams streams;
  for (int32_t count : {0, -1, 257, 0x7FFFFFFF, INT32_MIN}) {
    TEffect e;
    TVFile& stream = streams.New();
    e.Save(stream);
    // In a default record the list count is the last four bytes, because the list is empty.
    stream.Seek(stream.Size() - 4);
    stream.WriteInt(count);
    // This item gives a positive count something to read, so any rejection comes from the range
    // check and not from running out of bytes.
    stream.WriteInt(5);
    stream.Seek(0);
    TEffect read(&stream);
    EXPECT_TRUE(read.ReservedList.empty()) << count;
  }
  TEffect full;
  // 256 is the largest count that is still accepted.
  full.ReservedList.assign(256, 9);
  TVFile& stream = streams.New();
  full.Save(stream);
  stream.Seek(0);
  EXPECT_EQ(TEffect(&stream).ReservedList.size(), 256u);
}

TEST(EffectRecord, TruncatedRecordReadsZerosForTheMissingRest) {
  TScratchStreams streams;
  TVFile& full = streams.New();
  Customised().Save(full);
  // Cut inside the shadow angle: two of its bytes survive.
  const std::vector<uint8_t> whole = TScratchStreams::Bytes(full);
  // Seven bytes keep the four-byte tag, the ShadowOn byte and the two low bytes of the angle.
  std::vector<uint8_t> bytes(whole.begin(), whole.begin() + 7);
  TVFile& cut = streams.New(bytes);
  TEffect read(&cut);
  EXPECT_EQ(read.Tag, TEffect::kTagSaved);
  EXPECT_TRUE(read.ShadowOn);
  // The two surviving low bytes are kept, and the missing high bytes read as zero.
  EXPECT_EQ(read.ShadowAngle, 0xFFE2);
  EXPECT_EQ(read.ShadowDistance, 0);
  EXPECT_FALSE(read.DeformOn);
  EXPECT_TRUE(read.ReservedList.empty());
  EXPECT_TRUE(read.TailTexts[0].empty());
}

TEST(EffectRecord, AssignAndSetDefaultsKeepTagAndScale) {
  TEffect target;
  target.Tag = 458;
  target.Scale = 4;
  const TEffect source = Customised();
  // Assign copies every compared field except Tag and Scale, which are restored by hand before the
  // equality check.
  target.Assign(source);
  EXPECT_EQ(target.Tag, 458);
  EXPECT_EQ(target.Scale, 4);
  target.Tag = source.Tag;
  target.Scale = source.Scale;
  EXPECT_EQ(target, source);

  target.Tag = 458;
  target.Scale = 4;
  target.SetDefaults();
  TEffect expected;
  expected.Tag = 458;
  expected.Scale = 4;
  EXPECT_EQ(target, expected);
}

}  // namespace
