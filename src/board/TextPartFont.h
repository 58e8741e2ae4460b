#pragma once

#include <cstdint>
#include <string>

class TObj;
class TTmExeDM;

// The font a text part writes with: its own when it is a text part, else the
// text template part of the board engine (the process's engine when none is
// given), else "ＭＳ ゴシック", 20 points, black. Answers the font name.
std::string GetTextPartFont(const TObj* part, const TTmExeDM* board, int& size, std::int32_t& colour);
