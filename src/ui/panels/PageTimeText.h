#pragma once

#include <string>

// The page times of the animation editor as text and as positions of its
// time scroll bars.

// A page time in milliseconds as the page cells and totals show it:
// " 1'15.43" from a minute on, "   0.950" below, " -1:停止" when negative.
// In the time edit a negative time reads "-1:停止".
std::string PageTimeText(int ms, bool inEdit = false);

// Typed seconds, or minutes and seconds around an apostrophe ("1'15.5"), in
// milliseconds; text that is no number reads as 0. Clamped to what an int
// holds.
int ReadPageTime(const std::string& text);

// Typed seconds of the wait-time edits, clamped to 0 … 60 s, in milliseconds.
int ReadWaitTime(const std::string& text);

// The scroll bars run from 0 to kStopPosition; the last position stops the
// animation (-1000 ms).
constexpr int kStopPosition = 234;
int PageTimeAtScroll(int position);
int ScrollForPageTime(int ms);
