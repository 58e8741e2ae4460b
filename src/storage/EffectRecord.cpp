// The stored effect record. The reader and writer are written once over the
// stream type; each stream type that carries records is instantiated below.
#include <algorithm>

#include "core/Effect.h"
#include "storage/VFile.h"

namespace {

int32_t ReadInt(TVFile& stream) {
  int32_t value = 0;
  stream.ReadInt(value);
  return value;
}

bool ReadBool(TVFile& stream) {
  bool value = false;
  stream.ReadBool(value);
  return value;
}

// Reads exactly N strings, one per slot in index order, the same order WriteTexts writes them.
template <size_t N>
void ReadTexts(TVFile& stream, std::array<std::string, N>& texts) {
  for (auto& text : texts) text = stream.ReadString();
}

template <size_t N>
void WriteTexts(TVFile& stream, const std::array<std::string, N>& texts) {
  for (const auto& text : texts) stream.WriteString(text);
}

// Records of the older tags keep their parameters as whole numbers.
void ReadParams(TVFile& stream, bool asDoubles, std::array<double, 4>& params) {
  // Each of the four slots is read in turn; an older record's whole number becomes a double, e.g.
  // 3 becomes 3.0.
  for (auto& param : params) {
    if (asDoubles)
      stream.ReadDouble(param);
    else
      param = ReadInt(stream);
  }
}

}  // namespace

// A null stream or an unrecognised tag returns at once, leaving every field, Tag included, at its
// default.
TEffect::TEffect(TVFile* stream) {
  if (!stream) return;
  const int32_t tag = ReadInt(*stream);
  if (tag != kTagSaved && tag != kTagIntParams && tag != kTagIntParamsNoList) return;
  Tag = tag;
  TVFile& s = *stream;

  // Fields are read in exactly the order Save writes them; a change made on one side only shifts
  // and misreads every later field.
  ShadowOn = ReadBool(s);
  ShadowAngle = ReadInt(s);
  ShadowDistance = ReadInt(s);
  ShadowReserved[0] = ReadInt(s);
  ShadowReserved[1] = ReadInt(s);
  ShadowOpacity = ReadInt(s);
  ShadowColorSet = ReadBool(s);
  ShadowColor = static_cast<uint32_t>(ReadInt(s));

  FrameOn = ReadBool(s);
  FrameOuterWidth = ReadInt(s);
  FrameInnerWidth = ReadInt(s);
  FrameLight = ReadInt(s);
  FrameBlur = ReadInt(s);
  FrameColorSet = ReadBool(s);
  FrameColor = static_cast<uint32_t>(ReadInt(s));
  FrameHollow = ReadBool(s);

  BlurOn = ReadBool(s);
  BlurRadius = ReadInt(s);
  BlurRate = ReadInt(s);

  ColorOn = ReadBool(s);
  ColorMode = ReadInt(s);
  ReadTexts(s, ColorTexts);
  // Only kTagSaved records hold doubles; both older tags hold int32 parameters.
  ReadParams(s, tag == kTagSaved, ColorParams);
  ReadTexts(s, ColorParamTexts);

  DeformOn = ReadBool(s);
  DeformMode = ReadInt(s);
  ReadTexts(s, DeformTexts);
  ReadParams(s, tag == kTagSaved, DeformParams);
  ReadTexts(s, TailTexts);

  // Records with this tag end here, so the reserved flags and list keep their defaults.
  if (tag == kTagIntParamsNoList) return;
  ReservedFlags[0] = ReadBool(s);
  ReservedFlags[1] = ReadBool(s);
  const int32_t count = ReadInt(s);
  // A count outside 1..kMaxListCount, e.g. 0 or a negative one, leaves the list as it was,
  // although both flags have already been read.
  if (count < 1 || count > kMaxListCount) return;
  ReservedList.resize(static_cast<size_t>(count));
  for (auto& value : ReservedList) s.ReadLong(value);
}

// Always writes the newest layout and sets Tag to it, so a record loaded with an older tag is
// saved with double parameters and the reserved section.
void TEffect::Save(TVFile& s) {
  Tag = kTagSaved;
  s.WriteInt(Tag);

  s.WriteBool(ShadowOn);
  s.WriteInt(ShadowAngle);
  s.WriteInt(ShadowDistance);
  s.WriteInt(ShadowReserved[0]);
  s.WriteInt(ShadowReserved[1]);
  s.WriteInt(ShadowOpacity);
  s.WriteBool(ShadowColorSet);
  s.WriteInt(static_cast<int32_t>(ShadowColor));

  s.WriteBool(FrameOn);
  s.WriteInt(FrameOuterWidth);
  s.WriteInt(FrameInnerWidth);
  s.WriteInt(FrameLight);
  s.WriteInt(FrameBlur);
  s.WriteBool(FrameColorSet);
  s.WriteInt(static_cast<int32_t>(FrameColor));
  s.WriteBool(FrameHollow);

  s.WriteBool(BlurOn);
  s.WriteInt(BlurRadius);
  s.WriteInt(BlurRate);

  s.WriteBool(ColorOn);
  s.WriteInt(ColorMode);
  WriteTexts(s, ColorTexts);
  for (double param : ColorParams) s.WriteDouble(param);
  WriteTexts(s, ColorParamTexts);

  s.WriteBool(DeformOn);
  s.WriteInt(DeformMode);
  WriteTexts(s, DeformTexts);
  for (double param : DeformParams) s.WriteDouble(param);
  WriteTexts(s, TailTexts);

  s.WriteBool(ReservedFlags[0]);
  s.WriteBool(ReservedFlags[1]);
  // A reader keeps no list longer than this, so none longer is written.
  const size_t count = std::min<size_t>(ReservedList.size(), kMaxListCount);
  // An empty list is written as a count of 0, and the reader then stops with the list untouched.
  s.WriteInt(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) s.WriteLong(ReservedList[i]);
}

