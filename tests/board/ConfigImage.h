/*
 * Builds the byte image of a stored board configuration field by field. Bytes writes every field
 * in one fixed order: 32-bit words in little-endian order, single bytes, raw arrays, and strings
 * as a length word followed by their bytes. Tests can set any field, including counts that
 * disagree with the data after them. PutBytes loads such bytes into a TVFile for a reader, and
 * StreamBytes reads a stream back for comparison. The 840-byte Block is edited through
 * SetBlockWord and SetGridRow.
 */
#pragma once

// A stored board configuration built item by item, independently of the
// program's writer, so that tests can make the blocks older boards carry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/VFile.h"

using TBytes = std::vector<std::uint8_t>;

struct TConfigImage {
  std::uint32_t First = 0;           // window mode, backdrop, start mode
  std::int32_t ToolBarPosition = 11;
  std::int32_t ButtonSize = 0x01000004;
  // Ten pairs, written as two words each, 80 bytes.
  std::array<std::pair<std::int32_t, std::int32_t>, 10> Pens{};  // legacy code, colour
  std::string MailReplyTo;
  std::uint32_t Options = 0x0A0A1400;
  // Bit 0x20000 decides whether MailText is written as a string or as a single zero word.
  std::uint32_t Presence = 0x70000;
  std::string MailText;
  std::int32_t InfoWindowSize = 0;
  std::array<std::uint8_t, 840> Block{};
  std::int32_t ToolDisplay = 0;
  std::int32_t GridLevel = 2;
  std::int32_t InfoWindowSplit = 0;
  std::string MailTo;
  std::array<std::int32_t, 99> Codes{};
  std::uint32_t CountWord = 0x5B000000;
  std::int32_t MailFileType = 0;
  std::array<std::int32_t, 2> Reserved{-100, -100};
  std::uint8_t Gif = 0, Png = 1;
  std::array<std::int32_t, 4> Export{10, 0, 1024, 768};
  std::array<std::uint8_t, 4> ReservedBytes{};
  std::uint8_t SwitchesA = 0, SwitchesB = 0;
  std::uint8_t PasswordOn = 0;
  std::string Password;
  std::int32_t HintMode = 0;
  std::int32_t HintWord = 1000006;
  std::uint8_t JpegOn = 1;
  std::int32_t JpegStep = 0;
  TBytes TemplateText, TemplateEffect;
  // When set, this word is written in place of the real size, so the count can disagree with the
  // bytes that follow.
  std::optional<std::int32_t> TemplateTextCount;  // stored count instead of the size
  std::uint32_t Monitors = 1;
  std::array<std::int32_t, 4> WindowRect{};
  // Written as given and not derived from Extension, so the two can disagree.
  std::uint32_t ExtensionLength = 0;
  std::uint32_t ExtensionCheck = 0x55A70001;
  TBytes Extension;
  std::int32_t AutoSaveMode = 0;
  std::array<std::string, 4> Folders{"Tm", ".\\", ".\\", ".\\記録"};
  std::array<std::string, 2> Links;
  std::uint8_t KeyStringsOn = 0;
  std::vector<std::pair<std::int32_t, std::string>> KeyStrings;
  std::optional<std::int32_t> KeyStringCount;

  // Writes a little-endian word; offset must leave four bytes inside the 840-byte block, that is
  // at most 836, and std::array indexing does not check this.
  void SetBlockWord(int offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) Block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  // Rows are 16 bytes from offset 84; row 2 covers bytes 116 to 131. The last row that fits is 46,
  // ending at byte 835.
  void SetGridRow(int row, std::int32_t spacing, std::int32_t c1, std::int32_t c2, std::int32_t alpha) {
    const int at = 84 + 16 * row;
    SetBlockWord(at, spacing);
    SetBlockWord(at + 4, c1);
    SetBlockWord(at + 8, c2);
    SetBlockWord(at + 12, alpha);
  }

  TBytes Bytes() const {
    TBytes out;
    // Words go through uint32_t, so a negative int32 is written as its two's complement bytes.
    auto i32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Strings carry no terminator; an empty string is a single zero word.
    auto str = [&](const std::string& s) {
      i32(static_cast<std::uint32_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
    };
    auto raw = [&](const auto& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    i32(First);
    i32(ToolBarPosition);
    i32(ButtonSize);
    for (const auto& [code, colour] : Pens) {
      i32(code);
      i32(colour);
    }
    str(MailReplyTo);
    // A zero word always follows the reply-to string.
    i32(0);
    i32(Options);
    i32(Presence);
    if (Presence & 0x20000) str(MailText);
    else i32(0);
    i32(InfoWindowSize);
    raw(Block);
    i32(ToolDisplay);
    i32(GridLevel);
    i32(InfoWindowSplit);
    str(MailTo);
    for (std::int32_t code : Codes) i32(code);
    i32(CountWord);
    i32(MailFileType);
    i32(Reserved[0]);
    i32(Reserved[1]);
    out.push_back(Gif);
    out.push_back(Png);
    for (std::int32_t v : Export) i32(v);
    raw(ReservedBytes);
    out.push_back(SwitchesA);
    out.push_back(SwitchesB);
    out.push_back(PasswordOn);
    str(Password);
    i32(HintMode);
    i32(HintWord);
    out.push_back(JpegOn);
    i32(JpegStep);
    i32(TemplateTextCount ? *TemplateTextCount : static_cast<std::int32_t>(TemplateText.size()));
    raw(TemplateText);
    i32(static_cast<std::uint32_t>(TemplateEffect.size()));
    raw(TemplateEffect);
    i32(Monitors);
    for (std::int32_t v : WindowRect) i32(v);
    i32(ExtensionLength);
    i32(ExtensionCheck);
    raw(Extension);
    // A zero word always follows the extension bytes.
    i32(0);
    i32(AutoSaveMode);
    for (const std::string& s : Folders) str(s);
    for (const std::string& s : Links) str(s);
    out.push_back(KeyStringsOn);
    // As with the template text, an explicit count replaces the real number of key strings.
    i32(KeyStringCount ? *KeyStringCount : static_cast<std::int32_t>(KeyStrings.size()));
    for (const auto& [code, text] : KeyStrings) {
      i32(code);
      str(text);
    }
    return out;
  }
};

// The stream is rewound after writing, so a reader starts at the first byte.
inline void PutBytes(TVFile& stream, const TBytes& bytes) {
  stream.Clear();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  stream.Seek(0);
}

// The buffer is sized from Size before the rewind and read in one call.
inline TBytes StreamBytes(TVFile& stream) {
  TBytes bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}
