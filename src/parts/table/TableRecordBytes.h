#pragma once

#include <array>
#include <cstdint>

#include "parts/table/TableRecords.h"

// The stored forms of the two records: 208 bytes of settings and 672 bytes
// per display item, little-endian, texts NUL-padded to their fields (a text
// that fills its field has no NUL).
inline constexpr int kSettingsBytes = 208;
inline constexpr int kDispItemBytes = 672;

// The margins in force while drawing (left, right, top, bottom), kept in the
// high halves of the stored margin words.
using TWorkOffsets = std::array<std::int32_t, 4>;

// The version every writer writes.
inline constexpr std::uint32_t kTableVersion = 330;

// Writes version 330, the colour's top byte cleared and each margin word as
// (working offset << 16) | margin.
void WriteSettingsBytes(const TTableSettings& settings, const TWorkOffsets& offsets, std::uint8_t* out);
// A fontsize stored as an integer by older writers (raw bits below
// 0x00800000) reads as that number; each margin word splits into the margin
// (low 16 bits) and the working offset (the word / 65536).
void ReadSettingsBytes(const std::uint8_t* in, TTableSettings& settings, TWorkOffsets& offsets);

void WriteDispItemBytes(const TTableDispItem& item, std::uint8_t* out);
void ReadDispItemBytes(const std::uint8_t* in, TTableDispItem& item);
