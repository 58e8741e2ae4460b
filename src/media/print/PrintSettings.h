#pragma once

#include <cstdint>

#include "media/print/PrintSheet.h"

class TObj;

// The print range as the board stores it: a start page, or one of these.
enum class TPrintRange : std::int32_t { AllPages = -1, CurrentPage = -2 };

// How a board was last printed, kept in its container header. Copies 0
// means nothing is stored yet. Values read from a file are clamped to what
// the dialog's controls can show.
struct TPrintSettings {
  TPrintType Type = TPrintType::OnePage;
  std::int32_t Copies = 0;
  TPrintSizeMode SizeMode = TPrintSizeMode::Fit;
  bool Reverse = false;
  std::int32_t LeftMm = 5, RightMm = 5, TopMm = 5, BottomMm = 5;
  std::int32_t Range = static_cast<std::int32_t>(TPrintRange::CurrentPage);
  std::int32_t RangeEnd = 0;
  TPageNumberPosition Numbers = TPageNumberPosition::None;
  std::int32_t TextSizeMm = 8;

  static constexpr int kMinMargin = -500, kMaxMargin = 500;
  static constexpr int kMaxCopies = 999;
  static constexpr int kMinTextSize = 1, kMaxTextSize = 50;

  static TPrintSettings Read(const TObj& board);
  void Write(TObj& board) const;
};
