#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TVFile;

// Frame, background and shadow of a text part on one group of its pages.
// Colours are 0xAARRGGBB.
struct TTextBkColorData {
  // 0 no frame line; 1 to 11 the frame kinds.
  std::int32_t FrameType = 0;
  std::int32_t FrameWidth = 3;
  std::int32_t CornerRadius = 0;
  // Pixels, or kMarginPercent plus a percentage of the box's side.
  std::int32_t MarginLeft = 0;
  std::int32_t MarginRight = 0;
  std::int32_t MarginTop = 0;
  std::int32_t MarginBottom = 0;
  std::uint32_t FrameColor1 = 0xFF000000;
  std::uint32_t FrameColor2 = 0xFFFFFFFF;
  // Bits 0-15 the background kind (0 none, 1 the background colour, n >= 2
  // the part's child n - 2), bit 16 BackgroundPartDisplay (tile the
  // background part), bits 24-31 the text's opacity.
  std::uint32_t Background = 0xFF000000;
  std::string BackgroundPartName;
  std::uint32_t BackgroundColor = 0xFFFFFFFF;
  // Right and down; 0 no shadow.
  std::int32_t ShadowLength = 0;
  std::uint32_t ShadowColor = 0xFF000000;

  static constexpr std::int32_t kMarginPercent = 0x1000000;
  static constexpr std::uint32_t kBackgroundPartDisplay = 0x10000;
  int BackgroundKind() const { return static_cast<int>(Background & 0xFFFF); }
  int TextOpacity() const { return static_cast<int>(Background >> 24); }
};

// What a text part keeps in its stream "!0": the rich text as RTF, the
// writing settings, the first character's format as of the last rendering
// and the frame and background records.
struct TTextPartSettings {
  // The RTF; empty while the part has none yet.
  std::string RtfBytes;
  std::uint8_t Vertical = 0;
  std::int32_t LineSpacing = 0;
  std::int32_t CharSpacing = 0;
  std::uint8_t AutoSize = 1;
  std::uint8_t GrayEditorBackground = 1;
  std::uint8_t Reserved = 0;
  std::int32_t FontSize = 50;
  // 0x00RRGGBB.
  std::int32_t TextColor = 0;
  std::uint8_t Bold = 0;
  std::uint8_t Italic = 0;
  // 0 left, 1 centre, 2 right.
  std::int32_t Alignment = 0;
  std::uint8_t Underline = 0;
  std::uint8_t StrikeOut = 0;
  std::unique_ptr<TTextBkColorData> Page0Decoration;
  std::unique_ptr<TTextBkColorData> OtherPagesDecoration;
};

// The record's largest RTF; a longer length is read as none.
inline constexpr std::int32_t kMaxRtfLength = 1000000;

// TextPartRecord, little-endian: RTF length and bytes, vertical, spacing
// word (low 16 bits line spacing, high 16 bits character spacing, each
// signed), auto-size, grey editing background, reserved, font size, colour,
// bold, italic, alignment word (bits 0-7 alignment, 0x100 underline, 0x200
// strike-out), record mask (bit 0 page 0, bit 1 other pages), the records,
// then the corner radius of each present record.
void WriteTextPartRecord(TVFile& stream, const TTextPartSettings& settings);
// Reads the record at the stream's position into settings, which start from
// their defaults: an RTF length outside 1 .. kMaxRtfLength reads as no RTF
// and the fields follow the length; a length beyond the stream's end makes
// the whole record damaged (defaults, no RTF); a field the stream ends
// before keeps its default. Nothing is allocated from a length before it is
// checked against what is left.
void ReadTextPartRecord(TVFile& stream, TTextPartSettings& settings);
