#pragma once

// A line of two colours at 40 points, red then bold blue, for the tests of
// text parts whose pictures hold more than one colour.

#include <string>

#include "parts/RichText.h"

inline TCharFormat TwoColourRed() {
  TCharFormat red;
  red.SetPoints(40);
  red.Color = 0xD00000;
  return red;
}

inline TRichText TwoColourText() {
  TCharFormat blue = TwoColourRed();
  blue.Color = 0x0030C0;
  blue.Bold = true;
  TRichText engine;
  for (const char32_t c : std::u32string(U"二色の")) engine.AddChar(c, TwoColourRed());
  for (const char32_t c : std::u32string(U"テキスト")) engine.AddChar(c, blue);
  engine.FinishLastLine(blue, TTextAlign::Centre);
  return engine;
}
